// The bash completion of protkit, written from the command table itself so
// that it cannot fall behind the subcommands and their options.
//
// `protkit completion bash` prints the script (the build installs it into
// share/bash-completion/completions/protkit). It is not a CLI11 subcommand:
// --help and the list of known subcommands stay as they are.
//
// What it completes: the subcommands and the root options; each
// subcommand's options; the choices of an option whose values are a fixed
// set (--radii, --format, ...), after a space or an '='; file names for the
// positionals and the options that take a path; nothing for the values of
// numeric options and of the text options listed in completion.cpp that
// are not paths (chain identifiers, remarks).
#ifndef PROTKIT_CLI_COMPLETION_H
#define PROTKIT_CLI_COMPLETION_H

#include <cstdio>

namespace CLI {
class App;
}

namespace protkit::cli {

// Writes the bash completion script for `app`, whose subcommands have all
// been set up, to `out`.
void write_bash_completion(const CLI::App& app, std::FILE* out);

}  // namespace protkit::cli

#endif
