// The coordinate section: chains from ATOM records, hydrogen-bond pairs from
// CONECT records, and filing the annotations under the chains.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "fields.h"
#include "heap.h"
#include "hybrid36.h"
#include "layout_fields.h"
#include "parallel_parts.h"
#include "reader.h"

namespace protkit::structfile {
namespace {

// The next record `name` from `start` on, found without moving the cursor:
// the search reads into a line of its own and puts the cursor back, so the
// ATOM record being read stays as it is.  `behind` is where the record ends.
bool look_ahead(Scanner& scanner, std::size_t start, const char* name, RecordLine& line,
                std::size_t& behind) {
  const std::size_t back = scanner.cursor();
  scanner.set_cursor(start);
  const bool found = scanner.get_record(line, name);
  if (found) behind = scanner.cursor();
  scanner.set_cursor(back);
  return found;
}

// The position behind the next boundary record (TER or ENDMDL) that has not
// been passed yet.
class Boundary {
 public:
  Boundary(Scanner& scanner, const char* name, bool active) : scanner_(scanner), name_(name) {
    if (active) find_from(scanner.cursor());
  }

  // True when the cursor has moved beyond the pending boundary, which then
  // moves on past every boundary record behind the cursor: several TER
  // records in a row end one chain, not a chain and then a one-atom chain.
  bool crossed() {
    if (!pending_ || scanner_.cursor() <= position_) return false;
    while (pending_ && position_ < scanner_.cursor()) find_from(position_);
    return true;
  }

 private:
  void find_from(std::size_t start) {
    RecordLine line;
    pending_ = look_ahead(scanner_, start, name_, line, position_);
  }

  Scanner& scanner_;
  const char* name_;
  bool pending_ = false;
  std::size_t position_ = 0;
};

// The number of the model that the ATOM records read now belong to: the
// number on the last MODEL record passed.  A MODEL record without a number,
// or with one not above the model before it, counts one on, so that no two
// models share a number.
class ModelNumbers {
 public:
  // `first`: the first MODEL record, when the file has one.
  ModelNumbers(Scanner& scanner, const RecordLine* first) : scanner_(scanner) {
    if (first == nullptr) return;
    const char* p = first->at(6);
    read_int(p, current_);
    find_from(scanner.cursor());
  }

  int current() const { return current_; }

  // True when the cursor has moved beyond one or more MODEL records since
  // the last call; the model number is then that of the last of them.
  bool crossed() {
    if (!pending_ || scanner_.cursor() <= position_) return false;
    while (pending_ && position_ < scanner_.cursor()) {
      const int after = current_ < std::numeric_limits<int>::max() ? current_ + 1 : current_;
      current_ = pending_number_ > current_ ? pending_number_ : after;
      find_from(position_);
    }
    return true;
  }

 private:
  void find_from(std::size_t start) {
    RecordLine line;
    pending_ = look_ahead(scanner_, start, "MODEL", line, position_);
    if (pending_) {
      pending_number_ = std::numeric_limits<int>::min();
      const char* p = line.at(6);
      read_int(p, pending_number_);
    }
  }

