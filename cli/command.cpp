#include "command.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>

#include "completion.h"
#include "files.h"
#include "library_on_demand.h"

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

namespace {

// Standard error as it was before the run fell silent.
std::atomic<int> real_stderr{STDERR_FILENO};

// The run ends at its first load failure as it would have ended there: what
// was written stays (standard output is flushed), nothing more is written
// to standard output or error (the libraries' messages about the call that
// failed, "? get_pdb(): Out of memory" and the like, would only mislead),
// and the program names the library at the end.
void fall_silent() {
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved < 0 || null < 0) {
    if (saved >= 0) ::close(saved);
    if (null >= 0) ::close(null);
    return;
  }
  real_stderr.store(saved);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  ::close(null);
}

}  // namespace

void end_at_load_failure() { protkit::on_demand::on_failure(&fall_silent); }

bool report_load_failure() {
  static std::atomic<bool> reported{false};
  const char* failure = protkit::on_demand::failure();
  if (failure == nullptr) return false;
  if (!reported.exchange(true)) dprintf(real_stderr.load(), "protkit: error: %s\n", failure);
  return true;
}

void fail_work(const std::string& message) {
  status = 1;
  if (report_load_failure()) return;
  std::fprintf(stderr, "protkit: error: %s\n", message.c_str());
}

void fail_file(const std::string& verb, const std::string& what, int error) {
  status = 1;
  if (report_load_failure()) return;
  std::fprintf(stderr, "protkit: cannot %s %s: %s\n", verb.c_str(), what.c_str(),
               std::strerror(error));
}

void set_work_failed() { status = 1; }

int work_status() { return status; }

int run(int argc, char** argv, std::span<const Subcommand> commands) {
  status = 0;  // a fuzz target runs many command lines in one process
  end_at_load_failure();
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
  // A library that could not be loaded ends the run with status 1, named
  // once, whatever the work made of the failure it caused.
  if (report_load_failure()) result = 1;
  // Output that never arrived (a full disk, a closed pipe) is a failure.
  if (const int error = flush_standard_output(); error != 0) {
    fail_file("write", "standard output", error);
    if (result == 0) result = 1;
  }
  return result;
}

}  // namespace protkit::cli
