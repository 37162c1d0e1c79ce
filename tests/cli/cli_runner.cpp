// Runs the front end named by PROTKIT_EXE through the shell, with standard
// output and standard error captured by the test support library.
#include "cli_runner.h"

#include "process.h"

namespace cli_test {

Invocation run_protkit(const std::string& args, const std::string& dir) {
  const test_support::Outcome ran =
      test_support::run_shell(test_support::shell_word(PROTKIT_EXE) + " " + args, dir);
  return Invocation{ran.signalled ? -1 : ran.status, ran.out, ran.err};
}

}  // namespace cli_test
