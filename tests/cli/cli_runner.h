// Running the built protkit front end from a test: its exit status and what
// it wrote to standard output and standard error, and scratch files for the
// inputs and outputs of an invocation.
//
// ctest runs every test in its own process, several at once, so every
// scratch name carries the process id and a per-process counter; the files
// are removed when the test process ends.
#ifndef PROTKIT_TESTS_CLI_RUNNER_H
#define PROTKIT_TESTS_CLI_RUNNER_H

#include <string>

namespace cli_test {

struct Invocation {
  int status;  // the exit status, or -1 when protkit did not exit normally
  std::string out, err;
};

// Runs "protkit ARGS" through the shell: ARGS is a shell word list and may
// hold redirections. With a non-empty `dir` protkit runs in that directory.
Invocation run_protkit(const std::string& args, const std::string& dir = {});

// A path in the test's temporary directory that ends in `name` and differs
// from every other path handed out, in this process and in any other. No
// file is there yet; whatever is written there goes when the process ends.
// Each call gives a new path: keep it in a variable to name a file twice.
std::string scratch_path(const std::string& name);

// A new scratch file holding `text`; returns its path.
std::string write_scratch(const std::string& name, const std::string& text);

// The whole contents of a file, or "" when it cannot be read.
std::string slurp(const std::string& path);

// The text inside a gzip file, by the system's gzip; "" when it is none.
std::string slurp_gunzipped(const std::string& path);

}  // namespace cli_test

#endif
