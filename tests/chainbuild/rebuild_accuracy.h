// How close the rebuilt main chain comes to the real one: the C-alpha trace
// of a full-atom structure is rebuilt and its N, C, O and CB are compared
// with the real atoms. Shared by the accuracy test and bench/rebuild_accuracy.
#ifndef PROTKIT_TESTS_CHAINBUILD_REBUILD_ACCURACY_H
#define PROTKIT_TESTS_CHAINBUILD_REBUILD_ACCURACY_H

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace chainbuild_test {

enum AtomKind { kN, kC, kO, kCB, kKinds };
extern const char* const kKindNames[kKinds];

using Position = std::array<double, 3>;

// One residue of a real chain that has a C-alpha, with its real atoms.
struct RealResidue {
  std::string key;      // columns 18-27: name, chain, number, insertion code
  std::string ca_line;  // the C-alpha record, as a trace line
  std::optional<Position> atom[kKinds];
  std::optional<Position> cd;  // a proline's CD, which the H slot stands for
  std::optional<Position> h;   // the amide H, in structures that carry hydrogens
};

// Reads the residues with a C-alpha of the first chain of the first model of
// a PDB file (ATOM records; blank or first alternate location). False when
// the file cannot be opened.
bool read_real_chain(const std::string& path, std::vector<RealResidue>& residues);

struct Deviation {
  double sum_sq = 0.0;
  int count = 0;
  double rmsd() const;
};

struct RebuildAccuracy {
  int residues = 0;         // residues of the first chain with a C-alpha
  bool full_atom = false;   // most residues carry N, C and O
  int status = 0;           // what tryatomgfile returned
  double longest_step = 0;  // the longest C-alpha to C-alpha step of the trace
  Deviation all[kKinds];    // over every residue that has the real atom
  Deviation inner[kKinds];  // the same without the first and last residue
  std::string error;        // set when the file could not be read
};

// Reads the first chain of the first model of a PDB file (ATOM records;
// blank or first alternate location), rebuilds it from its C-alphas with
// chainbuild, and compares. Uses and overwrites the chainbuild stores.
RebuildAccuracy measure_rebuild(const std::string& path);

}  // namespace chainbuild_test

#endif
