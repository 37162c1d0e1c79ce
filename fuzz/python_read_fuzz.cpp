// Fuzz target for the structure reading of the Python module
// (protkit.read): the library call it makes, get_structure, with the
// options it builds from its arguments (atoms "all" or "ca", altlocs
// "first" or "all", amino_acids_only, hetatm, and water only with hetatm),
// chosen from the input's length. The tree that comes back is walked as
// the module's Structure walks it into arrays: every chain's atoms, their
// text fields read up to their ends, the chain names and sequences.
#include <algorithm>
#include <cstring>
#include <string>

#include <protkit/structfile.h>

#include "fuzz_support.h"

namespace {

volatile unsigned tree_sum;

std::size_t field_length(const char* field, std::size_t size) {
  return static_cast<std::size_t>(std::find(field, field + size, '\0') - field);
}

void walk(const pdb_entry& e) {
  unsigned sum = 0;
  for (int c = 0; c < e.nchains; ++c) {
    const pdb_chain& chain = e.chains[c];
    if (chain.natoms < 0 || (chain.natoms > 0 && chain.atoms == nullptr))
      fuzz::fail("chain " + std::to_string(c) + " has " + std::to_string(chain.natoms) +
                 " atoms and no array");
    sum += static_cast<unsigned>(std::strlen(chain.sequence) + chain.model + chain.chain_id);
    if (chain.name != nullptr) sum += static_cast<unsigned>(std::strlen(chain.name));
    for (int i = 0; i < chain.natoms; ++i) {
      const pdb_atom& a = chain.atoms[i];
      sum += static_cast<unsigned>(field_length(a.name, sizeof a.name) +
                                   field_length(a.res_name, sizeof a.res_name) +
                                   field_length(a.element, sizeof a.element));
      sum += static_cast<unsigned>(a.res_num + a.serial + a.hetatm + a.charge);
    }
  }
  tree_sum = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool muted = (fuzz::mute_stdout(), true);
  (void)muted;
  const std::string input = fuzz::write_scratch_file("input.pdb", fuzz::as_text(data, size));
  // atom_mode as the module's atom_mode(): all/first 0, ca/first 1,
  // ca/all 2, all/all -1.
  const int modes[4] = {0, 1, 2, -1};
  structure_options options = structure_defaults;
  options.atom_mode = modes[size % 4];
  options.aa_only = static_cast<int>((size / 4) % 2);
  options.hetatm = static_cast<int>((size / 8) % 2);
  options.water = options.hetatm != 0 ? static_cast<int>((size / 16) % 2) : 0;
  pdb_entry* e = get_structure(input.c_str(), &options);
  if (e == nullptr) return 0;
  walk(*e);
  free_pdb(e);
  return 0;
}
