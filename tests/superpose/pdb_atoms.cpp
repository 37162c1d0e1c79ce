/*
 * Scans a PDB file line by line and turns each accepted coordinate record into a PdbAtom that
 * carries the number of the last MODEL line seen.
 */
#include "pdb_atoms.h"

#include <fstream>
#include <stdexcept>

namespace protkit_test {

namespace {

// from counts from 0, one less than the PDB column number. A blank or missing column gives an
// empty string, on which std::stoi and std::stod throw.
std::string field(const std::string& line, std::size_t from, std::size_t width) {
  if (line.size() <= from) return {};
  std::string text = line.substr(from, width);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<PdbAtom> read_pdb_atoms(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<PdbAtom> atoms;
  int model = 1;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MODEL", 0) == 0) {
      model = std::stoi(field(line, 10, 4));
      continue;
    }
    const bool atom = line.rfind("ATOM  ", 0) == 0 || line.rfind("HETATM", 0) == 0;
    // z ends at character 30 + 3 * 8 = 54, so this also guards the fixed offsets read below.
    if (!atom || line.size() < 54) continue;
    const char altloc = line[16];
    if (altloc != ' ' && altloc != 'A') continue;
    PdbAtom a;
    a.model = model;
    a.name = field(line, 12, 4);
    a.residue_name = field(line, 17, 3);
    a.chain = line[21];
    a.residue = std::stoi(field(line, 22, 4));
    a.insertion = line[26];
    for (int i = 0; i < 3; ++i) a.xyz[i] = std::stod(field(line, 30 + 8 * i, 8));
    atoms.push_back(a);
  }
  return atoms;
}

}  // namespace protkit_test