  Scanner& scanner_;
  int current_ = 1;
  bool pending_ = false;
  std::size_t position_ = 0;
  int pending_number_ = 0;
};

bool is_ca(const char (&name)[5]) { return std::strcmp(name, "CA") == 0; }

// The columns of the five numbers of an ATOM record in the PDB layout, and
// where the decimal point of a value written there stands.
struct NumberField {
  std::size_t first, last, point;
};
constexpr NumberField kNumberFields[5] = {
    {31, 38, 35}, {39, 46, 43}, {47, 54, 51}, {55, 60, 58}, {61, 66, 64}};

enum class PointAt { nowhere, its_column, elsewhere };

// Where the decimal points of a field stand: none (a blank field, "nan", a
// number without a point), exactly one in the column the layout gives, or
// any other way.
PointAt point_of(const RecordLine& line, const NumberField& f) {
  PointAt at = PointAt::nowhere;
  for (std::size_t c = f.first; c <= f.last; ++c) {
    if (line.column(c) != '.') continue;
    if (c != f.point || at != PointAt::nowhere) return PointAt::elsewhere;
    at = PointAt::its_column;
  }
  return at;
}

bool blank_columns(const RecordLine& line, std::size_t first, std::size_t last) {
  for (std::size_t c = first; c <= last; ++c)
    if (!is_blank(line.column(c))) return false;
  return true;
}

// The coordinates stand in the PDB layout: nothing in columns 28-30, the
// decimal point of every coordinate in its column (35, 43, 51), or no
// point in the field at all (a blank or unreadable value), and at least one
// such point.
bool standard_coordinates(const RecordLine& line) {
  if (!blank_columns(line, 28, 30)) return false;
  bool any = false;
  for (int k = 0; k < 3; ++k) {
    const PointAt at = point_of(line, kNumberFields[k]);
    if (at == PointAt::elsewhere) return false;
    any = any || at == PointAt::its_column;
  }
  return any;
}

// Occupancy and temperature factor stand in their columns: each point, if
// any, in column 58 and 64.  Files that put other numbers there in a free
// layout (charges and radii with four decimals, for one) are read number
// after number instead.
bool standard_tail(const RecordLine& line) {
  return point_of(line, kNumberFields[3]) != PointAt::elsewhere &&
         point_of(line, kNumberFields[4]) != PointAt::elsewhere;
}

enum class FieldValue { blank, read, unreadable };

// A number read within its own columns only; a field that holds anything
// besides one number and blanks is unreadable.
FieldValue read_field(const RecordLine& line, const NumberField& f, float& out) {
  if (blank_columns(line, f.first, f.last)) return FieldValue::blank;
  char text[16] = {};
  std::memcpy(text, line.at(f.first), f.last - f.first + 1);
  const char* p = text;
  float value = 0.0f;
  if (!read_float(p, value) || *skip_blanks(p) != '\0') return FieldValue::unreadable;
  out = value;
  return FieldValue::read;
}

// The usual case, without copying: a number whose decimal point stands in
// the field's point column and that lies within the field with blanks
// around it.  False when the field is anything else (then read_field and
// the layout tests decide).
inline bool read_in_place(const RecordLine& line, const NumberField& f, float& out) {
  if (line.column(f.point) != '.') return false;
  const char* p = line.at(f.first);
  const char* end = line.at(f.last) + 1;
  float value = 0.0f;
  if (!read_float(p, value) || p > end) return false;
  while (p < end && is_blank(*p)) ++p;
  if (p != end) return false;
  out = value;
  return true;
}

// Numbers read one after the other from `p` into values[from..4], each
// skipping blanks and taking a decimal number as far as it reaches; the
// first text that is no number ends the reading.  Returns the fields not
// read: coordinates always, occupancy and temperature factor when text
// stands where they belong.
int read_free(const RecordLine& line, const char* p, float* const* values, std::size_t from) {
  std::size_t k = from;
  for (; k < 5; ++k) {
    const char* start = p;
    if (!read_float(p, *values[k])) break;
    // A value that fills its whole field leaves no blank in front of it, so
    // two numbers run together ("  1.00100.00" is occupancy 1.00 and B
    // 100.00).  A number that began within its field and ran past its end
    // straight into a second decimal point is such a pair: it ends with its
    // field.
    const char* field_end = line.at(kNumberFields[k].last) + 1;
    if (*p == '.' && start < field_end && p > field_end) {
      char field[kRecordColumns + 1] = {};
      std::memcpy(field, start, static_cast<std::size_t>(field_end - start));
      const char* q = field;
      read_float(q, *values[k]);
      p = start + (q - field);
    }
  }
  const bool text_left = *skip_blanks(p) != '\0';
  int unread = 0;
  for (; k < 5; ++k)
    if (k < 3 || text_left) unread |= 1 << k;
  return unread;
}

// The five numbers of an ATOM record line.  In the PDB layout each is read
// within its own columns, so that a blank or unreadable one is 0 and the
// others keep their places; any other layout is read number after number
// from column 28.  Returns the PDB_UNREAD_ bits of the fields that could
// not be read (a blank coordinate among them).
int read_numbers(const RecordLine& line, pdb_atom& atom) {
  float* values[] = {&atom.x, &atom.y, &atom.z, &atom.occupancy, &atom.b_factor};
  int unread = 0;
  // The common case first: every number in its columns with all its
  // decimals.  Such fields pass the layout tests below, and each reads
  // alone as read_field (or read_in_place) reads it, whatever follows it.
  // Where only some are such, the ways below set every value again.
  const bool fixed_coordinates =
      blank_columns(line, 28, 30) && read_fixed_field<8, 4>(line.at(31), atom.x) &&
      read_fixed_field<8, 4>(line.at(39), atom.y) && read_fixed_field<8, 4>(line.at(47), atom.z);
  // Three coordinates each in place make the layout standard; that is the
  // common case, and a field found in place reads the same as read_field.
  const bool in_place = fixed_coordinates || (blank_columns(line, 28, 30) &&
                                              read_in_place(line, kNumberFields[0], atom.x) &&
                                              read_in_place(line, kNumberFields[1], atom.y) &&
                                              read_in_place(line, kNumberFields[2], atom.z));
  if (!in_place) {
    atom.x = atom.y = atom.z = 0.0f;
    if (!standard_coordinates(line)) return read_free(line, line.at(28), values, 0);
    for (std::size_t k = 0; k < 3; ++k)
      if (read_field(line, kNumberFields[k], *values[k]) != FieldValue::read) unread |= 1 << k;
  }
  if (read_fixed_field<6, 3>(line.at(55), atom.occupancy) &&
      read_fixed_field<6, 3>(line.at(61), atom.b_factor))
    return unread;
  if (read_in_place(line, kNumberFields[3], atom.occupancy) &&
      read_in_place(line, kNumberFields[4], atom.b_factor))
    return unread;
  atom.occupancy = atom.b_factor = 0.0f;
  if (!standard_tail(line))
    return unread | read_free(line, line.at(kNumberFields[3].first), values, 3);
  for (std::size_t k = 3; k < 5; ++k)
    if (read_field(line, kNumberFields[k], *values[k]) == FieldValue::unreadable) unread |= 1 << k;
  return unread;
}

// Where an atom's residue code comes from: the name in columns 18-20 (the
// code that later lines with a NUL byte in column 18 take over), a name
// found further on behind a blank column 18 (taken over by none), or the
// code of the line before.
enum class CodeFrom : unsigned char { columns, alone, before };

// The residue code by the columns 18-20 of the last line: atoms of one
// residue follow one another, so most lines need no table search.
struct ResidueMemo {
  char columns[3] = {0, 0, 0};
  char code = 'X';

