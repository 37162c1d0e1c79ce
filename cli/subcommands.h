// The subcommands of protkit, each set up by a function that adds it to the
// root application, and the runner that main.cpp hands its table to.
//
// Kept free of CLI11 so that the table in main.cpp compiles in a moment.
#ifndef PROTKIT_CLI_SUBCOMMANDS_H
#define PROTKIT_CLI_SUBCOMMANDS_H

#include <span>

namespace CLI {
class App;
}

namespace protkit::cli {

// Adds one subcommand to `root`: binds its options and sets a callback that
// does the work.
using SetupFunction = void (*)(CLI::App& root);

// A subcommand's name, as its setup function names it, and that function.
// The runner sets up only the subcommand a command line names: setting up
// every subcommand's options took longer than most short runs.
struct Subcommand {
  const char* name;
  SetupFunction setup;
};

void setup_info(CLI::App& root);       // info.cpp
void setup_convert(CLI::App& root);    // convert.cpp
void setup_superpose(CLI::App& root);  // superpose.cpp
void setup_twosample(CLI::App& root);  // twosample.cpp
void setup_rebuild(CLI::App& root);    // rebuild.cpp
namespace embed {
void setup_embed(CLI::App& root);  // embed.cpp
}
namespace sasa {
void setup_sasa(CLI::App& root);  // sasa.cpp
}

// Parses the command line with the given subcommands (listed by --help in
// this order) and runs the one chosen. Returns the exit status: 0 success,
// 1 the work failed, 2 a usage error.
int run(int argc, char** argv, std::span<const Subcommand> commands);

}  // namespace protkit::cli

#endif
