// Releasing a structure tree, atom distances and the chain sequence builder.
#include "structfile.h"
#include "heap.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

// The records are read and written by C callers field by field, so their
// layout must stay plain.
static_assert(std::is_standard_layout_v<pdb_atom>);
static_assert(std::is_standard_layout_v<pdb_secstr>);
static_assert(std::is_standard_layout_v<pdb_ssbond>);
static_assert(std::is_standard_layout_v<pdb_hbond>);
static_assert(std::is_standard_layout_v<pdb_chain>);
static_assert(std::is_standard_layout_v<pdb_entry>);
static_assert(sizeof(int) == 4 && sizeof(float) == 4);
static_assert(offsetof(pdb_atom, serial) == 0 && offsetof(pdb_atom, name) == 4 &&
              offsetof(pdb_atom, alt_loc) == 9 && offsetof(pdb_atom, res_code) == 10 &&
              offsetof(pdb_atom, res_num) == 12 && offsetof(pdb_atom, ins_code) == 16 &&
              offsetof(pdb_atom, x) == 20 && offsetof(pdb_atom, b_factor) == 36);
static_assert(offsetof(pdb_secstr, id) == 8 && offsetof(pdb_secstr, init_num) == 16 &&
              offsetof(pdb_secstr, chain_id) == 24 && offsetof(pdb_secstr, sense) == 32 &&
              offsetof(pdb_secstr, cur_atom) == 40 && offsetof(pdb_secstr, prev_atom) == 45 &&
              offsetof(pdb_secstr, cur_num) == 52 && offsetof(pdb_secstr, prev_chain) == 62);
static_assert(offsetof(pdb_ssbond, chain1) == 12 && offsetof(pdb_ssbond, ins2) == 15);
static_assert(offsetof(pdb_hbond, atom2) == 4);
static_assert(offsetof(pdb_entry, dep_date) == 41 && offsetof(pdb_entry, id_code) == 51);
static_assert(std::is_standard_layout_v<pdb_unread>);
// The model number was added behind the chain's fields of before, the full
// chain name behind it.
static_assert(offsetof(pdb_chain, model) > offsetof(pdb_chain, sequence));
static_assert(offsetof(pdb_chain, name) > offsetof(pdb_chain, model));
// The atom's residue name, element, HETATM mark and charge follow the
// fields of before, which keep their offsets (checked above), the segment
// identifier behind them.
static_assert(offsetof(pdb_atom, res_name) == 40 && offsetof(pdb_atom, element) == 48 &&
              offsetof(pdb_atom, hetatm) == 51 && offsetof(pdb_atom, charge) == 52 &&
              offsetof(pdb_atom, segment) == 56 && sizeof(pdb_atom) == 64);
static_assert(std::is_standard_layout_v<structure_options>);
static_assert(std::is_standard_layout_v<write_options>);

extern "C" void free_pdb(pdb_entry* pdb) {
  if (pdb == nullptr) return;
  // A hand-built entry may give a chain count without an array.
  for (int i = 0; pdb->chains != nullptr && i < pdb->nchains; ++i) {
    pdb_chain& c = pdb->chains[i];
    // The reader gives every chain a sequence, an atomless one included, so
    // it is released whatever nres says (a hand-built tree holds a heap text
    // or NULL there).
    std::free(c.sequence);
    std::free(c.name);
    if (c.natoms != 0) std::free(c.atoms);
    if (c.nsecstr != 0) std::free(c.secstr);
    if (c.nhbonds != 0) std::free(c.hbonds);
    if (c.nssbonds != 0) std::free(c.ssbonds);
  }
  if (pdb->nchains != 0) std::free(pdb->chains);
  if (pdb->nssbonds != 0) std::free(pdb->ssbonds);
  if (pdb->nhbonds != 0) std::free(pdb->hbonds);
  std::free(pdb->compound);
  std::free(pdb->source);
  std::free(pdb);
}

extern "C" float atom_dist(const pdb_atom* a, const pdb_atom* b) {
  // Single precision throughout, summed x, y, z in that order, so that the
  // result is the same on every compiler setting.
  const float dx = a->x - b->x;
  const float dy = a->y - b->y;
  const float dz = a->z - b->z;
  float sum = 0.0f;
  const float xx = dx * dx;
  sum += xx;
  const float yy = dy * dy;
  sum += yy;
  const float zz = dz * dz;
  sum += zz;
  return std::sqrt(sum);
}

namespace protkit::structfile {

char* atom_seq(const pdb_atom* atoms, int natoms, int nres) {
  char* seq = static_cast<char*>(tree_calloc(static_cast<std::size_t>(nres) + 1, 1));
  int pos = 0;
  for (int i = 0; i < natoms && pos < nres;) {
    const pdb_atom& first = atoms[i];
    seq[pos++] = first.res_code;
    ++i;
    while (i < natoms && atoms[i].res_num == first.res_num && atoms[i].ins_code == first.ins_code)
      ++i;
  }
  return seq;
}

}  // namespace protkit::structfile
