#include "scratch.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test_support {
namespace {

// The scratch paths handed out; their files are removed at exit by the
// process that asked for them. A death test's child exits too, and must not
// take its parent's files with it.
struct ScratchFiles {
  const pid_t owner = getpid();
  std::vector<std::string> paths;
  ScratchFiles() = default;
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;
  ~ScratchFiles() {
    if (getpid() != owner) return;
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
  std::string path = testing::TempDir() + "protkit_" + std::to_string(getpid()) + "_" +
                     std::to_string(counter++) + "_" + name;
  // A file left by an earlier process with the same id must not pass for output.
  std::remove(path.c_str());
  scratch_files().paths.push_back(path);
  return path;
}

std::string write_scratch(const std::string& name, const std::string& text) {
  const std::string path = scratch_path(name);
  write_file(path, text);
  return path;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ScratchDir::ScratchDir(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
