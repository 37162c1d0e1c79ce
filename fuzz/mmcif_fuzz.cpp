// Fuzz target for the mmCIF reader alone. Every input is read as mmCIF: one
// that does not begin as an mmCIF file ("data_", after blanks and comments)
// gets a "data_fuzz" line before it, so that no mutation falls back to the
// PDB reader. It is read with get_structure, the selection (atoms,
// alternate locations, HETATM records, waters, hydrogens) chosen from the
// input's length; the tree is walked as a caller would, written as mmCIF,
// and the written file must read back (with every record kept) with as
// many atoms.
#include <cstdio>
#include <string>

#include <protkit/structfile.h>

#include "fuzz_support.h"
#include "reader.h"

namespace {

long atom_total(const pdb_entry& e) {
  long n = 0;
  for (int c = 0; c < e.nchains; ++c) n += e.chains[c].natoms;
  return n;
}

// Kept, so that the reads are not dropped as unused.
volatile unsigned tree_sum;

void touch_tree(const pdb_entry& e) {
  unsigned sum = 0;
  for (int c = 0; c < e.nchains; ++c) {
    const pdb_chain& chain = e.chains[c];
    sum += static_cast<unsigned>(std::string(chain.sequence).size() + chain.model);
    for (int i = 0; i < chain.natoms; ++i)
      sum += static_cast<unsigned>(chain.atoms[i].serial + chain.atoms[i].res_name[0]);
  }
  tree_sum = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool muted = (fuzz::mute_stdout(), true);
  (void)muted;
  std::string text(fuzz::as_text(data, size));
  if (!protkit::structfile::is_mmcif(text)) text = "data_fuzz\n" + text;
  const std::string input = fuzz::write_scratch_file("input.cif", text);

  structure_options options = structure_defaults;
  const int modes[4] = {0, 1, 2, -1};
  options.atom_mode = modes[size % 4];
  options.hetatm = static_cast<int>((size / 4) % 2);
  options.water = options.hetatm != 0 ? static_cast<int>((size / 8) % 2) : 0;
  options.hydrogens = static_cast<int>((size / 16) % 2);
  pdb_entry* entry = get_structure(input.c_str(), &options);
  if (entry == nullptr) return 0;
  touch_tree(*entry);

  const std::string written = fuzz::scratch_dir() + "/written.cif";
  if (put_mmcif(written.c_str(), entry) == 0) {
    structure_options all = structure_defaults;
    all.atom_mode = -1;
    all.hetatm = 1;
    all.water = 1;
    all.hydrogens = 1;
    pdb_entry* again = get_structure(written.c_str(), &all);
    if (again == nullptr) fuzz::fail("the mmCIF file put_mmcif wrote does not read back");
    if (atom_total(*again) != atom_total(*entry))
      fuzz::fail("put_mmcif wrote " + std::to_string(atom_total(*entry)) +
                 " atoms and they read back as " + std::to_string(atom_total(*again)));
    free_pdb(again);
  }
  free_pdb(entry);
  return 0;
}