  // The code of the line's residue name and how it was found.  A NUL byte
  // in column 18 reads no name: such a line takes the code of the residue
  // before, which only the lines in file order know (CodeFrom::before).
  char code_at(const RecordLine& line, CodeFrom& from) {
    const char* p = line.at(18);
    // A blank column 18 (a tab or form feed is one too) lets the name reach
    // further or leaves it missing; that case is rare.  The columns are no
    // key then, as they do not hold the name that is read.
    if (is_blank(*p)) {
      from = CodeFrom::alone;
      // A line with no residue name at all has no one-letter code either.
      char c = 'X';
      read_residue_code(p, c);
      return c;
    }
    if (*p == '\0') {
      from = CodeFrom::before;
      return 'X';
    }
    from = CodeFrom::columns;
    if (std::memcmp(p, columns, 3) != 0) {
      std::memcpy(columns, p, 3);
      code = code_of(p);
    }
    return code;
  }

 private:
  // The code of the name that starts at p, which reads from these three
  // columns alone; a protein has some twenty names, so the codes found
  // are kept by their columns rather than looked up in the table again.
  char code_of(const char* p) {
    std::uint32_t key = 0;
    std::memcpy(&key, p, 3);
    key |= 1u << 24;  // tells a used entry from an empty one
    Known& known = known_[(key * 0x9E3779B1u) >> (32 - kKnownBits)];
    if (known.key != key) {
      known.key = key;
      read_residue_code(p, known.code);
    }
    return known.code;
  }

