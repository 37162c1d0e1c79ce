// Standard output and standard error go to scratch files, read back after
// the program has ended.
#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "scratch.h"

namespace test_support {
namespace {

// Both runners decode the raw wait status here. A program that calls exit(3) gives status 3; one
// killed by signal 11 gives 128 + 11 = 139 with signalled set, which tells it from a program that
// itself exits with 139. A status that is neither gives -1.
Outcome ended(int raw) {
  Outcome outcome;
  outcome.signalled = WIFSIGNALED(raw);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
  return outcome;
}

}  // namespace

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the word, adds an escaped quote and opens it again: a'b becomes 'a'\''b'. Empty text
// gives '', still one word.
std::string shell_word(const std::string& text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& dir, const char* stdout_path) {
  const std::string out_path = stdout_path ? std::string(stdout_path) : scratch_path("stdout");
  const std::string err_path = scratch_path("stderr");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start " + program);
  // The files are opened before chdir, so a relative stdout_path is resolved in the test's
  // directory, while a relative program path is resolved in dir. The child leaves through _exit,
  // which skips the exit handlers and buffered output copied from the test process. Status 126
  // means this setup failed, 127 that execv could not start the program.
  if (child == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        (!dir.empty() && chdir(dir.c_str()) != 0))
      _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(child, &raw, 0);
  Outcome outcome = ended(raw);
  // A file named by the caller is neither read nor removed here.
  if (!stdout_path) outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  if (!stdout_path) std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return outcome;
}

Outcome run_shell(const std::string& command, const std::filesystem::path& dir) {
  const std::string out = scratch_path("stdout"), err = scratch_path("stderr");
  std::string line = dir.empty() ? std::string() : "cd " + shell_word(dir.string()) + " && ";
  line += command + " >" + shell_word(out) + " 2>" + shell_word(err);
  Outcome outcome = ended(std::system(line.c_str()));
  outcome.out = read_file(out);
  outcome.err = read_file(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return outcome;
}

}  // namespace test_support
