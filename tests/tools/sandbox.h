// A fresh scratch directory in which a built program runs, with its standard
// output and error captured.
#ifndef PROTKIT_TESTS_TOOLS_SANDBOX_H
#define PROTKIT_TESTS_TOOLS_SANDBOX_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tools_test {

// File name -> contents.
using Files = std::map<std::string, std::string>;

struct Outcome {
  int status = 0;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  bool operator==(const Outcome&) const = default;
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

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
  std::filesystem::path root_;
  std::filesystem::path work_;
};

std::string read_file(const std::filesystem::path& path);

}  // namespace tools_test

#endif
