// protkit: the command-line front end. It turns arguments into calls of the
// protkit libraries and formats what they return.
//
// Exit status: 0 success, 1 the work failed (a file could not be read, say,
// or standard output could not take the output), 2 a usage error.
#include "subcommands.h"

namespace {

// Every subcommand, in the order --help lists them.
constexpr protkit::cli::SetupFunction kCommands[] = {
    protkit::cli::setup_info,      protkit::cli::setup_convert,     protkit::cli::setup_superpose,
    protkit::cli::setup_twosample, protkit::cli::embed::setup_embed, protkit::cli::sasa::setup_sasa,
    protkit::cli::setup_rebuild,
};

}  // namespace

int main(int argc, char** argv) { return protkit::cli::run(argc, argv, kCommands); }
