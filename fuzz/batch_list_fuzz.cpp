// Fuzz target for the list reader of the batch subcommands (--list FILE):
// the input is the list file. The paths come back in order, the named file
// first; none is empty or holds a line end; each is one line of the list
// as it stands or without the carriage return that ended it; there are no
// more of them than lines.
#include <algorithm>
#include <string>
#include <vector>

#include "batch.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  protkit::cli::BatchOptions options;
  options.files = {"named.pdb"};
  options.list = fuzz::write_scratch_file("list.txt", text);
  std::vector<std::string> paths;
  if (!protkit::cli::batch_paths(options, paths)) fuzz::fail("a list that exists did not read");
  if (paths.empty() || paths[0] != "named.pdb") fuzz::fail("the named file is not first");
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (paths.size() - 1 > lines)
    fuzz::fail(std::to_string(paths.size() - 1) + " paths from " + std::to_string(lines) +
               " lines");
  std::size_t line_start = 0;
  for (std::size_t i = 1; i < paths.size(); ++i) {
    const std::string& p = paths[i];
    if (p.empty()) fuzz::fail("an empty path from the list");
    if (p.find('\n') != std::string::npos) fuzz::fail("a path holds a line end: " + p);
    // The next line that gives this path, in order.
    bool found = false;
    while (line_start <= text.size() && !found) {
      std::size_t end = text.find('\n', line_start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(line_start, end - line_start);
      line_start = end + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      found = line == p;
    }
    if (!found) fuzz::fail("the path '" + p + "' is no line of the list, in order");
  }
  return 0;
}