  static constexpr int kKnownBits = 6;
  struct Known {
    std::uint32_t key = 0;
    char code = 'X';
  };
  Known known_[1 << kKnownBits];
};

// The residue name in columns 18-21 without blanks: three characters as
// the layout has it, four where molecular-dynamics programs use column 21
// ("TIP3").
void read_residue_name(const RecordLine& line, char (&out)[8]) {
  // Nearly every line has a name that fills columns 18-20 or 18-21, and
  // then the columns are the name as they stand.
  if (!is_blank(line.column(18))) {
    const std::size_t n = !is_blank(line.column(21)) ? 4 : !is_blank(line.column(20)) ? 3 : 0;
    if (n != 0) {
      std::memcpy(out, line.at(18), 4);
      out[n] = '\0';
      return;
    }
  }
  std::size_t first = 18, last = 21;
  while (first <= last && is_blank(line.column(first))) ++first;
  while (last >= first && is_blank(line.column(last))) --last;
  std::size_t n = 0;
  for (std::size_t c = first; c <= last; ++c) out[n++] = line.column(c);
  out[n] = '\0';
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// True when one of the eight bytes at p is a NUL byte.
bool nul_in_eight(const char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, 8);
  return ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) != 0;
}

// Columns 77-80 of the line as the file holds it, blanks where the line
// ends before them or a NUL byte in columns 73-80 ends its text.
void columns_77_to_80(std::string_view piece, char (&out)[4]) {
  std::size_t n = piece.size();
  while (n > 0 && (piece[n - 1] == '\n' || piece[n - 1] == '\r')) --n;
  // A full line without NUL bytes, as nearly all are: no column to test.
  if (n == 80 && !nul_in_eight(piece.data() + kRecordColumns)) {
    std::memcpy(out, piece.data() + 76, 4);
    return;
  }
  for (std::size_t c = kRecordColumns; c < n; ++c)
    if (piece[c] == '\0') n = c;
  for (std::size_t c = 77; c <= 80; ++c) out[c - 77] = c <= n ? piece[c - 1] : ' ';
}

// Element (columns 77-78) and charge (79-80) from the line as the file holds
// it.  Only letters make an element and only a digit with its sign a
// charge, so the line stamp of older files (digits in 77-80) reads as none.
void read_element_charge(const RecordLine& line, std::string_view piece, pdb_atom& atom) {
  // No column 77 (most older files), or a NUL byte that ended the line's
  // text before it.
  if (piece.size() < 77 || line.cut_at_nul) return;
  char columns[4];
  columns_77_to_80(piece, columns);
  const char e1 = columns[0], e2 = columns[1];
  // Most elements are one capital behind a blank (" C", " N") or two capitals.
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (capital(e2) && (e1 == ' ' || capital(e1))) {
    const std::size_t n = e1 == ' ' ? 0 : 1;
    atom.element[0] = e1;
    atom.element[n] = e2;
    atom.element[n + 1] = '\0';
  } else {
    const bool letters_or_blanks =
        (is_letter(e1) || is_blank(e1)) && (is_letter(e2) || is_blank(e2));
    if (letters_or_blanks && !(is_blank(e1) && is_blank(e2))) {
      std::size_t n = 0;
      if (is_letter(e1)) atom.element[n++] = static_cast<char>(e1 >= 'a' ? e1 - 'a' + 'A' : e1);
      if (is_letter(e2)) atom.element[n++] = static_cast<char>(e2 >= 'a' ? e2 - 'a' + 'A' : e2);
      atom.element[n] = '\0';
    }
  }
  const char c1 = columns[2], c2 = columns[3];
  // Most lines have no charge: two blanks.
  if (c1 == ' ' && c2 == ' ') return;
  if (is_digit(c1) && (c2 == '+' || c2 == '-'))
    atom.charge = (c2 == '-' ? -1 : 1) * (c1 - '0');
  else if (is_digit(c2) && (c1 == '+' || c1 == '-'))
    atom.charge = (c1 == '-' ? -1 : 1) * (c2 - '0');
}

// The segment identifier of columns 73-76 without blanks, or "" when there
// is none.  Older files stamp columns 73-80 with the entry's code and a
// line number, as put_pdb's cards do: a line number in 77-80 marks 73-76 as
// part of the stamp, not a segment.
void read_segment(std::string_view piece, char (&out)[5]) {
  out[0] = '\0';
  std::size_t n = piece.size();
  while (n > 0 && (piece[n - 1] == '\n' || piece[n - 1] == '\r')) --n;
  if (n < 73) return;
  // A NUL byte ends the line's text; one before column 77 leaves no segment.
  // (A library search: this runs for every atom line.)
  if (const void* nul = std::memchr(piece.data(), '\0', n)) {
    const auto c = static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data());
    if (c < 76) return;
    n = c;
  }
  bool digit = false, number = true;
  for (std::size_t c = 77; c <= 80 && c <= n; ++c) {
    if (is_digit(piece[c - 1]))
      digit = true;
    else if (!is_blank(piece[c - 1]))
      number = false;
  }
  if (digit && number) return;
  std::size_t k = 0;
  for (std::size_t c = 73; c <= 76 && c <= n; ++c) {
    const char b = piece[c - 1];
    if (is_blank(b)) continue;
    // Only printable characters name a segment.
    if (static_cast<unsigned char>(b) < 0x21 || static_cast<unsigned char>(b) > 0x7e) continue;
    out[k++] = b;
  }
  out[k] = '\0';
}

// Kept out of line: the number readers of read_atom, called for every
// atom, stay inlined only while read_atom is small.
[[gnu::noinline]] void read_name_and_element(const RecordLine& line, std::string_view piece,
                                             pdb_atom& atom) {
  read_residue_name(line, atom.res_name);
  read_element_charge(line, piece, atom);
}

