// The choices that a front end makes from what its user gives: the writer's
// format by file name, the reader's atom selection, and whether a remark
// fits its card. Made here once, so that the program and the module agree.
#include "compressed_output.h"
#include "structfile.h"

#include <cstring>

extern "C" int structure_names_mmcif(const char* path) {
  using protkit::structfile::names_ending;
  return names_ending(path, ".cif") || names_ending(path, ".cif.gz") ? 1 : 0;
}

extern "C" int structure_names_gzip(const char* path) {
  return protkit::structfile::names_gzip_file(path) ? 1 : 0;
}

extern "C" int structure_write_options_for(const char* path, int stamped, write_options* out) {
  write_options o = write_defaults;
  o.mmcif = structure_names_mmcif(path);
  // The stamped cards are PDB cards: in a file named for mmCIF they would
  // be taken for what they are not.
  const int clash = stamped != 0 && o.mmcif != 0 ? -1 : 0;
  o.stamped = stamped != 0 && o.mmcif == 0 ? 1 : 0;
  if (out != nullptr) *out = o;
  return clash;
}

extern "C" int structure_atom_mode(int ca_only, int all_altlocs) {
  if (ca_only) return all_altlocs ? 2 : 1;
  return all_altlocs ? -1 : 0;
}

extern "C" int structure_remark_check(const char* text) {
  if (text == nullptr) return STRUCTURE_REMARK_TOO_LONG;
  int length = 0;
  bool control = false;
  for (const char* c = text; *c != '\0'; ++c, ++length)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) control = true;
  if (length > 61) return STRUCTURE_REMARK_TOO_LONG;
  return control ? STRUCTURE_REMARK_CONTROL : STRUCTURE_REMARK_FITS;
}

extern "C" int pdb_chain_name_fits(const char* name) {
  return name != nullptr && name[0] != '\0' && name[1] == '\0' ? 1 : 0;
}

namespace {

// Every one-character text, for the chains that have no name of their own.
struct OneCharacterTexts {
  char text[256][2];
  constexpr OneCharacterTexts() : text() {
    for (int c = 0; c < 256; ++c) text[c][0] = static_cast<char>(c);
  }
};
constexpr OneCharacterTexts kOneCharacter;

}  // namespace

extern "C" const char* pdb_chain_label(const pdb_chain* chain) {
  if (chain == nullptr) return "";
  if (chain->name != nullptr && chain->name[0] != '\0') return chain->name;
  return kOneCharacter.text[static_cast<unsigned char>(chain->chain_id)];
}

extern "C" int pdb_chain_fits_pdb(const pdb_chain* chain) {
  if (chain == nullptr) return 0;
  const char* label = pdb_chain_label(chain);
  if (label[0] == '\0' || label[1] == '\0') return 1;
  // A blank chain named by its segment: the name goes to columns 73-76.
  if (chain->chain_id != ' ' && chain->chain_id != '\0') return 0;
  if (std::strlen(label) > 4) return 0;
  for (int i = 0; i < chain->natoms && chain->atoms != nullptr; ++i)
    if (std::strncmp(chain->atoms[i].segment, label, sizeof chain->atoms[i].segment) != 0) return 0;
  return 1;
}

extern "C" int pdb_chain_name_usable(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  if (std::strcmp(name, " ") == 0) return 1;
  for (const char* c = name; *c != '\0'; ++c) {
    const auto b = static_cast<unsigned char>(*c);
    if (b <= 0x20 || b >= 0x7f || b == ',' || b == ':') return 0;
  }
  return 1;
}
