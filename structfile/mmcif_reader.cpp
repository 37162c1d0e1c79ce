// mmCIF (PDBx) files into the same records as PDB files.
//
// Author numbering and names come first (auth_seq_id, auth_comp_id,
// auth_atom_id, auth_asym_id), as PDB files carry them; files that leave
// an author item out (gemmi writes auth_* only where it differs from
// label_*) fall back to the label_* item.  Rows of group ATOM are read and
// HETATM rows passed over, as PDB HETATM records are; without group_PDB
// the entity type decides (the standard residues of a polymer are ATOM).  Chains split where
// the author chain name or the model number changes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fields.h"
#include "heap.h"
#include "mmcif_tokens.h"
#include "reader.h"

namespace protkit::structfile {
namespace {

// Numbers through std::from_chars, which gives the float nearest to the
// text as the PDB field readers do; the PDB readers' inline parsers stay in
// their own hot loop.  A leading '+' is allowed; what follows the number (a
// standard uncertainty "1.52(3)") is not read.  A value that is no number,
// or too large for its type, leaves `out` unchanged.
std::string_view number_text(const CifValue& v) {
  if (v.null()) return {};
  std::string_view t = v.text;
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  return t;
}

bool read_int_value(const CifValue& v, int& out) {
  const std::string_view t = number_text(v);
  int value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (error != std::errc() || end == t.data()) return false;
  out = value;
  return true;
}

bool read_float_value(const CifValue& v, float& out) {
  const std::string_view t = number_text(v);
  float value = 0;
  const auto [end, error] =
      std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
  if (error != std::errc() || end == t.data() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// The one-letter code of a residue name; names of more than three
// characters, which PDB columns cannot hold, have none.
char residue_code(const CifValue& v) {
  if (v.null() || v.text.size() > 3) return 'X';
  char name[4] = {0, 0, 0, 0};
  std::memcpy(name, v.text.data(), v.text.size());
  return static_cast<char>(aa_code31(name));
}

char first_char(const CifValue& v, char none = ' ') {
  return v.null() || v.text.empty() ? none : v.text[0];
}

// Copies a value into a fixed text field, cut to fit, then filled with
// blanks to `pad` characters (PDB header fields keep their trailing blanks);
// no value leaves the field empty.
template <std::size_t N>
void copy_text(const CifValue& v, char (&out)[N], std::size_t pad = 0) {
  if (v.null()) {
    out[0] = '\0';
    return;
  }
  std::size_t n = std::min(v.text.size(), N - 1);
  std::memcpy(out, v.text.data(), n);
  for (; n < std::min(pad, N - 1); ++n) out[n] = ' ';
  out[n] = '\0';
}

// The author item, or the label item where the author one is missing.
struct Column {
  int index = -1;
  static Column of(const CifTable& t, std::string_view first, std::string_view second = {}) {
    Column c;
    c.index = t.column(first);
    if (c.index < 0 && !second.empty()) c.index = t.column(second);
    return c;
  }
};

const CifTable* table(const CifBlock& block, const char* name) {
  const auto it = block.find(name);
  return it == block.end() || it->second.rows() == 0 ? nullptr : &it->second;
}

CifValue first_value(const CifBlock& block, const char* category, const char* item) {
  const CifTable* t = table(block, category);
  return t != nullptr ? t->at(0, t->column(item)) : CifValue{"?", false};
}

// "1987-01-02" as the HEADER record writes it, "02-JAN-87".
void deposition_date(const CifValue& v, char (&out)[10]) {
  static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  out[0] = '\0';
  if (v.null() || v.text.size() != 10 || v.text[4] != '-' || v.text[7] != '-') return;
  const int month = (v.text[5] - '0') * 10 + (v.text[6] - '0');
  if (month < 1 || month > 12 || !is_digit(v.text[2]) || !is_digit(v.text[3]) ||
      !is_digit(v.text[8]) || !is_digit(v.text[9]))
    return;
  const std::string date = std::string(v.text.substr(8, 2)) + "-" + kMonths[month - 1] + "-" +
                           std::string(v.text.substr(2, 2));
  std::memcpy(out, date.c_str(), date.size() + 1);
}

void read_header(const CifBlock& block, pdb_entry& entry) {
  copy_text(first_value(block, "struct_keywords", "pdbx_keywords"), entry.classification, 40);
  deposition_date(first_value(block, "pdbx_database_status", "recvd_initial_deposition_date"),
                  entry.dep_date);
  copy_text(first_value(block, "entry", "id"), entry.id_code);
  entry.compound = heap_text("");
  entry.source = heap_text("");

  // Several methods (a joint X-ray and neutron study) are joined as the
  // EXPDTA record joins them.
  std::string methods;
  if (const CifTable* t = table(block, "exptl")) {
    const int c = t->column("method");
    for (std::size_t r = 0; r < t->rows(); ++r) {
      const CifValue v = t->at(r, c);
      if (v.null()) continue;
      if (!methods.empty()) methods += "; ";
      methods += v.text;
    }
  }
  if (methods.empty()) {
    std::strcpy(entry.experiment, "X-RAY DIFFRACTION");  // as for a PDB file without EXPDTA
  } else {
    copy_text(CifValue{methods, true}, entry.experiment, 60);
  }

  entry.resolution = -1.0f;
  float value = 0;
  if (read_float_value(first_value(block, "refine", "ls_d_res_high"), value) ||
      read_float_value(first_value(block, "reflns", "d_resolution_high"), value))
    entry.resolution = value;
}

// The entity ids whose type is polymer, for files without group_PDB.
std::vector<std::string_view> polymer_entities(const CifBlock& block) {
  std::vector<std::string_view> ids;
  if (const CifTable* t = table(block, "entity")) {
    const int id = t->column("id");
    const int type = t->column("type");
    for (std::size_t r = 0; r < t->rows(); ++r)
      if (t->at(r, type).text == "polymer") ids.push_back(t->at(r, id).text);
  }
  return ids;
}

// Without group_PDB: the residues that PDB files write as ATOM records
// within a polymer, the standard amino acids and nucleotides; the others
// (selenomethionine, modified residues) are HETATM records there.
bool standard_residue(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE", "LEU", "LYS",
      "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL", "UNK", "A",   "C",   "G",
      "U",   "I",   "N",   "DA",  "DC",  "DG",  "DT",  "DI",  "DU",  "DN"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// A type_symbol in capitals ("Fe" is "FE"); more than two letters, or
// anything but letters, is no element this record can hold.
void read_element(const CifValue& v, char (&out)[3]) {
  out[0] = '\0';
  if (v.null() || v.text.empty() || v.text.size() > 2) return;
  for (std::size_t i = 0; i < v.text.size(); ++i) {
    const char c = v.text[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
      out[0] = '\0';
      return;
    }
    out[i] = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  }
  out[v.text.size()] = '\0';
}

// The line of `text` on which a value stands, counting from 1.  The rows
// of a loop come in text order, so the count goes on from the value asked
// for last: the text is counted through once, not once for every value.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}

  int line_of(std::string_view value) {
    const std::size_t offset =
        std::min(static_cast<std::size_t>(value.data() - text_.data()), text_.size());
    if (offset < counted_to_) {
      counted_to_ = 0;
      lines_ = 0;
    }
    lines_ += std::count(text_.data() + counted_to_, text_.data() + offset, '\n');
    counted_to_ = offset;
    return 1 + static_cast<int>(lines_);
  }

 private:
  std::string_view text_;
  std::size_t counted_to_ = 0;  // the line ends before this byte are in lines_
  std::ptrdiff_t lines_ = 0;
};

std::vector<OpenChain> read_atoms(const CifBlock& block, const ReadOptions& options,
                                  std::string_view text, std::vector<pdb_unread>* unread) {
  const int atom_mode = options.atom_mode;
  const int aa_only = options.aa_only;
  std::vector<OpenChain> chains;
  const CifTable* t = table(block, "atom_site");
  if (t == nullptr) return chains;
  const int group = t->column("group_pdb");
  const int entity = t->column("label_entity_id");
  const std::vector<std::string_view> polymers = polymer_entities(block);
  const bool by_entity = group < 0 && entity >= 0 && table(block, "entity") != nullptr;
  const int serial = t->column("id");
  const Column name = Column::of(*t, "auth_atom_id", "label_atom_id");
  const int alt = t->column("label_alt_id");
  const Column residue = Column::of(*t, "auth_comp_id", "label_comp_id");
  const Column chain_name = Column::of(*t, "auth_asym_id", "label_asym_id");
  const Column number = Column::of(*t, "auth_seq_id", "label_seq_id");
  const int ins = t->column("pdbx_pdb_ins_code");
  const int xyz[3] = {t->column("cartn_x"), t->column("cartn_y"), t->column("cartn_z")};
  const int occupancy = t->column("occupancy");
  const int b_factor = t->column("b_iso_or_equiv");
  const int model = t->column("pdbx_pdb_model_num");
  const int type_symbol = t->column("type_symbol");
  const int charge = t->column("pdbx_formal_charge");

  LineCounter lines(text);
  std::string_view open_name;
  std::string_view open_model;
  int model_number = 0;  // as for MODEL records: a number not above the last counts one on
  for (std::size_t r = 0; r < t->rows(); ++r) {
    bool hetatm = false;
    if (group >= 0) {
      const std::string_view g = t->at(r, group).text;
      hetatm = g == "HETATM";
      if (g != "ATOM" && !(hetatm && options.hetatm)) continue;
    } else if (by_entity) {
      const std::string_view e = t->at(r, entity).text;
      hetatm = std::find(polymers.begin(), polymers.end(), e) == polymers.end() ||
               !standard_residue(t->at(r, residue.index).text);
      if (hetatm && !options.hetatm) continue;
    }
    pdb_atom atom{};
    atom.hetatm = hetatm ? 1 : 0;
    copy_text(t->at(r, name.index), atom.name);
    copy_text(t->at(r, residue.index), atom.res_name);
    read_element(t->at(r, type_symbol), atom.element);
    // Waters and hydrogens left out make no chain of their own.
    if (passed_over(atom, options)) continue;
    const CifValue chain_value = t->at(r, chain_name.index);
    const std::string_view this_name = chain_value.null() ? std::string_view() : chain_value.text;
    const std::string_view this_model = t->at(r, model).text;
    if (chains.empty() || this_name != open_name || this_model != open_model) {
      if (chains.empty() || this_model != open_model) {
        int n = 0;
        const bool numbered = read_int_value(t->at(r, model), n) && n > 0;
        model_number = numbered && n > model_number ? n : (chains.empty() ? 1 : model_number + 1);
      }
      chains.emplace_back();
      chains.back().id = first_char(chain_value);
      chains.back().name = this_name;
      chains.back().model = model_number;
      open_name = this_name;
      open_model = this_model;
    }
    OpenChain& chain = chains.back();

    read_int_value(t->at(r, serial), atom.serial);
    atom.alt_loc = first_char(t->at(r, alt));
    const bool ca = std::strcmp(atom.name, "CA") == 0;
    if (atom_mode > 0 && !ca) continue;
    if (atom.alt_loc != ' ' && atom.alt_loc != 'A' && (atom_mode == 0 || atom_mode == 1)) continue;
    read_int_value(t->at(r, charge), atom.charge);
    atom.res_code = residue_code(t->at(r, residue.index));
    if (atom.res_code != 'X') {
      chain.coded = true;
    } else if (aa_only != 0) {
      continue;
    }
    if (!ca) chain.all_ca = false;
    read_int_value(t->at(r, number.index), atom.res_num);
    atom.ins_code = first_char(t->at(r, ins));
    // As for PDB cards: a coordinate that is missing or cannot be read is
    // listed, an occupancy or B-factor only when it holds text that cannot
    // be read.
    int fields = 0;
    float* const coords[3] = {&atom.x, &atom.y, &atom.z};
    for (int k = 0; k < 3; ++k)
      if (!read_float_value(t->at(r, xyz[k]), *coords[k])) fields |= 1 << k;
    if (!read_float_value(t->at(r, occupancy), atom.occupancy) && !t->at(r, occupancy).null() &&
        occupancy >= 0)
      fields |= PDB_UNREAD_OCCUPANCY;
    if (!read_float_value(t->at(r, b_factor), atom.b_factor) && !t->at(r, b_factor).null() &&
        b_factor >= 0)
      fields |= PDB_UNREAD_BFACTOR;
    chain.count_residue(atom);
    if (fields != 0 && unread != nullptr) {
      // The serial's line, else the name's; a loop with neither still has
      // its first column in the text (a missing one's value is not).
      const CifValue where = t->at(r, serial >= 0 ? serial : std::max(name.index, 0));
      unread->push_back(pdb_unread{static_cast<int>(chains.size() - 1),
                                   static_cast<int>(chain.atoms.size()),
                                   where.text.empty() ? 0 : lines.line_of(where.text), fields});
    }
    chain.atoms.push_back(atom);
  }
  return chains;
}

// The first and last residue of a helix, strand or bond partner.
struct ResidueColumns {
  Column chain, name, number;
  int ins = -1;
  static ResidueColumns of(const CifTable& t, const std::string& prefix,
                           const std::string& ins_item) {
    ResidueColumns c;
    c.chain = Column::of(t, prefix + "_auth_asym_id", prefix + "_label_asym_id");
    c.name = Column::of(t, prefix + "_auth_comp_id", prefix + "_label_comp_id");
    c.number = Column::of(t, prefix + "_auth_seq_id", prefix + "_label_seq_id");
    c.ins = t.column(ins_item);
    return c;
  }
  void read(const CifTable& t, std::size_t r, char& chain_id, char& code, int& num,
            char& ins_code) const {
    chain_id = first_char(t.at(r, chain.index));
    code = residue_code(t.at(r, name.index));
    read_int_value(t.at(r, number.index), num);
    ins_code = first_char(t.at(r, ins));
  }
};

void read_helices(const CifBlock& block, Annotations& notes) {
  const CifTable* t = table(block, "struct_conf");
  if (t == nullptr) return;
  const int type = t->column("conf_type_id");
  const Column id = Column::of(*t, "pdbx_pdb_helix_id", "id");
  const int helix_class = t->column("pdbx_pdb_helix_class");
  const ResidueColumns beg = ResidueColumns::of(*t, "beg", "pdbx_beg_pdb_ins_code");
  const ResidueColumns end = ResidueColumns::of(*t, "end", "pdbx_end_pdb_ins_code");
  int helices = 0, turns = 0;
  for (std::size_t r = 0; r < t->rows(); ++r) {
    const std::string_view kind = t->at(r, type).text;
    pdb_secstr s{};
    if (kind.substr(0, 4) == "HELX") {
      s.type = 0;
      s.serial = ++helices;
    } else if (kind.substr(0, 4) == "TURN") {
      s.type = 2;
      s.serial = ++turns;
    } else {
      continue;
    }
    copy_text(t->at(r, id.index), s.id);
    char end_chain = ' ';
    beg.read(*t, r, s.chain_id, s.init_code, s.init_num, s.init_ins);
    end.read(*t, r, end_chain, s.end_code, s.end_num, s.end_ins);
    if (s.type == 0) read_int_value(t->at(r, helix_class), s.sense);
    notes.secstr.push_back(s);
  }
}

// The hydrogen bond that registers a strand (range 2) against the strand
// before it (range 1), as the SHEET record's last fields hold it.
void read_registration(const CifBlock& block, std::string_view sheet_id, std::string_view strand_id,
                       pdb_secstr& s) {
  const CifTable* t = table(block, "pdbx_struct_sheet_hbond");
  if (t == nullptr) return;
  const int sheet = t->column("sheet_id");
  const int second = t->column("range_id_2");
  const ResidueColumns cur = ResidueColumns::of(*t, "range_2", "range_2_pdb_ins_code");
  const ResidueColumns prev = ResidueColumns::of(*t, "range_1", "range_1_pdb_ins_code");
  const Column cur_atom = Column::of(*t, "range_2_auth_atom_id", "range_2_label_atom_id");
  const Column prev_atom = Column::of(*t, "range_1_auth_atom_id", "range_1_label_atom_id");
  for (std::size_t r = 0; r < t->rows(); ++r) {
    if (t->at(r, sheet).text != sheet_id || t->at(r, second).text != strand_id) continue;
    char chain = ' ';
    cur.read(*t, r, chain, s.cur_code, s.cur_num, s.cur_ins);
    prev.read(*t, r, s.prev_chain, s.prev_code, s.prev_num, s.prev_ins);
    copy_text(t->at(r, cur_atom.index), s.cur_atom);
    copy_text(t->at(r, prev_atom.index), s.prev_atom);
    return;
  }
}

void read_strands(const CifBlock& block, Annotations& notes) {
  const CifTable* t = table(block, "struct_sheet_range");
  if (t == nullptr) return;
  const int sheet = t->column("sheet_id");
  const int id = t->column("id");
  const ResidueColumns beg = ResidueColumns::of(*t, "beg", "pdbx_beg_pdb_ins_code");
  const ResidueColumns end = ResidueColumns::of(*t, "end", "pdbx_end_pdb_ins_code");
  const CifTable* sheets = table(block, "struct_sheet");
  const CifTable* order = table(block, "struct_sheet_order");
  for (std::size_t r = 0; r < t->rows(); ++r) {
    pdb_secstr s{};
    s.type = 1;
    const std::string_view sheet_id = t->at(r, sheet).text;
    const std::string_view strand_id = t->at(r, id).text;
    read_int_value(t->at(r, id), s.serial);
    copy_text(t->at(r, sheet), s.id);
    char end_chain = ' ';
    beg.read(*t, r, s.chain_id, s.init_code, s.init_num, s.init_ins);
    end.read(*t, r, end_chain, s.end_code, s.end_num, s.end_ins);
    if (sheets != nullptr) {
      const int sid = sheets->column("id"), count = sheets->column("number_strands");
      for (std::size_t k = 0; k < sheets->rows(); ++k)
        if (sheets->at(k, sid).text == sheet_id) read_int_value(sheets->at(k, count), s.nstrands);
    }
    // The sense of a strand is its relation to the strand before it.
    if (order != nullptr) {
      const int oid = order->column("sheet_id"), second = order->column("range_id_2"),
                sense = order->column("sense");
      for (std::size_t k = 0; k < order->rows(); ++k) {
        if (order->at(k, oid).text != sheet_id || order->at(k, second).text != strand_id) continue;
        const std::string_view v = order->at(k, sense).text;
        s.sense = v == "parallel" ? 1 : (v == "anti-parallel" ? -1 : 0);
      }
    }
    if (s.sense != 0) read_registration(block, sheet_id, strand_id, s);
    notes.secstr.push_back(s);
  }
}

void read_disulphides(const CifBlock& block, Annotations& notes) {
  const CifTable* t = table(block, "struct_conn");
  if (t == nullptr) return;
  const int type = t->column("conn_type_id");
  const ResidueColumns one = ResidueColumns::of(*t, "ptnr1", "pdbx_ptnr1_pdb_ins_code");
  const ResidueColumns two = ResidueColumns::of(*t, "ptnr2", "pdbx_ptnr2_pdb_ins_code");
  int serial = 0;
  for (std::size_t r = 0; r < t->rows(); ++r) {
    if (t->at(r, type).text != "disulf") continue;
    pdb_ssbond b{};
    b.serial = ++serial;
    char code = 'X';
    one.read(*t, r, b.chain1, code, b.res_num1, b.ins1);
    two.read(*t, r, b.chain2, code, b.res_num2, b.ins2);
    notes.ssbonds.push_back(b);
  }
}

}  // namespace

bool is_mmcif(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++pos;
    } else if (c == '#') {
      const std::size_t nl = text.find('\n', pos);
      if (nl == std::string_view::npos) return false;
      pos = nl + 1;
    } else {
      return text.size() - pos >= 5 && (text[pos] | 0x20) == 'd' && (text[pos + 1] | 0x20) == 'a' &&
             (text[pos + 2] | 0x20) == 't' && (text[pos + 3] | 0x20) == 'a' && text[pos + 4] == '_';
    }
  }
  return false;
}

void read_mmcif(std::string_view text, pdb_entry& entry, const ReadOptions& options,
                std::vector<pdb_unread>* unread) {
  const CifBlock block = parse_cif_block(text);
  read_header(block, entry);
  Annotations notes;
  read_helices(block, notes);
  read_strands(block, notes);
  // Ordered as the PDB reader orders HELIX, SHEET and TURN records.
  sort_secstr(notes.secstr);
  read_disulphides(block, notes);
  std::vector<OpenChain> chains = read_atoms(block, options, text, unread);
  complete_entry(entry, chains, notes, {});
}

}  // namespace protkit::structfile
