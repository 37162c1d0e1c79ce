// Runs the front end named by PROTKIT_EXE through the shell, with standard
// output and standard error captured by the test support library.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "process.h"

namespace cli_test {

std::string slurp_gunzipped(const std::string& path) {
  const std::string plain = scratch_path("gunzipped");
  if (std::system(("gzip -dc " + test_support::shell_word(path) + " > " +
                   test_support::shell_word(plain) + " 2>/dev/null")
                      .c_str()) != 0)
    return "";
  return slurp(plain);
}

Invocation run_protkit(const std::string& args, const std::string& dir) {
  const test_support::Outcome ran =
      test_support::run_shell(test_support::shell_word(PROTKIT_EXE) + " " + args, dir);
  return Invocation{ran.signalled ? -1 : ran.status, ran.out, ran.err};
}

Invocation run_protkit_with_broken_output(const std::string& args, BrokenOutput how) {
  const std::string err = scratch_path("stderr");
  std::string command =
      test_support::shell_word(PROTKIT_EXE) + " " + args + " 2>" + test_support::shell_word(err);
  int pipe_ends[2] = {-1, -1};
  if (how == BrokenOutput::full_disk) {
    command += " >/dev/full";
  } else {
    // The reading end is closed before protkit starts, so its first write
    // fails, whatever its timing; the shell's trap leaves SIGPIPE ignored
    // in the program it starts.
    if (pipe(pipe_ends) != 0) return {-1, "", "cannot make a pipe"};
    close(pipe_ends[0]);
    command = "trap '' PIPE; " + command + " >&" + std::to_string(pipe_ends[1]);
  }
  const int raw = std::system(command.c_str());
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  Invocation run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", slurp(err)};
  std::remove(err.c_str());
  return run;
}

void expect_output_failure_reported(const std::string& args) {
  const struct {
    BrokenOutput how;
    const char* message;
  } ways[] = {
      {BrokenOutput::full_disk, "protkit: cannot write standard output: No space left on device\n"},
      {BrokenOutput::closed_pipe, "protkit: cannot write standard output: Broken pipe\n"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(args + (way.how == BrokenOutput::full_disk ? " >/dev/full" : " | closed pipe"));
    const Invocation r = run_protkit_with_broken_output(args, way.how);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(way.message), std::string::npos) << r.err;
  }
}

bool contains(const std::string& text, const std::string& parts) {
  std::istringstream in(parts);
  for (std::string part; std::getline(in, part, '|');)
    if (text.find(part) == std::string::npos) return false;
  return true;
}

double value_of(const std::string& out, const std::string& label) {
  const auto at = out.find(label + ": ");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(out.c_str() + at + label.size() + 2, nullptr);
}

}  // namespace cli_test