// A water or hydrogen that the options leave out, judged before its chain
// is opened; out of line for the same reason.
[[gnu::noinline]] bool left_out(const RecordLine& line, std::string_view piece, bool hetatm,
                                const ReadOptions& options) {
  pdb_atom probe{};
  probe.hetatm = hetatm ? 1 : 0;
  read_atom_name(line.at(13), probe.name);
  read_name_and_element(line, piece, probe);
  return passed_over(probe, options);
}

// What the filing into chains needs of an atom record line, apart from
// the atom itself: small, as the filing reads it for every line in turn.
struct AtomNote {
  int res_num;
  int unread;  // PDB_UNREAD_ bits of the fields that could not be read
  char segment[5];
  char chain_column;  // column 22
  char res_code;      // settled by the filing where the line takes it over
  char ins_code;
  unsigned char flags;  // the bits below
};
constexpr unsigned char kLeftOut = 1;         // a water or hydrogen left out: no chain
constexpr unsigned char kSelected = 2;        // not passed over by atom_mode
constexpr unsigned char kOtherConformer = 4;  // an alternate location not blank or 'A'
constexpr unsigned char kNamedCa = 8;
constexpr unsigned char kCodeBefore = 16;   // the code of the line before (NUL in column 18)
constexpr unsigned char kCodeColumns = 32;  // a code that such later lines take over

// Reads what an atom record line holds, as far as the line alone tells:
// the atom (all but a residue code taken over) and its note.  aa_only
// waits for the code too.
void read_atom(const RecordLine& line, std::string_view piece, bool hetatm,
               const ReadOptions& options, ResidueMemo& memo, pdb_atom& atom, AtomNote& note) {
  std::memset(&atom, 0, sizeof atom);  // padding included, as the tree always had it
  std::memset(&note, 0, sizeof note);
  // Waters and hydrogens left out make no chain of their own, as a chain
  // of nothing but left-out atoms would be.
  if (((options.hetatm && !options.water) || !options.hydrogens) &&
      left_out(line, piece, hetatm, options)) {
    note.flags = kLeftOut;
    return;
  }
  read_segment(piece, note.segment);
  note.chain_column = line.column(22);
  const int atom_mode = options.atom_mode;
  // Serials beyond 99999 and residue numbers beyond 9999 come in hybrid-36,
  // which no decimal reading takes.  An ATOM serial may reach back into the
  // blanks behind the record name; HETATM leaves none.
  // The usual layout first (the record is zeroed, as the name reader needs).
  const char* p = line.at(hetatm ? 7 : 5);
  if (!read_layout_serial(line.at(1), hetatm, atom.serial) && !read_int(p, atom.serial))
    hy36_read(line.at(7), 5, atom.serial);
  if (!read_layout_atom_name(line.at(1), atom.name)) read_atom_name(line.at(13), atom.name);
  atom.alt_loc = line.column(17);
  if (atom_mode > 0 && !is_ca(atom.name)) return;
  unsigned char flags = kSelected;
  if (is_ca(atom.name)) flags |= kNamedCa;
  // Other letters than 'A' wait for keep_first_conformers, which keeps
  // them where a residue has no 'A'.
  if (atom.alt_loc != ' ' && atom.alt_loc != 'A' && (atom_mode == 0 || atom_mode == 1))
    flags |= kOtherConformer;
  atom.hetatm = hetatm ? 1 : 0;
  read_name_and_element(line, piece, atom);
  CodeFrom from = CodeFrom::alone;
  atom.res_code = memo.code_at(line, from);
  if (from == CodeFrom::before) flags |= kCodeBefore;
  if (from == CodeFrom::columns) flags |= kCodeColumns;
  p = line.at(23);
  if (!read_layout_residue_number(line.at(1), atom.res_num) && !read_int(p, atom.res_num, 4))
    hy36_read(line.at(23), 4, atom.res_num);
  note.unread = read_numbers(line, atom);
  atom.ins_code = line.column(27);
  std::memcpy(atom.segment, note.segment, sizeof note.segment);
  note.res_num = atom.res_num;
  note.res_code = atom.res_code;
  note.ins_code = atom.ins_code;
  note.flags = flags;
}

// The place of a kept atom: its chain, and its index there.
struct AtomPlace {
  int chain;  // -1: not kept
  int index;
};

