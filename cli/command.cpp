#include "command.h"

#include <cstdio>
#include <exception>

namespace protkit::cli {
namespace {

int status = 0;

}  // namespace

void fail_work(const std::string& message) {
  std::fprintf(stderr, "protkit: error: %s\n", message.c_str());
  status = 1;
}

int work_status() { return status; }

int run(int argc, char** argv, std::span<const SetupFunction> commands) {
  status = 0;  // a fuzz target runs many command lines in one process
  CLI::App app{"protkit: modelling protein structures and the text files that modelling produces."};
  app.name("protkit");
  app.set_version_flag("--version", "protkit " PROTKIT_VERSION);
  app.require_subcommand(1, 1);
  app.fallthrough(false);
  for (const SetupFunction setup : commands) setup(app);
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
  return work_status();
}

}  // namespace protkit::cli
