// The table of protkit subcommands.
//
// Each subcommand lives in its own file and registers a setup function with
// PROTKIT_COMMAND(order, setup). The setup function adds a CLI11 subcommand to
// the root application, binds its options and sets a callback that does the
// work. The callback reports a failure of the work by calling
// fail_work(message); a usage problem is a CLI::ValidationError thrown from
// the callback (exit status 2).
#ifndef PROTKIT_CLI_COMMAND_H
#define PROTKIT_CLI_COMMAND_H

#include <CLI/CLI.hpp>
#include <string>

namespace protkit::cli {

using SetupFunction = void (*)(CLI::App& root);

// Adds a subcommand to the table; `order` fixes its place in --help.
bool register_command(int order, SetupFunction setup);

// Prints "protkit: error: MESSAGE" on standard error and makes the program
// end with exit status 1.
void fail_work(const std::string& message);

// Prints "protkit: cannot VERB WHAT: REASON" on standard error, REASON being
// the system's text for the errno value `error`, and makes the program end
// with exit status 1.  For files that cannot be read or written, as in
// "protkit: cannot read x.pdb: No such file or directory".
void fail_file(const std::string& verb, const std::string& what, int error);

// The exit status the subcommand has set (0 when nothing failed).
int work_status();

}  // namespace protkit::cli

#define PROTKIT_CONCAT_INNER(a, b) a##b
#define PROTKIT_CONCAT(a, b) PROTKIT_CONCAT_INNER(a, b)
#define PROTKIT_COMMAND(order, setup)                                      \
  namespace {                                                              \
  const bool PROTKIT_CONCAT(protkit_command_registered_, __LINE__) =       \
      ::protkit::cli::register_command((order), (setup));                  \
  }

#endif
