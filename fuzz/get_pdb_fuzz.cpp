// Fuzz target for the structure reader (PDB, mmCIF, either gzip-compressed):
// reads the input with get_pdb, writes the tree back with put_pdb and reads
// that file again; then reads it with get_structure (HETATM records and
// waters too), writes the current PDB layout and mmCIF and reads both back.
//
// The atom selection comes from the input's length, so that mutations try
// every mode.  When the input holds at most one model and every atom field
// fits its columns in the written file, the second read must give the same
// chains (those with atoms) and atoms as the first, up to the rounding of
// the written numbers; anything else is reported as a fault.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <protkit/structfile.h>

#include "fuzz_support.h"

namespace {

// The written number fields: serial in 5 columns and residue number in 4
// (decimal, then hybrid-36), "%8.3f" coordinates, "%6.2f" occupancy and
// temperature factor.  A value outside these bounds makes its line wider,
// which put_pdb reports and which shifts every later column, so such trees
// are not compared.
bool fits(double v, double below, double above) { return v > below && v < above; }

// Values that fill their whole field ("  1.00100.00") are compared too:
// the reader ends each number with its field.
bool atom_fits(const pdb_atom& a) {
  return fits(a.serial, -10000, 87440032) && fits(a.res_num, -1000, 2436112) &&
         fits(a.x, -999.9995, 9999.9995) && fits(a.y, -999.9995, 9999.9995) &&
         fits(a.z, -999.9995, 9999.9995) && fits(a.occupancy, -99.995, 999.995) &&
         fits(a.b_factor, -99.995, 999.995);
}

// Characters that a written field cannot carry back: the line end, the NUL
// that ends a line's text, and the control characters that the reader's
// words skip like blanks (tab, vertical tab, form feed, carriage return).
bool char_survives(char c) { return c != '\0' && !(c >= '\t' && c <= '\r'); }

bool text_survives(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n && s[i] != '\0'; ++i)
    if (!char_survives(s[i])) return false;
  return true;
}

bool tree_comparable(const pdb_entry& e) {
  for (int c = 0; c < e.nchains; ++c) {
    const pdb_chain& chain = e.chains[c];
    if (!char_survives(chain.chain_id) && chain.chain_id != '\0') return false;
    for (int i = 0; i < chain.natoms; ++i) {
      const pdb_atom& a = chain.atoms[i];
      if (!atom_fits(a) || !text_survives(a.name, sizeof a.name)) return false;
      // An empty name is written as blanks, and the word read back from
      // there runs on into the residue name.  A name with a blank inside
      // (an mmCIF file can quote one) comes back as its first word.
      if (a.name[0] == '\0' || std::strchr(a.name, ' ') != nullptr) return false;
      if (!char_survives(a.alt_loc) && a.alt_loc != '\0') return false;
      if (!char_survives(a.ins_code) && a.ins_code != '\0') return false;
      // The residue number is read as up to 4 characters after its leading
      // blanks, so a digit in the insertion code column joins a number that
      // was written shorter than 4 columns ("   1" + '5' reads as 15).
      if (a.ins_code >= '0' && a.ins_code <= '9') return false;
    }
  }
  return true;
}

// A zero character field is written as a blank.
char blank_zero(char c) { return c == '\0' ? ' ' : c; }

bool near(float a, float b, float tolerance) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::fabs(a - b) <= tolerance;
}

std::string describe(const pdb_atom& a) {
  char text[160];
  std::snprintf(text, sizeof text,
                "serial %d name '%.4s' alt %d res %c%d%c at %g %g %g occ %g b %g", a.serial, a.name,
                a.alt_loc, a.res_code, a.res_num, blank_zero(a.ins_code), a.x, a.y, a.z,
                a.occupancy, a.b_factor);
  return text;
}

void compare_atoms(const pdb_atom& a, const pdb_atom& b, int chain, int index) {
  const bool same = a.serial == b.serial && std::strncmp(a.name, b.name, sizeof a.name) == 0 &&
                    blank_zero(a.alt_loc) == blank_zero(b.alt_loc) && a.res_code == b.res_code &&
                    a.res_num == b.res_num && blank_zero(a.ins_code) == blank_zero(b.ins_code) &&
                    near(a.x, b.x, 0.002f) && near(a.y, b.y, 0.002f) && near(a.z, b.z, 0.002f) &&
                    near(a.occupancy, b.occupancy, 0.006f) && near(a.b_factor, b.b_factor, 0.006f);
  if (!same)
    fuzz::fail("chain " + std::to_string(chain) + " atom " + std::to_string(index) +
               " changed on the way through put_pdb: " + describe(a) + " came back as " +
               describe(b));
}

