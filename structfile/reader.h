// The two passes of get_pdb over a file held in memory.
#ifndef PROTKIT_STRUCTFILE_READER_H
#define PROTKIT_STRUCTFILE_READER_H

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "heap.h"
#include "scanner.h"
#include "structfile.h"

namespace protkit::structfile {

class PartThreads;

// What a read selects: get_pdb's two flags and get_structure's options.
struct ReadOptions {
  int atom_mode = 0;
  int aa_only = 0;
  bool hetatm = false;    // HETATM records too
  bool water = false;     // HETATM waters too
  bool hydrogens = true;  // hydrogen and deuterium atoms kept
  // Where the "? get_pdb(): ..." failures and the "! get_pdb(): ..."
  // warnings go; null: nowhere.  Failures fill this thread's record
  // (<protkit/errors.h>) wherever they go.
  std::FILE* failures = stderr;
  std::FILE* warnings = stderr;
  // The most text a compressed file may inflate to; 0: inflate_limit's
  // default (compressed_input.h).
  unsigned long long max_inflated = 0;
  // Threads that may share the reading of a large PDB text (1: the calling
  // thread alone).  The tree, the messages and their order are the same
  // for every count.
  int threads = 1;
  // Threads the caller lends for the reading (NULL: fresh ones).
  const thread_team* team = nullptr;
  // The least text a thread is given: smaller texts are read by fewer
  // threads, the smallest by the calling thread alone, so that starting
  // threads never costs more than it saves.  (Tests make it small, to read
  // small files in parts.)
  std::size_t part_bytes = std::size_t{1} << 18;
};

// How many parts a pass over `bytes` of text is cut into: as many as there
// are threads, but none smaller than options.part_bytes; at least 1.
inline std::size_t text_parts(std::size_t bytes, const ReadOptions& options) {
  if (options.threads <= 1) return 1;
  const std::size_t by_size = bytes / (options.part_bytes > 0 ? options.part_bytes : 1);
  const std::size_t parts = std::min(static_cast<std::size_t>(options.threads), by_size);
  return parts > 1 ? parts : 1;
}

// A water's residue name (HOH, WAT, TIP3, ...).
bool is_water(std::string_view res_name);
// A hydrogen or deuterium atom: by its element, or by its name without one.
bool is_hydrogen(const pdb_atom& atom);
// Leaves out what the options do not keep, once name, residue name and
// element are known: HETATM waters without `water`, hydrogens without
// `hydrogens`.
inline bool passed_over(const pdb_atom& atom, const ReadOptions& o) {
  if (atom.hetatm != 0 && !o.water && is_water(atom.res_name)) return true;
  return !o.hydrogens && is_hydrogen(atom);
}

// Annotation records found before the coordinate section; they are filed
// under their chains once the chains are known.
struct Annotations {
  std::vector<pdb_secstr> secstr;   // sorted by chain, then first residue
  std::vector<pdb_ssbond> ssbonds;  // in file order
};

// Helices, strands and turns by chain, then first residue, as they are
// filed; whatever the file's format.
void sort_secstr(std::vector<pdb_secstr>& secstr);

// A chain while its atom records are read.
struct OpenChain {
  char id = ' ';
  std::string name;  // the full chain name (mmCIF); empty for a blank one
  std::string segment;  // PDB: the segment of its first atom (columns 73-76)
  int model = 1;     // number of the MODEL the chain belongs to
  AtomArray atoms;
  int nres = 0;
  int last_num = -9999;
  char last_ins = ' ';
  char last_code = ' ';
  bool coded = false;  // some atom has a code other than 'X'
  bool all_ca = true;  // every atom is named "CA"
  // Atoms of alternate locations other than 'A' were kept for
  // keep_first_conformers to choose among.
  bool other_conformers = false;

  // An atom kept: a residue begins where its number, insertion code or
  // residue code differs from the atom before.
  void count_residue(const pdb_atom& atom) {
    count_residue(atom.res_num, atom.ins_code, atom.res_code);
  }
  void count_residue(int res_num, char ins_code, char res_code) {
    if (res_num == last_num && ins_code == last_ins && res_code == last_code) return;
    ++nres;
    last_num = res_num;
    last_ins = ins_code;
    last_code = res_code;
  }
};

// The alternate locations that atom_mode 0 and 1 keep, chosen once a
// chain is read: in each residue (atoms of one number and insertion code)
// the blank ones and those of 'A', or, where the residue has no 'A', of the
// first letter it shows, so that a residue whose conformers are B and C is
// not lost.  Only chains marked `other_conformers` change; their residue
// count, flags and the atom indices in `unread` follow the atoms kept.
void keep_first_conformers(std::vector<OpenChain>& chains, std::vector<pdb_unread>* unread);

// HEADER, COMPND, SOURCE, EXPDTA, the resolution remark, HELIX, SHEET, TURN
// and SSBOND, in that order; fills the entry's header fields.
void read_annotations(Scanner& scanner, pdb_entry& entry, Annotations& notes);

// MODEL, TER, ENDMDL, ATOM and CONECT; then files the annotations and the
// hydrogen-bond pairs and stores the chains in the entry.  With `unread`,
// every atom kept whose numbers could not all be read is listed there.
// With `threads`, they share the reading of the atom records.
void read_coordinates(Scanner& scanner, pdb_entry& entry, const Annotations& notes,
                      const ReadOptions& options, std::vector<pdb_unread>* unread,
                      PartThreads* threads = nullptr);

// Files the annotations and the hydrogen-bond pairs under the chains and
// stores the chains in the entry; the end of every read, whatever the
// file's format.
void complete_entry(pdb_entry& entry, std::vector<OpenChain>& chains, const Annotations& notes,
                    const std::vector<pdb_hbond>& pairs);

// True when the first line that is neither blank nor a comment begins a
// data block ("data_") or a STAR global block ("global_"): the text is
// mmCIF, not PDB.
bool is_mmcif(std::string_view text);

// An mmCIF text into the entry: the same records and the same atom
// selection as for PDB files.  Throws MmcifError on text that is no valid
// CIF (an unterminated quote or text field, a loop cut mid-row, a category
// given twice) or whose residue numbers cannot be read.  Returns what the
// caller should say was left out (the data blocks behind the first), or
// an empty text.
std::string read_mmcif(std::string_view text, pdb_entry& entry, const ReadOptions& options,
                       std::vector<pdb_unread>* unread);

// The reader behind get_pdb, get_pdb_checked, get_structure and
// get_structure_checked; throws std::bad_alloc when memory runs out.
pdb_entry* read_entry(const char* path, const ReadOptions& options,
                      std::vector<pdb_unread>* unread);

// The text of a file, plain PDB or mmCIF, already in memory: the part of
// read_entry behind the loading.  `path` only names the file in messages.
// Looks at no byte behind the text.
pdb_entry* read_text(std::string_view text, const char* path, const ReadOptions& options,
                     std::vector<pdb_unread>* unread);

// Frees a tree that a read gives up on half-way.
struct EntryRelease {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

struct MmcifError {
  std::string reason;  // "mmCIF line N: what"
  int line = 0;        // N
};

}  // namespace protkit::structfile

#endif
