// mmCIF (PDBx) files into the same records as PDB files.
//
// Author numbering and names come first (auth_seq_id, auth_comp_id,
// auth_atom_id, auth_asym_id), as PDB files carry them; files that leave
// an author item out (gemmi writes auth_* only where it differs from
// label_*) fall back to the label_* item.  Rows of group ATOM are read and
// HETATM rows passed over, as PDB HETATM records are; without group_PDB
// the entity type decides (the standard residues of a polymer are ATOM).  Chains split where
// the author chain name or the model number changes, the rows being taken
// model by model.  Residue numbers fall back row by row (ResidueNumbers
// below); a number that cannot be read is an error rather than a residue 0,
// since a made-up number could merge two residues or split one.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fields.h"
#include "heap.h"
#include "mmcif_tokens.h"
#include "reader.h"

namespace protkit::structfile {
namespace {

// A CIF number is the whole value in CIF's numeric syntax: a sign, digits
// with at most one decimal point, an exponent, and for reals a standard
// uncertainty in parentheses ("1.234(5)", which is not read); "24,902",
// "0x10", "1d3", "1_000" and "1.0.0" are none, however they begin.
// std::from_chars reads that syntax (and "nan" and "inf", which are no
// finite value), so a value is a number when it reads to its last
// character.  The value is the float nearest to the text, as the PDB field
// readers give it; one too small for a float ("1e-50") is 0 or the nearest
// subnormal, one too large, or no number, leaves `out` unchanged.  The PDB
// readers' inline parsers stay in their own hot loop.

// The text from_chars is to read: without a leading '+', which it does not
// take, and without the uncertainty; empty for a value that cannot be a
// number.
std::string_view number_text(const CifValue& v, bool real) {
  if (v.null()) return {};
  std::string_view t = v.text;
  if (real && !t.empty() && t.back() == ')') {
    const std::size_t open = t.rfind('(');
    if (open == std::string_view::npos || open + 2 >= t.size()) return {};
    for (std::size_t i = open + 1; i + 1 < t.size(); ++i)
      if (!is_digit(t[i])) return {};
    t = t.substr(0, open);
  }
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    if (!t.empty() && t[0] == '-') return {};
  }
  return t;
}

bool read_int_value(const CifValue& v, int& out) {
  const std::string_view t = number_text(v, false);
  int value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (error != std::errc() || t.empty() || end != t.data() + t.size()) return false;
  out = value;
  return true;
}

// A number out of a float's range that is too small for one, not too
// large: its exponent is negative, or it has none and begins "0.".
bool tiny(std::string_view t) {
  const std::size_t e = t.find_first_of("eE");
  if (e != std::string_view::npos) return e + 1 < t.size() && t[e + 1] == '-';
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  return t.substr(0, 2) == "0." || (!t.empty() && t[0] == '.');
}

bool read_float_value(const CifValue& v, float& out) {
  const std::string_view t = number_text(v, true);
  if (t.empty()) return false;
  const char* const last = t.data() + t.size();
  float value = 0;
  const auto [end, error] = std::from_chars(t.data(), last, value, std::chars_format::general);
  if (end != last) return false;
  if (error == std::errc()) {
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
  }
  if (error != std::errc::result_out_of_range || !tiny(t)) return false;
  double small = 0;
  const auto [end2, error2] = std::from_chars(t.data(), last, small, std::chars_format::general);
  const bool negative = t[0] == '-';
  out = error2 == std::errc() && end2 == last ? static_cast<float>(small)
                                              : (negative ? -0.0f : 0.0f);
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

// The line of `text` on which a value stands, counting from 1.  Asked for
// values in text order, the count goes on from the value asked for last:
// the text is counted through once, not once for every value.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}

  int line_of(std::string_view value) { return line_at(value.data() - text_.data()); }

  int line_at(std::ptrdiff_t at) {
    const std::size_t offset =
        std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(at, 0)), text_.size());
    if (offset < counted_to_) {
      counted_to_ = 0;
      lines_ = 0;
    }
    lines_ += std::count(text_.data() + counted_to_, text_.data() + offset, '\n');
    counted_to_ = offset;
    return static_cast<int>(std::min<std::ptrdiff_t>(1 + lines_, std::numeric_limits<int>::max()));
  }

 private:
  std::string_view text_;
  std::size_t counted_to_ = 0;  // the line ends before this byte are in lines_
  std::ptrdiff_t lines_ = 0;
};

