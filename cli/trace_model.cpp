// The first model of a PDB text.
#include "trace_model.h"

#include <cstdlib>
#include <string_view>

namespace protkit::cli {

ModelCut keep_first_model(std::string& text) {
  ModelCut cut;
  std::string out;
  enum { before, inside, after } where = before;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    const bool has_end = end != std::string::npos;
    if (!has_end) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    const bool model = line.substr(0, 5) == "MODEL";
    if (model) {
      ++cut.models;
      if (where == before) {
        // The number as the structure reader takes it: an integer after the
        // record name, blanks skipped; 1 when there is none.
        const std::string number(line.substr(5));
        char* stop = nullptr;
        const long n = std::strtol(number.c_str(), &stop, 10);
        if (stop != number.c_str() && n >= -2147483647L - 1 && n <= 2147483647L)
          cut.first = static_cast<int>(n);
      }
    }
    const bool ends_model = model || line.substr(0, 6) == "ENDMDL";
    if (where == inside && ends_model) where = after;
    if (where == inside) out += line;
    if (where == before && model) where = inside;
    if (has_end) out += '\n';
    start = end + 1;
  }
  if (cut.models > 0) text = std::move(out);
  return cut;
}

}  // namespace protkit::cli
