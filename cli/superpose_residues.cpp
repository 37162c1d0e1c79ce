// Helpers of the superpose options beyond the default pairing.
#include "superpose_residues.h"

#include "command.h"
#include "structure_flags.h"
#include "structure_input.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace protkit::cli {

// Turns the library's atom references into self-contained Residue values, checks that coordinates
// can be used, applies a fit to whole chains and formats fields for CSV and JSON. Residues are
// copies, so later moves of the entry do not alter them. The checks report their own failure and
// return false, so a caller only has to stop, and they belong before move_chains.
Residue residue_at(const pdb_entry& e, calpha_ref ref) {
  const pdb_atom& a = e.chains[ref.chain].atoms[ref.atom];
  Residue r;
  r.chain = pdb_chain_label(&e.chains[ref.chain]);
  r.number = a.res_num;
  r.insertion = a.ins_code;
  r.code = a.res_code;
  r.ca[0] = a.x;
  r.ca[1] = a.y;
  r.ca[2] = a.z;
  return r;
}

std::vector<Residue> residues_at(const pdb_entry& e, const calpha_ref* refs, int n) {
  std::vector<Residue> out;
  for (int k = 0; k < n; ++k) out.push_back(residue_at(e, refs[k]));
  return out;
}

bool calphas_readable(const pdb_entry& e, const std::vector<pdb_unread>& unread,
                      const std::string& file) {
  const std::size_t n = unreadable_calphas(e, unread);
  if (n == 0) return true;
  // The wording follows the count: 1 gives "atom ... has", 3 gives "atoms ... have".
  fail_work("cannot superpose: " + std::to_string(n) + " C-alpha atom" + (n == 1 ? "" : "s") +
            " of " + file + (n == 1 ? " has" : " have") + " unreadable coordinates");
  return false;
}

bool atoms_movable(const pdb_entry& e, const std::vector<pdb_unread>& unread,
                   const std::string& file, const std::string& out) {
  // Without an output file nothing is moved, so unreadable coordinates do not matter. With one,
  // all atoms count, not just C-alphas, because move_chains transforms every atom.
  if (out.empty() || unread_atoms(e, unread, PDB_UNREAD_COORDINATES).empty()) return true;
  fail_work("cannot write " + out + ": atoms of " + file + " have unreadable coordinates");
  return false;
}

// Changes the atoms in place, so each chain must be passed once per fit. The range is clipped at
// the last chain; first 8 and count 4 cover chains 8 to 11.
void move_chains(pdb_entry& e, const pair_fit& fit, int first, int count) {
  for (int c = first; c < first + count && c < e.nchains; ++c) {
    pdb_chain& chain = e.chains[c];
    for (int i = 0; i < chain.natoms; ++i) {
      pdb_atom& a = chain.atoms[i];
      double p[3] = {a.x, a.y, a.z};
      move_points(&fit, p, 1);
      a.x = static_cast<float>(p[0]);
      a.y = static_cast<float>(p[1]);
      a.z = static_cast<float>(p[2]);
    }
  }
}

std::string residue_name(char code) { return aa_code13(static_cast<unsigned char>(code)); }

std::string code_field(char c) { return c == ' ' || c == '\0' ? std::string() : std::string(1, c); }

// A one-character label follows the rule for blanks above; longer ones pass unchanged.
std::string code_field(const std::string& name) {
  return name.size() == 1 ? code_field(name[0]) : name;
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7f) {
      // Bytes outside printable ASCII (a chain identifier may be any byte)
      // as their code, so the text stays valid UTF-8.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Quotes only when needed and doubles inner quotes: a"b becomes "a""b".
std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string json_number(double v, int decimals) {
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

}  // namespace protkit::cli