// The records read so far made into chains: what each record means once
// the records before it are known.
class ChainFiler {
 public:
  ChainFiler(Scanner& scanner, const ReadOptions& options, std::vector<pdb_unread>* unread)
      : scanner_(scanner), options_(options), unread_(unread) {
    RecordLine line;
    model_mode_ = scanner.get_record(line, "MODEL");
    models_.emplace(scanner, model_mode_ ? &line : nullptr);
    ter_.emplace(scanner, "TER", true);
    endmdl_.emplace(scanner, "ENDMDL", model_mode_);
  }

  // Files the record of `note`, whose line begins at `line_start`; the
  // scanner's cursor stands behind that line.  Returns where the atom goes
  // (chain -1 when it is not kept); its res_code is then the note's.
  AtomPlace file(AtomNote& note, std::size_t line_start) {
    if (note.flags & kLeftOut) return AtomPlace{-1, 0};
    bool starts_chain = chains_.empty() || note.chain_column != chains_.back().id;
    // Blank chains are told apart by their segments, as MDAnalysis and VMD
    // tell them apart.
    if (!starts_chain && is_blank(note.chain_column) && chains_.back().segment != note.segment)
      starts_chain = true;
    if (ter_->crossed()) starts_chain = true;
    if (model_mode_ && endmdl_->crossed()) starts_chain = true;
    // A MODEL record ends a chain even where its model lacks an ENDMDL.
    if (models_->crossed()) starts_chain = true;
    if (starts_chain) {
      // Chains of one file are mostly alike in size (the models of an NMR
      // entry exactly): room for a little more than the chain before spares
      // the copies of growing; what is left over is given back at the end.
      const std::size_t before = chains_.empty() ? 0 : kept_.back();
      chains_.emplace_back();
      kept_.push_back(0);
      OpenChain& open = chains_.back();
      if (reserve_) open.atoms.reserve(before + before / 8);
      open.id = note.chain_column;
      if (!is_blank(note.chain_column))
        open.name.assign(1, note.chain_column);
      else
        open.name = note.segment;
      open.segment = note.segment;
      open.model = models_->current();
    }
    if (!(note.flags & kSelected)) return AtomPlace{-1, 0};
    OpenChain& chain = chains_.back();
    if (note.flags & kOtherConformer) chain.other_conformers = true;
    if (note.flags & kCodeBefore)
      note.res_code = last_code_;
    else if (note.flags & kCodeColumns)
      last_code_ = note.res_code;
    if (note.res_code != 'X') {
      chain.coded = true;
    } else if (options_.aa_only != 0) {
      return AtomPlace{-1, 0};
    }
    if (chain.all_ca && !(note.flags & kNamedCa)) chain.all_ca = false;
    const auto index = static_cast<int>(kept_.back()++);
    const auto chain_index = static_cast<int>(chains_.size() - 1);
    if (note.unread != 0 && unread_ != nullptr) {
      unread_->push_back(
          pdb_unread{chain_index, index,
                     static_cast<int>(std::min<std::size_t>(scanner_.line_number(line_start),
                                                            std::numeric_limits<int>::max())),
                     note.unread});
    }
    chain.count_residue(note.res_num, note.ins_code, note.res_code);
    return AtomPlace{chain_index, index};
  }

  // Chains get room as they grow only where their atoms are added one by
  // one; otherwise all at once when the filing is done.
  void reserve_as_filed(bool reserve) { reserve_ = reserve; }
  std::vector<OpenChain>& chains() { return chains_; }
  // The atoms kept in each chain.
  const std::vector<std::size_t>& kept() const { return kept_; }

 private:
  Scanner& scanner_;
  const ReadOptions& options_;
  std::vector<pdb_unread>* unread_;
  bool model_mode_ = false;
  bool reserve_ = true;
  std::optional<ModelNumbers> models_;
  std::optional<Boundary> ter_;
  std::optional<Boundary> endmdl_;
  std::vector<OpenChain> chains_;
  std::vector<std::size_t> kept_;
  char last_code_ = 'X';  // the code that a NUL byte in column 18 takes over
};

// One record read and filed; a kept atom goes into its chain.
void read_and_file(const RecordLine& line, std::string_view piece, bool hetatm,
                   const ReadOptions& options, ResidueMemo& memo, std::size_t line_start,
                   ChainFiler& filer) {
  pdb_atom atom;
  AtomNote note;
  read_atom(line, piece, hetatm, options, memo, atom, note);
  const AtomPlace place = filer.file(note, line_start);
  if (place.chain < 0) return;
  atom.res_code = note.res_code;
  pdb_atom& slot = filer.chains().back().atoms.next_slot();
  std::memcpy(&slot, &atom, sizeof slot);
  filer.chains().back().atoms.keep_slot();
}

