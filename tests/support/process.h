// Running a built program from a test: its exit status and what it wrote to
// standard output and standard error.
#ifndef PROTKIT_TESTS_SUPPORT_PROCESS_H
#define PROTKIT_TESTS_SUPPORT_PROCESS_H

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct Outcome {
  int status = 0;  // the exit status, or 128 + the number of the signal that ended it
  std::string out;
  std::string err;
  bool signalled = false;  // ended by a signal rather than by exit
  bool operator==(const Outcome&) const = default;
};

// Runs `program` with `args` (no shell between) in the directory `dir`, or
// in the test's own when `dir` is empty. With `stdout_path` the program's
// standard output goes to that file and `out` stays empty.
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& dir = {}, const char* stdout_path = nullptr);

// Runs `command` through the shell (so it may hold redirections of its own),
// in `dir` when that is not empty.
Outcome run_shell(const std::string& command, const std::filesystem::path& dir = {});

// One word for the shell, whatever the text holds.
std::string shell_word(const std::string& text);

}  // namespace test_support

#endif