// The chains with atoms, in order: put_pdb writes nothing for an empty one.
int next_filled(const pdb_entry& e, int from) {
  while (from < e.nchains && e.chains[from].natoms <= 0) ++from;
  return from;
}

void compare_trees(const pdb_entry& first, const pdb_entry& second) {
  int a = next_filled(first, 0), b = next_filled(second, 0);
  for (; a < first.nchains && b < second.nchains;
       a = next_filled(first, a + 1), b = next_filled(second, b + 1)) {
    const pdb_chain& x = first.chains[a];
    const pdb_chain& y = second.chains[b];
    if (blank_zero(x.chain_id) != blank_zero(y.chain_id) || x.natoms != y.natoms ||
        x.nres != y.nres || x.type != y.type)
      fuzz::fail("chain " + std::to_string(a) + " changed on the way through put_pdb: id '" +
                 std::string(1, x.chain_id) + "' atoms " + std::to_string(x.natoms) + " residues " +
                 std::to_string(x.nres) + " type " + std::string(1, x.type) +
                 ", read back as id '" + std::string(1, y.chain_id) + "' atoms " +
                 std::to_string(y.natoms) + " residues " + std::to_string(y.nres) + " type " +
                 std::string(1, y.type));
    for (int i = 0; i < x.natoms; ++i) compare_atoms(x.atoms[i], y.atoms[i], a, i);
    if (std::strcmp(x.sequence, y.sequence) != 0)
      fuzz::fail("chain " + std::to_string(a) + " sequence " + x.sequence + " read back as " +
                 y.sequence);
  }
  if (a < first.nchains || b < second.nchains)
    fuzz::fail("the number of chains with atoms changed on the way through put_pdb");
}

// Kept, so that the reads of touch_tree are not dropped as unused.
volatile unsigned tree_sum;

// Walks the tree the way a caller would, so that a count that does not
// match its array shows up under the sanitizers.
void touch_tree(const pdb_entry& e) {
  unsigned sum = 0;
  sum += static_cast<unsigned>(std::strlen(e.compound) + std::strlen(e.source));
  for (int c = 0; c < e.nchains; ++c) {
    const pdb_chain& chain = e.chains[c];
    sum += static_cast<unsigned>(std::strlen(chain.sequence));
    for (int i = 0; i < chain.natoms; ++i) sum += static_cast<unsigned>(chain.atoms[i].serial);
    for (int i = 0; i < chain.nsecstr; ++i) sum += static_cast<unsigned>(chain.secstr[i].serial);
    for (int i = 0; i < chain.nhbonds; ++i) sum += static_cast<unsigned>(chain.hbonds[i].atom1);
    for (int i = 0; i < chain.nssbonds; ++i) sum += static_cast<unsigned>(chain.ssbonds[i].serial);
  }
  for (int i = 0; i < e.nhbonds; ++i) sum += static_cast<unsigned>(e.hbonds[i].atom2);
  for (int i = 0; i < e.nssbonds; ++i) sum += static_cast<unsigned>(e.ssbonds[i].res_num2);
  tree_sum = sum;
}

// Every atom listed as unread is an atom of the tree, in file order, with
// the fields it names at 0.
void check_unread(const pdb_entry& e, const pdb_unread* unread, int nunread) {
  if ((nunread == 0) != (unread == nullptr)) fuzz::fail("unread list and count disagree");
  int last_line = 0;
  for (int i = 0; i < nunread; ++i) {
    const pdb_unread& u = unread[i];
    if (u.chain < 0 || u.chain >= e.nchains || u.atom < 0 || u.atom >= e.chains[u.chain].natoms)
      fuzz::fail("unread atom " + std::to_string(i) + " is no atom of the tree");
    // Pieces of one long line share its number.
    if (u.line < 1 || u.line < last_line || u.fields <= 0 || u.fields > 31)
      fuzz::fail("unread atom " + std::to_string(i) + " has line " + std::to_string(u.line) +
                 " fields " + std::to_string(u.fields));
    last_line = u.line;
    const pdb_atom& a = e.chains[u.chain].atoms[u.atom];
    const float values[5] = {a.x, a.y, a.z, a.occupancy, a.b_factor};
    for (int k = 0; k < 5; ++k)
      if ((u.fields & (1 << k)) && values[k] != 0.0f)
        fuzz::fail("unread atom " + std::to_string(i) + " has a value in field " +
                   std::to_string(k));
  }
}

bool single_model(std::string_view text) {
  const std::size_t first = text.find("MODEL");
  return first == std::string_view::npos || text.find("MODEL", first + 1) == std::string_view::npos;
}

