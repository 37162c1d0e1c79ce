// Replays saved inputs through a fuzz target without libFuzzer, so the
// corpus runs as an ordinary test in every build (and under the sanitizers
// or valgrind when the build has them).
//
//   replay_<target> PATH...   every regular file of each PATH (a file or a
//                             folder, searched recursively), in name order
//
// Prints one line per folder with the number of inputs run; a target that
// finds a fault aborts, which fails the test.  Exit status 0 when every
// input ran, 2 when a PATH does not exist or holds no input at all.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_under(const fs::path& root) {
  std::vector<fs::path> files;
  if (fs::is_regular_file(root)) {
    files.push_back(root);
  } else if (fs::is_directory(root)) {
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage: %s PATH...\n", argv[0]);
    return 2;
  }
  // Absolute paths, since the targets change into their scratch folder.
  std::vector<fs::path> roots;
  for (int i = 1; i < argc; ++i) roots.push_back(fs::absolute(argv[i]));
  int status = 0;
  for (const fs::path& root : roots) {
    const std::vector<fs::path> files = inputs_under(root);
    if (files.empty()) {
      std::fprintf(stderr, "%s: no inputs in %s\n", argv[0], root.c_str());
      status = 2;
      continue;
    }
    for (const fs::path& file : files) {
      const std::string bytes = fuzz::read_file(file.string());
      // An empty buffer has no valid data pointer to hand on; libFuzzer
      // passes a non-null one, so do the same.
      static const std::uint8_t none = 0;
      LLVMFuzzerTestOneInput(
          bytes.empty() ? &none : reinterpret_cast<const std::uint8_t*>(bytes.data()),
          bytes.size());
    }
    std::fprintf(stderr, "%s: %zu inputs from %s\n", argv[0], files.size(), root.c_str());
  }
  return status;
}
