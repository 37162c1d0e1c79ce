// protkit sasa --select: writing the selections' areas.
#include "sasa_select.h"

#include "text_fields.h"

namespace protkit::cli::sasa {

// Adds the selections' areas to the output of a surface job, once per output format. Each function
// walks the result's selections in their stored order and gives nothing at all when there are
// none, so no stray blank line, header or empty JSON member appears.
void write_selections_text(const SasaJobResult& result, std::FILE* out) {
  if (result.nselections == 0) return;
  std::fputs("\n", out);
  for (int k = 0; k < result.nselections; ++k)
    std::fprintf(out, "%s : %s\n", result.selections[k].name,
                 two_decimals(result.selections[k].area).c_str());
}

void write_selections_csv(const SasaJobResult& result, std::FILE* out) {
  if (result.nselections == 0) return;
  std::fputs("\nselection,area\n", out);
  for (int k = 0; k < result.nselections; ++k)
    std::fprintf(out, "%s,%s\n", csv_field(result.selections[k].name).c_str(),
                 two_decimals(result.selections[k].area).c_str());
}

std::string selections_json(const SasaJobResult& result) {
  // The text returned below starts with a comma and leaves the enclosing object open, so it fits
  // only behind another member of that object.
  if (result.nselections == 0) return {};
  std::string s = ",\n  \"selections\": [";
  for (int k = 0; k < result.nselections; ++k)
    s += std::string(k == 0 ? "\n    " : ",\n    ") + "{\"name\": " +
         json_string(result.selections[k].name) +
         ", \"area\": " + two_decimals(result.selections[k].area) + "}";
  return s + "\n  ]";
}

}  // namespace protkit::cli::sasa
