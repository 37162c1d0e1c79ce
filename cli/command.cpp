#include "command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace protkit::cli {
namespace {

std::vector<std::pair<int, SetupFunction>>& command_table() {
  static std::vector<std::pair<int, SetupFunction>> table;
  return table;
}

int status = 0;

}  // namespace

bool register_command(int order, SetupFunction setup) {
  command_table().emplace_back(order, setup);
  return true;
}

void fail_work(const std::string& message) {
  std::fprintf(stderr, "protkit: error: %s\n", message.c_str());
  status = 1;
}

void fail_file(const std::string& verb, const std::string& what, int error) {
  std::fprintf(stderr, "protkit: cannot %s %s: %s\n", verb.c_str(), what.c_str(),
               std::strerror(error));
  status = 1;
}

int work_status() { return status; }

void setup_all_commands(CLI::App& root) {
  auto table = command_table();
  std::stable_sort(table.begin(), table.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : table) entry.second(root);
}

}  // namespace protkit::cli
