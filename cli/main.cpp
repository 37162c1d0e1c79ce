// protkit: the command-line front end. It turns arguments into calls of the
// protkit libraries and formats what they return.
//
// Exit status: 0 success, 1 the work failed (a file could not be read, say,
// or standard output could not take the output), 2 a usage error.
#include "subcommands.h"

namespace {

namespace cli = protkit::cli;

// Every subcommand, in the order --help lists them.
constexpr cli::Subcommand kCommands[] = {
    {"info", cli::setup_info},           {"convert", cli::setup_convert},
    {"superpose", cli::setup_superpose}, {"twosample", cli::setup_twosample},
    {"embed", cli::embed::setup_embed},  {"sasa", cli::sasa::setup_sasa},
    {"rebuild", cli::setup_rebuild},
};

}  // namespace

int main(int argc, char** argv) { return cli::run(argc, argv, kCommands); }
