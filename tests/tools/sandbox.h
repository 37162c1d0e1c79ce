// A fresh scratch directory in which a built program runs, with its standard
// output and error captured.
#ifndef PROTKIT_TESTS_TOOLS_SANDBOX_H
#define PROTKIT_TESTS_TOOLS_SANDBOX_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "process.h"
#include "scratch.h"

namespace tools_test {

// File name -> contents.
using Files = std::map<std::string, std::string>;

using test_support::Outcome;
using test_support::read_file;

class Sandbox {
 public:
  Sandbox();

  // The directory the program runs in.
  const std::filesystem::path& work() const { return work_; }

  void write(const std::string& name, const std::string& contents) const;
  // Every regular file, directory and link in work(), by name; a regular
  // file with its contents, anything else with an empty string.
  Files entries() const;

  // Runs `program` with `args` in work().  With `stdout_path` the program's
  // standard output goes to that file instead of being captured.
  Outcome run(const std::string& program, const std::vector<std::string>& args,
              const char* stdout_path = nullptr) const;

 private:
  test_support::ScratchDir root_{"protkit-tools"};
  std::filesystem::path work_;
};

}  // namespace tools_test

#endif
