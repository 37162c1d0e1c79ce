/*
 * Gives the fuzz targets one scratch folder per process, a way to put inputs there, a muted
 * standard output and a common failure exit. The folder's path sits in one string, empty until the
 * folder exists, which both creation and removal check.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fuzz {
namespace {

std::string& scratch_path() {
  static std::string path;
  return path;
}

void remove_scratch() {
  if (scratch_path().empty()) return;
  std::error_code ignored;
  // Steps out of the folder first, since it is the current directory.
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(scratch_path(), ignored);
}

}  // namespace

const std::string& scratch_dir() {
  std::string& path = scratch_path();
  if (!path.empty()) return path;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/protkit-fuzz-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp fills in the X's in place, so it needs a writable, terminated copy.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) fail("cannot create a scratch folder from " + pattern);
  path = buffer.data();
  if (chdir(path.c_str()) != 0) fail("cannot change into " + path);
  // Registered after the path string was constructed, so the handler runs before that string is
  // destroyed. An abort skips it, leaving the folder behind.
  std::atexit(remove_scratch);
  return path;
}

std::string write_scratch_file(std::string_view name, std::string_view bytes) {
  const std::string path = scratch_dir() + "/" + std::string(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fail("cannot create " + path);
  // An empty view may hold a null pointer, which fwrite must not see.
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closes even after a short write, and catches a failed final flush.
  if (std::fclose(f) != 0 || !written) fail("cannot write " + path);
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void mute_stdout() {
  std::fflush(stdout);
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0) return;
  dup2(null, STDOUT_FILENO);
  close(null);
}

void fail(const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