// The rows of the loop model by model, in the order each model first
// appears, keeping their order within a model: files whose rows interleave
// the models (model 1 chain A, model 2 chain A, model 1 chain B, ...) read
// as the models they hold.  Empty when the rows are so ordered already, as
// nearly every file's are.
std::vector<std::size_t> rows_by_model(const CifTable& t, int model) {
  if (model < 0 || t.rows() == 0) return {};
  std::unordered_map<std::string_view, std::size_t> rank;
  std::vector<std::string_view> order;
  std::string_view open = t.at(0, model).text;
  rank.emplace(open, 0);
  bool interleaved = false;
  for (std::size_t r = 1; r < t.rows(); ++r) {
    const std::string_view m = t.at(r, model).text;
    if (m == open) continue;
    open = m;
    if (!rank.emplace(m, rank.size()).second) interleaved = true;
  }
  if (!interleaved) return {};
  std::vector<std::size_t> rows(t.rows());
  std::vector<std::size_t> start(rank.size() + 1, 0);
  for (std::size_t r = 0; r < t.rows(); ++r) ++start[rank[t.at(r, model).text] + 1];
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  for (std::size_t r = 0; r < t.rows(); ++r) rows[start[rank[t.at(r, model).text]]++] = r;
  return rows;
}

// The items that say where an atom belongs.
struct AtomColumns {
  int group, entity, name, residue, chain_name, model, ins, alt;
  int auth_number, label_number;
  bool by_entity;
  std::vector<std::string_view> polymers;
};

// Residue numbers: auth_seq_id, else (where it is missing, '?' or '.')
// label_seq_id.  A value that is there but is no whole number within an
// int's range is an error naming its line, not a residue 0.  A row with
// neither number is numbered as gemmi does: the residues of a non-polymer
// (waters, ligands) one after the other in file order, going on from the
// number before them in their chain, a residue ending where the residue
// name, the insertion code or the label chain changes or an atom name comes
// again.  A polymer without numbers is refused: its numbering would be
// made up.
class ResidueNumbers {
 public:
  ResidueNumbers(const CifTable& t, const AtomColumns& c, const std::vector<std::size_t>& order,
                 std::string_view text)
      : t_(t), c_(c), order_(order), text_(text) {}

  int of(std::size_t row) {
    int number = 0;
    if (given(row, c_.auth_number, "auth_seq_id", number) ||
        given(row, c_.label_number, "label_seq_id", number))
      return number;
    if (fallback_.empty()) number_in_file_order();
    return fallback_[row];
  }

 private:
  // True with `out` set when the row holds a number in `column`; false
  // when it holds none.
  bool given(std::size_t row, int column, const char* item, int& out) const {
    const CifValue v = t_.at(row, column);
    if (v.null()) return false;
    if (read_int_value(v, out)) return true;
    const long line = LineCounter(text_).line_of(v.text);
    throw MmcifError{"mmCIF line " + std::to_string(line) + ": " + item + " '" +
                         std::string(v.text.substr(0, 40)) + "' cannot be read as a residue number",
                     static_cast<int>(line)};
  }

  bool polymer(std::size_t row) const {
    if (c_.group >= 0) return t_.at(row, c_.group).text == "ATOM";
    if (c_.by_entity) {
      const std::string_view e = t_.at(row, c_.entity).text;
      return std::find(c_.polymers.begin(), c_.polymers.end(), e) != c_.polymers.end();
    }
    return true;
  }

