// Scratch files for tests: fresh paths in the test's temporary directory,
// whole files written and read back, and scratch directories.
//
// ctest runs every test in its own process, several at once, so every
// scratch name carries the process id and a per-process counter.
#ifndef PROTKIT_TESTS_SUPPORT_SCRATCH_H
#define PROTKIT_TESTS_SUPPORT_SCRATCH_H

#include <filesystem>
#include <string>

namespace test_support {

// A path in the test's temporary directory that ends in `name` and differs
// from every other path handed out, in this process and in any other. No
// file is there yet; whatever is written there goes when the process ends
// (not when a death test's child ends). Each call gives a new path: keep it
// in a variable to name a file twice.
std::string scratch_path(const std::string& name);

// A new scratch file holding `text`; returns its path.
std::string write_scratch(const std::string& name, const std::string& text);

// Writes `text` to `path`, replacing what was there.
void write_file(const std::filesystem::path& path, const std::string& text);

// The whole contents of a file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// A fresh directory of its own under the system's temporary directory,
// removed with everything in it when the object goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& stem = "protkit");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support

#endif