std::vector<OpenChain> read_chains(Scanner& scanner, const ReadOptions& options,
                                   std::vector<pdb_unread>* unread_atoms, PartThreads* threads) {
  ChainFiler filer(scanner, options, unread_atoms);
  ResidueMemo memo;
  RecordLine line;
  // Looked up once: a name looked up on every atom costs as much as some
  // of its fields.
  const Scanner::ListId atom_list = scanner.list_of("ATOM");
  const Scanner::ListId hetatm_list = options.hetatm ? scanner.list_of("HETATM") : atom_list;
  Scanner::Ahead found;
  if (!scanner.pieces_ahead(atom_list, options.hetatm ? &hetatm_list : nullptr, found)) {
    // A cursor inside a piece, which the reader never leaves: the searches
    // themselves, line by line.
    bool hetatm = false;
    while (options.hetatm ? scanner.get_record_of(line, atom_list, hetatm_list, hetatm)
                          : scanner.get_record(line, atom_list))
      read_and_file(line, scanner.record_piece(), hetatm, options, memo, scanner.record_start(),
                    filer);
    return std::move(filer.chains());
  }
  const std::size_t n = found.size;
  if (threads == nullptr || n < 2) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t piece = found.piece(i);
      scanner.read_piece(piece, line);
      scanner.move_behind(piece);
      read_and_file(line, scanner.piece_text(piece), found.second(i), options, memo,
                    scanner.piece_start(piece), filer);
    }
    return std::move(filer.chains());
  }
  // The lines are read apart on the threads; then filed in order, which
  // alone depends on the lines before and reads only their small notes;
  // then the atoms are copied into their chains apart again.
  const std::size_t parts = threads->parts();
  // A note and the place it is filed at, side by side: the filing reads
  // the one and writes the other.
  struct Filed {
    AtomNote note;
    AtomPlace place;
  };
  std::unique_ptr<pdb_atom[]> atoms(new pdb_atom[n]);
  std::unique_ptr<Filed[]> filed(new Filed[n]);
  threads->run([&](std::size_t k) {
    ResidueMemo part_memo;
    RecordLine part_line;
    for (std::size_t i = n * k / parts; i < n * (k + 1) / parts; ++i) {
      const std::size_t piece = found.piece(i);
      scanner.read_piece(piece, part_line);
      read_atom(part_line, scanner.piece_text(piece), found.second(i), options, part_memo,
                atoms[i], filed[i].note);
    }
  });
  filer.reserve_as_filed(false);
  for (std::size_t i = 0; i < n; ++i) {
    scanner.move_behind(found.piece(i));
    filed[i].place = filer.file(filed[i].note, scanner.piece_start(found.piece(i)));
  }
  std::vector<OpenChain>& chains = filer.chains();
  std::vector<pdb_atom*> firsts(chains.size());
  for (std::size_t c = 0; c < chains.size(); ++c)
    firsts[c] = chains[c].atoms.extend(filer.kept()[c]);
  threads->run([&](std::size_t k) {
    for (std::size_t i = n * k / parts; i < n * (k + 1) / parts; ++i) {
      const AtomPlace place = filed[i].place;
      if (place.chain < 0) continue;
      pdb_atom* slot = firsts[static_cast<std::size_t>(place.chain)] + place.index;
      std::memcpy(slot, &atoms[i], sizeof *slot);
      slot->res_code = filed[i].note.res_code;
    }
  });
  threads->finish();  // the last pass over the lines
  return std::move(chains);
}

// An integer field of a CONECT record, read only within its own columns.
int conect_partner(const RecordLine& line, std::size_t first, std::size_t last, int last_serial) {
  char field[kRecordColumns + 1] = {};
  std::memcpy(field, line.at(first), last - first + 1);
  const char* p = field;
  int value = 0;
  if (!read_int(p, value) && !hy36_read(field, 5, value)) return 0;
  if (value > last_serial) return 0;
  return value;
}

