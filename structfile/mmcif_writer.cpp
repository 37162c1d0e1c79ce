// put_mmcif: a structure tree as an mmCIF file with one _atom_site loop.
// Every value is written whole, so serials, residue numbers and chain names
// that PDB columns cannot hold survive.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "card_text.h"
#include "error_channel.h"
#include "structfile.h"
#include "writer.h"

namespace protkit::structfile {
namespace {

// A text field of a caller's record, never read past its array, without
// the blanks that PDB columns pad it with.
template <std::size_t N>
std::string_view field(const char (&text)[N]) {
  std::string_view v(text, strnlen(text, N));
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  return v;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool starts_with_word(std::string_view v, std::string_view word) {
  if (v.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if ((v[i] | 0x20) != word[i]) return false;
  return true;
}

// A value as CIF needs it: bare when it can be, quoted when it holds blanks
// or looks like CIF syntax, a text field when it holds both quote kinds
// next to blanks.
void put_value(std::string& out, std::string_view v) {
  if (v.empty()) {
    out += '?';
    return;
  }
  bool bare = v != "." && v != "?";
  const char first = v[0];
  if (first == '_' || first == '#' || first == '$' || first == '\'' || first == '"' ||
      first == '[' || first == ']' || first == ';')
    bare = false;
  if (starts_with_word(v, "data_") || starts_with_word(v, "save_") ||
      starts_with_word(v, "loop_") || starts_with_word(v, "global_") ||
      starts_with_word(v, "stop_"))
    bare = false;
  bool line_end = false;
  for (const char c : v) {
    if (is_space(c)) bare = false;
    if (c == '\n' || c == '\r') line_end = true;
  }
  if (bare) {
    out += v;
    return;
  }
  // A line end inside a value (only an mmCIF text field read in can give
  // one) cannot be written back safely: a text field would end at a line
  // that begins with ';'.  It goes out as a blank.
  std::string flat;
  if (line_end) {
    flat.assign(v);
    for (char& c : flat)
      if (c == '\n' || c == '\r') c = ' ';
    v = flat;
  }
  // A quote ends a quoted value only where a blank follows it.
  auto quotable = [&](char q) {
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
      if (v[i] == q && is_space(v[i + 1])) return false;
    return v.back() != q;
  };
  // The quote that the value does not hold, where it can, for readers
  // that end a quoted value at any such quote.
  const bool single_inside = v.find('\'') != std::string_view::npos;
  const char quotes[2] = {single_inside ? '"' : '\'', single_inside ? '\'' : '"'};
  for (const char q : quotes) {
    if (quotable(q)) {
      out += q;
      out += v;
      out += q;
      return;
    }
  }
  out += "\n;";
  out += v;
  out += "\n;\n";
}

void put_number(std::string& out, double value, int precision) {
  put_fixed(out, value, 0, precision);
}

// The chain's name as a CIF value: its name, else its identifier, else "."
// (no value applies) for a chain without either.
std::string chain_value(const pdb_chain& c) {
  std::string out;
  if (c.name != nullptr && c.name[0] != '\0') {
    put_value(out, c.name);
  } else if (c.chain_id != ' ' && c.chain_id != '\0') {
    put_value(out, std::string_view(&c.chain_id, 1));
  } else {
    out = ".";
  }
  return out;
}

// The element as put_structure guesses it for ATOM records, "X" when there
// is nothing to go by; written as CIF writes symbols ("Fe").
std::string type_symbol(const pdb_atom& a) {
  std::string e(field(a.element));
  if (e.empty()) {
    for (const char c : field(a.name)) {
      if (c >= '0' && c <= '9') continue;
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) e.assign(1, c);
      break;
    }
  }
  if (e.empty()) return "X";
  for (std::size_t i = 0; i < e.size(); ++i) {
    const char c = e[i];
    if (i == 0 && c >= 'a' && c <= 'z') e[i] = static_cast<char>(c - 'a' + 'A');
    if (i > 0 && c >= 'A' && c <= 'Z') e[i] = static_cast<char>(c - 'A' + 'a');
  }
  return e;
}

constexpr const char* kAtomSiteItems[] = {"group_PDB",
                                          "id",
                                          "type_symbol",
                                          "label_atom_id",
                                          "label_alt_id",
                                          "label_comp_id",
                                          "label_asym_id",
                                          "label_seq_id",
                                          "pdbx_PDB_ins_code",
                                          "Cartn_x",
                                          "Cartn_y",
                                          "Cartn_z",
                                          "occupancy",
                                          "B_iso_or_equiv",
                                          "pdbx_formal_charge",
                                          "auth_seq_id",
                                          "auth_comp_id",
                                          "auth_asym_id",
                                          "auth_atom_id",
                                          "pdbx_PDB_model_num"};

}  // namespace

void write_mmcif(std::FILE* file, const pdb_entry& e) {
  std::string out;
  // An entry without an identifier goes out under a name of its own.
  const std::string_view own_id = field(e.id_code);
  const std::string_view id = own_id.empty() ? std::string_view("structure") : own_id;
  // The block name is one word: blanks and control characters of an odd
  // identifier become '_' there (_entry.id keeps it as it is).
  out += "data_";
  for (const char c : id) out += static_cast<unsigned char>(c) <= ' ' || c == 0x7f ? '_' : c;
  out += "\n#\n_entry.id ";
  put_value(out, id);
  out += "\n#\n";
  if (!field(e.experiment).empty()) {
    out += "_exptl.entry_id ";
    put_value(out, id);
    out += "\n_exptl.method ";
    put_value(out, field(e.experiment));
    out += "\n#\n";
  }
  if (e.resolution >= 0) {
    out += "_refine.entry_id ";
    put_value(out, id);
    out += "\n_refine.pdbx_refine_id ";
    put_value(out, field(e.experiment).empty() ? std::string_view("X-RAY DIFFRACTION")
                                               : field(e.experiment));
    out += "\n_refine.ls_d_res_high ";
    put_number(out, e.resolution, 2);
    out += "\n#\n";
  }
  out += "loop_\n";
  for (const char* item : kAtomSiteItems) {
    out += "_atom_site.";
    out += item;
    out += '\n';
  }
  std::string number;
  for (int ci = 0; ci < e.nchains; ++ci) {
    const pdb_chain& c = e.chains[ci];
    if (c.atoms == nullptr) continue;
    const std::string chain = chain_value(c);
    for (int i = 0; i < c.natoms; ++i) {
      const pdb_atom& a = c.atoms[i];
      const std::string_view own = field(a.res_name);
      const std::string_view residue = own.empty() ? std::string_view(aa_code13(a.res_code)) : own;
      const std::string_view name = field(a.name);
      const char alt[2] = {a.alt_loc, '\0'};
      const char ins[2] = {a.ins_code, '\0'};
      const bool no_alt = a.alt_loc == ' ' || a.alt_loc == '\0';
      const bool no_ins = a.ins_code == ' ' || a.ins_code == '\0';
      out += a.hetatm != 0 ? "HETATM " : "ATOM ";
      out += std::to_string(a.serial);
      out += ' ';
      out += type_symbol(a);
      out += ' ';
      put_value(out, name);
      out += ' ';
      if (no_alt)
        out += '.';
      else
        put_value(out, alt);
      out += ' ';
      put_value(out, residue);
      out += ' ';
      out += chain;
      out += ' ';
      number = std::to_string(a.res_num);
      out += a.hetatm != 0 ? std::string_view(".") : std::string_view(number);
      out += ' ';
      if (no_ins)
        out += '?';
      else
        put_value(out, ins);
      out += ' ';
      put_number(out, a.x, 3);
      out += ' ';
      put_number(out, a.y, 3);
      out += ' ';
      put_number(out, a.z, 3);
      out += ' ';
      put_number(out, a.occupancy, 2);
      out += ' ';
      put_number(out, a.b_factor, 2);
      out += ' ';
      out += std::to_string(a.charge);
      out += ' ';
      out += number;
      out += ' ';
      put_value(out, residue);
      out += ' ';
      out += chain;
      out += ' ';
      put_value(out, name);
      out += ' ';
      out += std::to_string(c.model);
      out += '\n';
      if (out.size() >= (1u << 16)) {
        std::fwrite(out.data(), 1, out.size(), file);
        out.clear();
      }
    }
  }
  out += "#\n";
  std::fwrite(out.data(), 1, out.size(), file);
}

}  // namespace protkit::structfile

extern "C" int put_mmcif(const char* path, const pdb_entry* pdb) {
  try {
    return protkit::structfile::write_file(path, pdb, "put_mmcif",
                                           protkit::structfile::write_mmcif);
  } catch (...) {
    // Out of memory before the file was opened.
    std::fprintf(stderr, "? put_mmcif: Cannot open %s\n", path != nullptr ? path : "(null)");
    protkit::structfile::record_exception(path);
    return -1;
  }
}