long atom_total(const pdb_entry& e) {
  long n = 0;
  for (int c = 0; c < e.nchains; ++c) n += e.chains[c].natoms;
  return n;
}

// get_structure with every record kept, and the two writers of files for
// other programs: each written file reads back, the mmCIF one with every
// atom.
void check_other_layouts(const std::string& input, std::size_t size) {
  structure_options options = structure_defaults;
  options.atom_mode = -1;
  options.hetatm = 1;
  options.water = 1;
  options.hydrogens = static_cast<int>((size / 8) % 2);
  pdb_entry* entry = get_structure(input.c_str(), &options);
  if (entry == nullptr) return;  // refused as get_pdb refuses it
  touch_tree(*entry);
  const std::string pdb = fuzz::scratch_dir() + "/current.pdb";
  const std::string cif = fuzz::scratch_dir() + "/written.cif";
  const int pdb_written = put_structure(pdb.c_str(), entry, nullptr, 0, nullptr);
  const int cif_written = put_mmcif(cif.c_str(), entry);
  // A chain name longer than one character is refused by the PDB layout;
  // -3: a value too wide for the PDB columns, refused with nothing written.
  bool names_fit = true;
  for (int c = 0; c < entry->nchains; ++c)
    names_fit = names_fit && pdb_chain_fits_pdb(&entry->chains[c]);
  if ((pdb_written < 0 && names_fit && pdb_written != -3) || cif_written < 0)
    fuzz::fail("put_structure or put_mmcif failed");
  if (!names_fit && pdb_written != -1) fuzz::fail("put_structure wrote chain names it cannot hold");
  if (pdb_written == 0) {
    pdb_entry* back = get_structure(pdb.c_str(), &options);
    if (back == nullptr) fuzz::fail("get_structure could not read back what put_structure wrote");
    touch_tree(*back);
    free_pdb(back);
  }
  if (cif_written == 0) {
    pdb_entry* back = get_structure(cif.c_str(), &options);
    if (back == nullptr) fuzz::fail("get_structure could not read back what put_mmcif wrote");
    touch_tree(*back);
    if (atom_total(*back) != atom_total(*entry))
      fuzz::fail("put_mmcif and get_structure gave " + std::to_string(atom_total(*back)) +
                 " atoms of " + std::to_string(atom_total(*entry)));
    free_pdb(back);
  }
  std::remove(pdb.c_str());
  std::remove(cif.c_str());
  free_pdb(entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool muted = (fuzz::mute_stdout(), true);
  (void)muted;
  const std::string_view text = fuzz::as_text(data, size);
  const std::string input = fuzz::write_scratch_file("input.pdb", text);
  const int atom_mode = static_cast<int>(size % 4) - 1;
  const int aa_only = static_cast<int>((size / 4) % 2);

  pdb_unread* unread = nullptr;
  int nunread = 0;
  pdb_entry* first = get_pdb_checked(input.c_str(), atom_mode, aa_only, &unread, &nunread);
  if (first == nullptr) {
    // A gzip stream that is truncated or corrupt is refused, and so is
    // mmCIF text that is no valid CIF; any other readable file gives a tree.
    if (size >= 2 && data[0] == 0x1f && data[1] == 0x8b) return 0;
    if (text.find("data_") != std::string_view::npos ||
        text.find("DATA_") != std::string_view::npos ||
        text.find("Data_") != std::string_view::npos)
      return 0;
    fuzz::fail("get_pdb gave no tree for a readable file");
  }
  touch_tree(*first);
  check_unread(*first, unread, nunread);
  std::free(unread);

  const std::string output = fuzz::scratch_dir() + "/written.pdb";
  const char* remarks[] = {"WRITTEN BY THE FUZZ TARGET"};
  const int written = put_pdb_checked(output.c_str(), first, remarks, 1);
  if (written == 0) {
    pdb_entry* second = get_pdb(output.c_str(), atom_mode, aa_only);
    if (second == nullptr) fuzz::fail("get_pdb could not read back what put_pdb wrote");
    touch_tree(*second);
    if (single_model(text) && tree_comparable(*first)) compare_trees(*first, *second);
    free_pdb(second);
  } else if (written != 1) {
    fuzz::fail("put_pdb_checked failed with " + std::to_string(written));
  } else if (first->nchains != 0) {
    fuzz::fail("put_pdb_checked wrote nothing for a tree with chains");
  }
  std::remove(output.c_str());
  free_pdb(first);
  check_other_layouts(input, size);
  return 0;
}
