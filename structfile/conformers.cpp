// Choosing one conformer of each residue among its alternate locations.
#include <cstring>
#include <vector>

#include "reader.h"

namespace protkit::structfile {
namespace {

bool same_residue(const pdb_atom& a, const pdb_atom& b) {
  return a.res_num == b.res_num && a.ins_code == b.ins_code;
}

// The letter kept in the residue of atoms [first, last): 'A' when it has
// one, else the first letter other than a blank.
char chosen_letter(const pdb_atom* atoms, std::size_t first, std::size_t last) {
  char chosen = ' ';
  for (std::size_t i = first; i < last; ++i) {
    if (atoms[i].alt_loc == 'A') return 'A';
    if (chosen == ' ') chosen = atoms[i].alt_loc;
  }
  return chosen;
}

void choose_in_chain(OpenChain& chain, int chain_index, std::vector<pdb_unread>* unread) {
  pdb_atom* atoms = chain.atoms.data();
  const std::size_t n = chain.atoms.size();
  // Where each atom goes; n for one left out.
  std::vector<std::size_t> moved_to(n, n);
  std::size_t kept = 0;
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first + 1;
    while (last < n && same_residue(atoms[first], atoms[last])) ++last;
    const char chosen = chosen_letter(atoms, first, last);
    for (std::size_t i = first; i < last; ++i) {
      if (atoms[i].alt_loc != ' ' && atoms[i].alt_loc != chosen) continue;
      moved_to[i] = kept;
      if (kept != i) std::memcpy(&atoms[kept], &atoms[i], sizeof(pdb_atom));
      ++kept;
    }
    first = last;
  }
  chain.atoms.truncate(kept);

  // The counts and flags as reading only the atoms kept would have set them.
  chain.nres = 0;
  chain.last_num = -9999;
  chain.last_ins = ' ';
  chain.last_code = ' ';
  chain.coded = false;
  chain.all_ca = true;
  for (std::size_t i = 0; i < kept; ++i) {
    if (atoms[i].res_code != 'X') chain.coded = true;
    if (std::strcmp(atoms[i].name, "CA") != 0) chain.all_ca = false;
    chain.count_residue(atoms[i]);
  }
  chain.other_conformers = false;

  if (unread == nullptr) return;
  std::size_t out = 0;
  for (std::size_t k = 0; k < unread->size(); ++k) {
    pdb_unread u = (*unread)[k];
    if (u.chain == chain_index) {
      const auto at = static_cast<std::size_t>(u.atom);
      if (at >= n || moved_to[at] == n) continue;
      u.atom = static_cast<int>(moved_to[at]);
    }
    (*unread)[out++] = u;
  }
  unread->resize(out);
}

}  // namespace

void keep_first_conformers(std::vector<OpenChain>& chains, std::vector<pdb_unread>* unread) {
  for (std::size_t c = 0; c < chains.size(); ++c)
    if (chains[c].other_conformers) choose_in_chain(chains[c], static_cast<int>(c), unread);
}

}  // namespace protkit::structfile
