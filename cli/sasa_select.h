// protkit sasa --select: the areas of the named selections, as the
// library's surface job sums them, in each output format.
#ifndef PROTKIT_CLI_SASA_SELECT_H
#define PROTKIT_CLI_SASA_SELECT_H

#include <cstdio>
#include <string>

#include <protkit/sasa_job.h>

namespace protkit::cli::sasa {

// Text: one line "NAME : AREA" per selection, after a blank line.
void write_selections_text(const SasaJobResult& result, std::FILE* out);
// CSV: a section of its own after a blank line, "selection,area" then a row each.
void write_selections_csv(const SasaJobResult& result, std::FILE* out);
// JSON: the member ",\n  \"selections\": [{\"name\", \"area\"}]", for Report::json_tail.
std::string selections_json(const SasaJobResult& result);

}  // namespace protkit::cli::sasa

#endif
