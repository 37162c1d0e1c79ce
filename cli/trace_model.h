// The first model of a PDB text, for readers that take every ATOM line they
// see (the C-alpha trace of protkit rebuild), and the C-alpha atoms of an
// mmCIF text as such lines.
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

// What mmcif_trace made of a text.
struct MmcifTrace {
  bool mmcif = false;  // the text was mmCIF (else it is left as it is)
  std::string error;   // why no trace could be made; empty when one was
  std::string warning; // what of the first model was left out, if anything
  ModelCut cut;        // the models, as keep_first_model counts them
};

// When `text` is mmCIF, replaces it with the C-alpha atoms of its first
// chain as ATOM lines in the PDB columns the trace reader takes (residue
// name, chain, number and insertion code, coordinates in 8.3), read as
// every subcommand reads the file: first model, alternate locations and
// numbering as get_pdb gives them. `label` names the file in messages.
// The other chains of the first model are left out, which `warning` says
// in the trace reader's words; an atom whose coordinates cannot be read,
// or whose number or coordinates do not fit the trace's columns, is an
// error naming it. A text that is not mmCIF is left alone.
MmcifTrace mmcif_trace(std::string& text, const std::string& label);

}  // namespace protkit::cli

#endif