  void number_in_file_order() {
    fallback_.assign(t_.rows(), 0);
    const int label_asym = t_.column("label_asym_id");
    std::string_view chain, model, label_chain, residue, ins;
    int last = 0;           // the number of the chain's residue before
    bool numbered = true;   // the row before had a number
    std::unordered_set<std::string> names;  // "NAME ALT" of the atoms of the open residue
    std::string key;
    for (std::size_t k = 0; k < t_.rows(); ++k) {
      const std::size_t r = order_.empty() ? k : order_[k];
      const std::string_view this_chain = t_.at(r, c_.chain_name).text;
      const std::string_view this_model = t_.at(r, c_.model).text;
      if (k == 0 || this_chain != chain || this_model != model) {
        chain = this_chain;
        model = this_model;
        last = 0;
        numbered = true;
      }
      int number = 0;
      if (given(r, c_.auth_number, "auth_seq_id", number) ||
          given(r, c_.label_number, "label_seq_id", number)) {
        last = number;
        numbered = true;
        continue;
      }
      const CifValue name = t_.at(r, c_.residue);
      if (polymer(r)) {
        const long line = LineCounter(text_).line_of(t_.at(r, 0).text);
        throw MmcifError{"mmCIF line " + std::to_string(line) + ": polymer residue " +
                             std::string(name.text.substr(0, 40)) +
                             " has neither auth_seq_id nor label_seq_id",
                         static_cast<int>(line)};
      }
      const std::string_view this_label = t_.at(r, label_asym).text;
      const std::string_view this_ins = t_.at(r, c_.ins).text;
      key.assign(t_.at(r, c_.name).text).append(1, ' ').append(t_.at(r, c_.alt).text);
      const bool repeated = names.count(key) != 0;
      if (numbered || repeated || name.text != residue || this_ins != ins ||
          this_label != label_chain) {
        if (last < std::numeric_limits<int>::max()) ++last;
        names.clear();
        residue = name.text;
        ins = this_ins;
        label_chain = this_label;
      }
      numbered = false;
      names.insert(key);
      fallback_[r] = last;
    }
  }

  const CifTable& t_;
  const AtomColumns& c_;
  const std::vector<std::size_t>& order_;
  std::string_view text_;
  std::vector<int> fallback_;  // by row; filled when first needed
};