std::vector<pdb_hbond> read_hbonds(Scanner& scanner, int last_serial) {
  std::vector<pdb_hbond> pairs;
  // Pairs are kept in the order found; the set only answers "seen before?".
  std::unordered_set<std::uint64_t> seen;
  auto add = [&](int atom1, int atom2) {
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(atom1)) << 32) |
        static_cast<std::uint32_t>(atom2);
    if (seen.insert(key).second) pairs.push_back(pdb_hbond{atom1, atom2});
  };
  RecordLine line;
  while (scanner.get_record(line, "CONECT")) {
    const char* p = line.at(7);
    int s = 0;
    if (!read_int(p, s) && !hy36_read(line.at(7), 5, s)) continue;
    if (s > last_serial) continue;
    const int b = conect_partner(line, 32, 41, last_serial);
    const int c = conect_partner(line, 47, 56, last_serial);
    if (c > 0) add(c, s);
    if (b > 0) add(s, b);
  }
  return pairs;
}

// Holds the records filed under one chain until the tree is built.
struct FiledChain {
  std::vector<pdb_secstr> secstr;
  std::vector<pdb_hbond> hbonds;
  std::vector<pdb_ssbond> ssbonds;
};

}  // namespace

void read_coordinates(Scanner& scanner, pdb_entry& entry, const Annotations& notes,
                      const ReadOptions& options, std::vector<pdb_unread>* unread,
                      PartThreads* threads) {
  std::vector<OpenChain> chains = read_chains(scanner, options, unread, threads);
  keep_first_conformers(chains, unread);
  // The last atom retained (not a conformer left out just now) bounds the
  // serials that CONECT records may name.
  int last_serial = 0;
  for (auto c = chains.rbegin(); c != chains.rend(); ++c)
    if (!c->atoms.empty()) {
      last_serial = c->atoms.back().serial;
      break;
    }
  const std::vector<pdb_hbond> pairs = read_hbonds(scanner, last_serial);
  complete_entry(entry, chains, notes, pairs);
}

void complete_entry(pdb_entry& entry, std::vector<OpenChain>& chains, const Annotations& notes,
                    const std::vector<pdb_hbond>& pairs) {
  std::vector<FiledChain> filed(chains.size());
  for (const pdb_secstr& s : notes.secstr) {
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (chains[i].id == s.chain_id) filed[i].secstr.push_back(s);
    }
  }
  std::vector<pdb_ssbond> entry_ssbonds;
  for (const pdb_ssbond& b : notes.ssbonds) {
    if (b.chain1 != b.chain2) {
      entry_ssbonds.push_back(b);
      continue;
    }
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (chains[i].id == b.chain1) filed[i].ssbonds.push_back(b);
    }
  }
  std::vector<pdb_hbond> entry_hbonds;
  for (const pdb_hbond& h : pairs) {
    bool placed = false;
    for (std::size_t i = 0; i < chains.size() && !placed; ++i) {
      const AtomArray& atoms = chains[i].atoms;
      if (atoms.empty()) continue;
      const int lo = atoms.front().serial;
      const int hi = atoms.back().serial;
      if (lo <= h.atom1 && lo <= h.atom2 && hi >= h.atom1 && hi >= h.atom2) {
        filed[i].hbonds.push_back(h);
        placed = true;
      }
    }
    if (!placed) entry_hbonds.push_back(h);
  }

  // Build the heap tree; every count is set right after its array, so that
  // free_pdb releases a partly built tree correctly.
  entry.ssbonds = heap_copy(entry_ssbonds);
  entry.nssbonds = static_cast<int>(entry_ssbonds.size());
  entry.hbonds = heap_copy(entry_hbonds);
  entry.nhbonds = static_cast<int>(entry_hbonds.size());
  if (chains.empty()) return;
  entry.chains = static_cast<pdb_chain*>(tree_calloc(chains.size(), sizeof(pdb_chain)));
  for (std::size_t i = 0; i < chains.size(); ++i) {
    OpenChain& open = chains[i];
    pdb_chain& c = entry.chains[i];
    entry.nchains = static_cast<int>(i) + 1;
    c.chain_id = open.id;
    c.type = !open.coded ? 'X' : (open.all_ca ? 'A' : 'P');
    const auto natoms = static_cast<int>(open.atoms.size());
    c.sequence = atom_seq(open.atoms.data(), natoms, open.nres);
    c.nres = open.nres;
    c.atoms = open.atoms.release();
    c.natoms = natoms;
    c.secstr = heap_copy(filed[i].secstr);
    c.nsecstr = static_cast<int>(filed[i].secstr.size());
    c.hbonds = heap_copy(filed[i].hbonds);
    c.nhbonds = static_cast<int>(filed[i].hbonds.size());
    c.ssbonds = heap_copy(filed[i].ssbonds);
    c.nssbonds = static_cast<int>(filed[i].ssbonds.size());
    c.model = open.model;
    c.name = heap_text(open.name);
  }
}

}  // namespace protkit::structfile
