// The two passes of get_pdb over a file held in memory.
#ifndef PROTKIT_STRUCTFILE_READER_H
#define PROTKIT_STRUCTFILE_READER_H

#include <vector>

#include "scanner.h"
#include "structfile.h"

namespace protkit::structfile {

// Annotation records found before the coordinate section; they are filed
// under their chains once the chains are known.
struct Annotations {
  std::vector<pdb_secstr> secstr;  // sorted by chain, then first residue
  std::vector<pdb_ssbond> ssbonds; // in file order
};

// HEADER, COMPND, SOURCE, EXPDTA, the resolution remark, HELIX, SHEET, TURN
// and SSBOND, in that order; fills the entry's header fields.
void read_annotations(Scanner& scanner, pdb_entry& entry, Annotations& notes);

// MODEL, TER, ENDMDL, ATOM and CONECT; then files the annotations and the
// hydrogen-bond pairs and stores the chains in the entry.  With `unread`,
// every atom kept whose numbers could not all be read is listed there.
void read_coordinates(Scanner& scanner, pdb_entry& entry, const Annotations& notes, int atom_mode,
                      int aa_only, std::vector<pdb_unread>* unread);

}  // namespace protkit::structfile

#endif
