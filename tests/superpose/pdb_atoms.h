// A small reader of ATOM and HETATM coordinates for the real-structure
// tests, so that they do not depend on the structure file library.
#ifndef PROTKIT_TESTS_SUPERPOSE_PDB_ATOMS_H
#define PROTKIT_TESTS_SUPERPOSE_PDB_ATOMS_H

#include <array>
#include <string>
#include <vector>

namespace protkit_test {

struct PdbAtom {
  int model = 1;  // from the last MODEL record, 1 without one
  char chain = ' ';
  int residue = 0;  // residue sequence number
  char insertion = ' ';
  std::string residue_name;
  std::string name;  // atom name, blanks removed
  std::array<double, 3> xyz{};
};

// Every ATOM and HETATM record of the file, first alternate location only.
// Throws std::runtime_error when the file cannot be read.
std::vector<PdbAtom> read_pdb_atoms(const std::string& path);

}  // namespace protkit_test

#endif
