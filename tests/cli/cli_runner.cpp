// Runs the front end named by PROTKIT_EXE through std::system, with standard
// output and standard error sent to scratch files read back afterwards.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace cli_test {
namespace {

// One word for the shell, whatever the text holds.
std::string quoted(const std::string& text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The scratch paths handed out; their files are removed at exit.
struct ScratchFiles {
  std::vector<std::string> paths;
  ScratchFiles() = default;
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;
  ~ScratchFiles() {
    for (const std::string& path : paths) std::remove(path.c_str());
  }
};

ScratchFiles& scratch_files() {
  static ScratchFiles files;
  return files;
}

}  // namespace

std::string scratch_path(const std::string& name) {
  static unsigned counter = 0;
  std::string path = testing::TempDir() + "protkit_cli_" + std::to_string(getpid()) + "_" +
                     std::to_string(counter++) + "_" + name;
  // A file left by an earlier process with the same id must not pass for output.
  std::remove(path.c_str());
  scratch_files().paths.push_back(path);
  return path;
}

std::string write_scratch(const std::string& name, const std::string& text) {
  const std::string path = scratch_path(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string slurp_gunzipped(const std::string& path) {
  const std::string plain = scratch_path("gunzipped");
  if (std::system(("gzip -dc " + quoted(path) + " > " + quoted(plain) + " 2>/dev/null").c_str()) != 0) return "";
  return slurp(plain);
}

Invocation run_protkit(const std::string& args, const std::string& dir) {
  const std::string out = scratch_path("stdout"), err = scratch_path("stderr");
  std::string command = dir.empty() ? std::string() : "cd " + quoted(dir) + " && ";
  command += quoted(PROTKIT_EXE) + " " + args + " >" + quoted(out) + " 2>" + quoted(err);
  const int raw = std::system(command.c_str());
  Invocation run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return run;
}

}  // namespace cli_test
