#include "sandbox.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tools_test {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "protkit-tools-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  root_ = pattern;
  work_ = root_ / "work";
  fs::create_directory(work_);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void Sandbox::write(const std::string& name, const std::string& contents) const {
  std::ofstream(work_ / name, std::ios::binary) << contents;
}

Files Sandbox::entries() const {
  Files found;
  for (const fs::directory_entry& e : fs::directory_iterator(work_)) {
    const bool plain = e.is_regular_file() && !e.is_symlink();
    found[e.path().filename().string()] = plain ? read_file(e.path()) : "";
  }
  return found;
}

Outcome Sandbox::run(const std::string& program, const std::vector<std::string>& args,
                     const char* stdout_path) const {
  const fs::path out_path = stdout_path ? fs::path(stdout_path) : root_ / "stdout";
  const fs::path err_path = root_ / "stderr";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start " + program);
  if (child == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(work_.c_str()) != 0)
      _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Outcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!stdout_path) outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  return outcome;
}

}  // namespace tools_test
