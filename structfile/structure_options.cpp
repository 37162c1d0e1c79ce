// get_structure: the reader with its selection in an options record, and
// the rules that say what a water and what a hydrogen is.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "heap.h"
#include "reader.h"
#include "structfile.h"

extern "C" const structure_options structure_defaults = {0, 0, 0, 0, 1, 0, nullptr};

namespace protkit::structfile {
namespace {

ReadOptions read_options(const structure_options* o) {
  if (o == nullptr) o = &structure_defaults;
  ReadOptions r;
  r.atom_mode = o->atom_mode;
  r.aa_only = o->aa_only;
  r.hetatm = o->hetatm != 0;
  r.water = o->water != 0;
  r.hydrogens = o->hydrogens != 0;
  r.max_inflated = o->max_inflated;
  r.messages = o->messages != nullptr ? o->messages : stderr;
  return r;
}

}  // namespace

bool is_water(std::string_view name) {
  // The names the PDB and the common simulation packages give water.
  static constexpr std::string_view kWaters[] = {"HOH",  "DOD",  "WAT", "H2O", "TIP", "TIP3",
                                                 "TIP4", "TIP5", "SPC", "SOL", "T3P", "T4P"};
  for (std::string_view w : kWaters)
    if (name == w) return true;
  return false;
}

bool is_hydrogen(const pdb_atom& atom) {
  if (atom.element[0] != '\0')
    return atom.element[1] == '\0' && (atom.element[0] == 'H' || atom.element[0] == 'D');
  // Without an element the name decides, as for residues of proteins and
  // nucleic acids, where no other element's atom name begins with H or D.
  const char* c = atom.name;
  while (*c >= '0' && *c <= '9') ++c;
  // Either case, as the writers make an element of the letter.
  return *c == 'H' || *c == 'D' || *c == 'h' || *c == 'd';
}

}  // namespace protkit::structfile

namespace {

std::FILE* messages_of(const structure_options* o) {
  return o != nullptr && o->messages != nullptr ? o->messages : stderr;
}

}  // namespace

extern "C" pdb_entry* get_structure(const char* path, const structure_options* options) {
  try {
    return protkit::structfile::read_entry(path, protkit::structfile::read_options(options),
                                           nullptr);
  } catch (...) {
    std::fputs("? get_pdb(): Out of memory\n", messages_of(options));
    return nullptr;
  }
}

extern "C" pdb_entry* get_structure_checked(const char* path, const structure_options* options,
                                            pdb_unread** unread, int* nunread) {
  if (unread == nullptr || nunread == nullptr) return get_structure(path, options);
  *unread = nullptr;
  *nunread = 0;
  try {
    std::vector<pdb_unread> found;
    std::unique_ptr<pdb_entry, protkit::structfile::EntryRelease> entry(
        protkit::structfile::read_entry(path, protkit::structfile::read_options(options), &found));
    if (!entry) return nullptr;
    *unread = protkit::structfile::heap_copy(found);
    *nunread = static_cast<int>(found.size());
    return entry.release();
  } catch (...) {
    std::fputs("? get_pdb(): Out of memory\n", messages_of(options));
    return nullptr;
  }
}
