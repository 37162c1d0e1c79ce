// protkit: the command-line front end. It turns arguments into calls of the
// protkit libraries and formats what they return.
//
// Exit status: 0 success, 1 the work failed (a file could not be read, say,
// or standard output could not take the output), 2 a usage error.
#include "subcommands.h"

namespace {

namespace cli = protkit::cli;

// Every subcommand, in the order --help lists them.
constexpr cli::SetupFunction kCommands[] = {
    cli::setup_info,         cli::setup_convert,    cli::setup_superpose, cli::setup_twosample,
    cli::embed::setup_embed, cli::sasa::setup_sasa, cli::setup_rebuild,
};

}  // namespace

int main(int argc, char** argv) { return cli::run(argc, argv, kCommands); }
