#include "command.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "completion.h"
#include "files.h"

namespace protkit::cli {
namespace {

int status = 0;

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

// The first word that is not an option (the subcommand's place), or null.
const char* first_word(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '\0' && argv[i][0] != '-') return argv[i];
  return nullptr;
}

// Sets up what the command line needs, with the same outcome as setting up
// every subcommand: the one it names; none for --version without a
// subcommand (CLI11 answers --version before it looks at subcommands or
// help); all of them otherwise (--help lists them, an unknown word is told
// the known ones), and also when the named one's setup gave it another name.
void set_up(CLI::App& app, int argc, char** argv, std::span<const Subcommand> commands) {
  const char* word = first_word(argc, argv);
  if (word == nullptr) {
    for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], "--version") == 0) return;
  } else {
    for (const Subcommand& command : commands) {
      if (std::strcmp(command.name, word) != 0) continue;
      command.setup(app);
      for (const CLI::App* sub : app.get_subcommands({}))
        if (sub->check_name(word)) return;
      for (CLI::App* sub : app.get_subcommands({})) app.remove_subcommand(sub);
      break;
    }
  }
  for (const Subcommand& command : commands) command.setup(app);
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
  return status;
}

}  // namespace

void fail_work(const std::string& message) {
  std::fprintf(stderr, "protkit: error: %s\n", message.c_str());
  status = 1;
}

void fail_file(const std::string& verb, const std::string& what, int error) {
  std::fprintf(stderr, "protkit: cannot %s %s: %s\n", verb.c_str(), what.c_str(),
               std::strerror(error));
  status = 1;
}

void set_work_failed() { status = 1; }

int work_status() { return status; }

int run(int argc, char** argv, std::span<const Subcommand> commands) {
  status = 0;  // a fuzz target runs many command lines in one process
  CLI::App app{"protkit: modelling protein structures and the text files that modelling produces."};
  app.name("protkit");
  app.set_version_flag("--version", "protkit " PROTKIT_VERSION);
  app.require_subcommand(1, 1);
  app.fallthrough(false);
  int result = 0;
  if (argc == 3 && std::strcmp(argv[1], "completion") == 0 && std::strcmp(argv[2], "bash") == 0) {
    // Not a CLI11 subcommand, so that --help and the known subcommands stay as they are.
    for (const Subcommand& command : commands) command.setup(app);
    write_bash_completion(app, stdout);
  } else {
    set_up(app, argc, argv, commands);
    result = parse_and_run(app, argc, argv);
  }
  // Output that never arrived (a full disk, a closed pipe) is a failure.
  if (const int error = flush_standard_output(); error != 0) {
    fail_file("write", "standard output", error);
    if (result == 0) result = 1;
  }
  return result;
}

}  // namespace protkit::cli
