// Running the built protkit front end from a test: its exit status and what
// it wrote to standard output and standard error, and scratch files for the
// inputs and outputs of an invocation.
#ifndef PROTKIT_TESTS_CLI_RUNNER_H
#define PROTKIT_TESTS_CLI_RUNNER_H

#include <string>

#include "scratch.h"

namespace cli_test {

struct Invocation {
  int status;  // the exit status, or -1 when protkit did not exit normally
  std::string out, err;
};

// Runs "protkit ARGS" through the shell: ARGS is a shell word list and may
// hold redirections. With a non-empty `dir` protkit runs in that directory.
Invocation run_protkit(const std::string& args, const std::string& dir = {});

// Where standard output goes in run_protkit_with_broken_output.
enum class BrokenOutput {
  full_disk,    // /dev/full: every write fails with ENOSPC
  closed_pipe,  // a pipe whose reading end is closed, SIGPIPE ignored: EPIPE
};

// Runs "protkit ARGS" as run_protkit does, but with standard output going
// where no write succeeds; `out` comes back empty.
Invocation run_protkit_with_broken_output(const std::string& args, BrokenOutput how);

// Both ways of breaking standard output: the run must end with status 1
// and say on standard error that standard output could not be written, and
// why. `args` should print something on success.
void expect_output_failure_reported(const std::string& args);

// Scratch files for the inputs and outputs of an invocation (scratch.h).
using test_support::scratch_path;
using test_support::write_scratch;

// The whole contents of a file, or "" when it cannot be read.
inline std::string slurp(const std::string& path) { return test_support::read_file(path); }

// The text inside a gzip file, by the system's gzip; "" when it is none.
std::string slurp_gunzipped(const std::string& path);

// Whether every '|'-separated part of `parts` occurs in `text` (the table
// tests name the pieces of an output they expect this way).
bool contains(const std::string& text, const std::string& parts);

// The number after "LABEL: " in the output, or NaN when there is none.
double value_of(const std::string& out, const std::string& label);

}  // namespace cli_test

#endif
