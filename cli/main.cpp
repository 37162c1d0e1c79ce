// protkit: the command-line front end. It turns arguments into calls of the
// protkit libraries and formats what they return.
//
// Exit status: 0 success, 1 the work failed (a file could not be read, say,
// or standard output could not take the output), 2 a usage error.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include "command.h"
#include "files.h"

namespace protkit::cli {
void setup_all_commands(CLI::App& root);
}

namespace {

// The first word that is not an option names the subcommand. One that
// names none is said to be unknown, with the list of the known ones (CLI11
// would only say that a subcommand is required). False after such a word.
bool subcommand_known(const CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.empty() || word[0] == '-') continue;
    std::string names;
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->check_name(word)) return true;
      names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    std::fprintf(stderr, "protkit: unknown subcommand '%s'; the subcommands are %s\n", word.c_str(),
                 names.c_str());
    std::fprintf(stderr, "Run with --help for more information.\n");
    return false;
  }
  return true;
}

int parse_and_run(CLI::App& app, int argc, char** argv) {
  if (!subcommand_known(app, argc, argv)) return 2;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "protkit: error: %s\n", e.what());
    return 1;
  }
  return protkit::cli::work_status();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"protkit: modelling protein structures and the text files that modelling produces."};
  app.name("protkit");
  app.set_version_flag("--version", "protkit " PROTKIT_VERSION);
  app.require_subcommand(1, 1);
  app.fallthrough(false);
  protkit::cli::setup_all_commands(app);
  int status = parse_and_run(app, argc, argv);
  // Output that never arrived (a full disk, a closed pipe) is a failure.
  if (const int error = protkit::cli::flush_standard_output(); error != 0) {
    protkit::cli::fail_file("write", "standard output", error);
    if (status == 0) status = 1;
  }
  return status;
}
