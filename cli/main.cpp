// protkit: the command-line front end. It turns arguments into calls of the
// protkit libraries and formats what they return.
//
// Exit status: 0 success, 1 the work failed (a file could not be read, say),
// 2 a usage error.
#include <cstdio>
#include <exception>

#include "command.h"

namespace protkit::cli {
void setup_all_commands(CLI::App& root);
}

int main(int argc, char** argv) {
  CLI::App app{"protkit: modelling protein structures and the text files that modelling produces."};
  app.name("protkit");
  app.set_version_flag("--version", "protkit " PROTKIT_VERSION);
  app.require_subcommand(1, 1);
  app.fallthrough(false);
  protkit::cli::setup_all_commands(app);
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
