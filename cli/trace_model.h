// The first model of a PDB text, for readers that take every ATOM line they
// see (the C-alpha trace of protkit rebuild).
#ifndef PROTKIT_CLI_TRACE_MODEL_H
#define PROTKIT_CLI_TRACE_MODEL_H

#include <string>

namespace protkit::cli {

struct ModelCut {
  int first = 1;   // number of the first model (its MODEL record's, else 1)
  int models = 0;  // MODEL records in the text; 0 when it has none
};

// Leaves in `text` only the lines of its first model, when it has MODEL
// records: the lines after the first MODEL record up to its ENDMDL (or the
// next MODEL record). Every other line is emptied but keeps its line end,
// so that line numbers stay those of the file. A text without MODEL
// records is left as it is.
ModelCut keep_first_model(std::string& text);

}  // namespace protkit::cli

#endif