std::vector<OpenChain> read_atoms(const CifBlock& block, const ReadOptions& options,
                                  std::string_view text, std::vector<pdb_unread>* unread) {
  const int atom_mode = options.atom_mode;
  const int aa_only = options.aa_only;
  std::vector<OpenChain> chains;
  const CifTable* t = table(block, "atom_site");
  if (t == nullptr) return chains;
  AtomColumns c;
  c.group = t->column("group_pdb");
  c.entity = t->column("label_entity_id");
  c.polymers = polymer_entities(block);
  c.by_entity = c.group < 0 && c.entity >= 0 && table(block, "entity") != nullptr;
  const int serial = t->column("id");
  c.name = Column::of(*t, "auth_atom_id", "label_atom_id").index;
  c.alt = t->column("label_alt_id");
  c.residue = Column::of(*t, "auth_comp_id", "label_comp_id").index;
  c.chain_name = Column::of(*t, "auth_asym_id", "label_asym_id").index;
  c.auth_number = t->column("auth_seq_id");
  c.label_number = t->column("label_seq_id");
  c.ins = t->column("pdbx_pdb_ins_code");
  const int xyz[3] = {t->column("cartn_x"), t->column("cartn_y"), t->column("cartn_z")};
  const int occupancy = t->column("occupancy");
  const int b_factor = t->column("b_iso_or_equiv");
  c.model = t->column("pdbx_pdb_model_num");
  const int type_symbol = t->column("type_symbol");
  const int charge = t->column("pdbx_formal_charge");
  const int group = c.group, entity = c.entity, model = c.model;
  const std::vector<std::size_t> order = rows_by_model(*t, model);
  ResidueNumbers numbers(*t, c, order, text);

  // Unread atoms get their lines once all rows are read: the rows of
  // interleaved models come out of text order.
  std::vector<std::pair<std::size_t, std::size_t>> unread_at;  // text offset, index in unread
  const std::size_t unread_before = unread != nullptr ? unread->size() : 0;
  std::string_view open_name;
  std::string_view open_model;
  int model_number = 0;  // as for MODEL records: a number not above the last counts one on
  for (std::size_t k = 0; k < t->rows(); ++k) {
    const std::size_t r = order.empty() ? k : order[k];
    bool hetatm = false;
    if (group >= 0) {
      const std::string_view g = t->at(r, group).text;
      hetatm = g == "HETATM";
      if (g != "ATOM" && !(hetatm && options.hetatm)) continue;
    } else if (c.by_entity) {
      const std::string_view e = t->at(r, entity).text;
      hetatm = std::find(c.polymers.begin(), c.polymers.end(), e) == c.polymers.end() ||
               !standard_residue(t->at(r, c.residue).text);
      if (hetatm && !options.hetatm) continue;
    }
    pdb_atom atom{};
    atom.hetatm = hetatm ? 1 : 0;
    copy_text(t->at(r, c.name), atom.name);
    copy_text(t->at(r, c.residue), atom.res_name);
    read_element(t->at(r, type_symbol), atom.element);
    // Waters and hydrogens left out make no chain of their own.
    if (passed_over(atom, options)) continue;
    const CifValue chain_value = t->at(r, c.chain_name);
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
    atom.alt_loc = first_char(t->at(r, c.alt));
    const bool ca = std::strcmp(atom.name, "CA") == 0;
    if (atom_mode > 0 && !ca) continue;
    // Other letters than 'A' wait for keep_first_conformers, as for PDB files.
    if (atom.alt_loc != ' ' && atom.alt_loc != 'A' && (atom_mode == 0 || atom_mode == 1))
      chain.other_conformers = true;
    read_int_value(t->at(r, charge), atom.charge);
    atom.res_code = residue_code(t->at(r, c.residue));
    if (atom.res_code != 'X') {
      chain.coded = true;
    } else if (aa_only != 0) {
      continue;
    }
    if (!ca) chain.all_ca = false;
    atom.res_num = numbers.of(r);
    atom.ins_code = first_char(t->at(r, c.ins));
    // As for PDB cards: a coordinate that is missing or cannot be read is
    // listed, an occupancy or B-factor only when it holds text that cannot
    // be read.
    int fields = 0;
    float* const coords[3] = {&atom.x, &atom.y, &atom.z};
    for (int d = 0; d < 3; ++d)
      if (!read_float_value(t->at(r, xyz[d]), *coords[d])) fields |= 1 << d;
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
      const CifValue where = t->at(r, serial >= 0 ? serial : std::max(c.name, 0));
      if (!where.text.empty())
        unread_at.emplace_back(static_cast<std::size_t>(where.text.data() - text.data()),
                               unread->size());
      unread->push_back(pdb_unread{static_cast<int>(chains.size() - 1),
                                   static_cast<int>(chain.atoms.size()), 0, fields});
    }
    chain.atoms.push_back(atom);
  }
  if (unread != nullptr) {
    std::sort(unread_at.begin(), unread_at.end());
    LineCounter lines(text);
    for (const auto& [offset, index] : unread_at)
      (*unread)[index].line = lines.line_at(static_cast<std::ptrdiff_t>(offset));
    // Listed in file order, as for PDB files.
    if (!order.empty())
      std::stable_sort(unread->begin() + static_cast<std::ptrdiff_t>(unread_before), unread->end(),
                       [](const pdb_unread& a, const pdb_unread& b) { return a.line < b.line; });
  }
  keep_first_conformers(chains, unread);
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
      const auto word = [&](std::string_view w) {
        if (text.size() - pos < w.size()) return false;
        for (std::size_t i = 0; i < w.size(); ++i)
          if ((text[pos + i] | (w[i] == '_' ? 0 : 0x20)) != w[i]) return false;
        return true;
      };
      // A STAR global_ block may stand before the data block.
      return word("data_") ||
             (word("global_") && (text.size() - pos == 7 || is_blank(text[pos + 7])));
    }
  }
  return false;
}

std::string read_mmcif(std::string_view text, pdb_entry& entry, const ReadOptions& options,
                       std::vector<pdb_unread>* unread) {
  FurtherBlocks further;
  const CifBlock block = parse_cif_block(text, &further);
  read_header(block, entry);
  Annotations notes;
  read_helices(block, notes);
  read_strands(block, notes);
  // Ordered as the PDB reader orders HELIX, SHEET and TURN records.
  sort_secstr(notes.secstr);
  read_disulphides(block, notes);
  std::vector<OpenChain> chains = read_atoms(block, options, text, unread);
  complete_entry(entry, chains, notes, {});
  if (further.count == 0) return {};
  const std::string first =
      further.first_name.substr(0, 40) + " (line " + std::to_string(further.first_line) + ")";
  return "only the first data block was read; " +
         (further.count == 1 ? first + " was left out"
                             : std::to_string(further.count) + " more, from " + first +
                                   " on, were left out");
}

}  // namespace protkit::structfile
