// The choices that a front end makes from what its user gives: the writer's
// format by file name, the reader's atom selection, and whether a remark
// fits its card. Made here once, so that the program and the module agree.
#include "compressed_output.h"
#include "structfile.h"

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
