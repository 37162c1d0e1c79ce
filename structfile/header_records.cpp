// Header and annotation records: HEADER ... SSBOND.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "fields.h"
#include "heap.h"
#include "hybrid36.h"
#include "reader.h"

namespace protkit::structfile {
namespace {

// Copies the bytes as they stand, blanks included, and ends them with a zero, so `out` needs room
// for count + 1 characters.
void copy_columns(const RecordLine& line, std::size_t first, std::size_t count, char* out) {
  std::memcpy(out, line.at(first), count);
  out[count] = '\0';
}

// Columns 11-70 of every record of one kind, run together.
char* read_continued_text(Scanner& scanner, std::string_view name) {
  RecordLine line;
  std::string text;
  while (scanner.get_record(line, name)) text.append(line.at(11), 60);
  // Without such a record this is an empty text on the heap, not a null pointer.
  return heap_text(text);
}

// An integer followed by the character right behind it (an insertion code).
void read_number_and_code(const char* p, int& number, char& code, int width = kNoWidth) {
  // A decimal number is tried first and hybrid-36 only when that fails, so "A000" gives 10000. If
  // neither can be read, the insertion code keeps the value the caller set.
  if (read_int(p, number, width)) {
    read_char(p, code);
    return;
  }
  // Residue numbers beyond 9999 in hybrid-36, which fills all four columns.
  p = skip_blanks(p);
  if (hy36_read(p, 4, number)) {
    // hy36_read leaves the pointer where it was, so its four digits are stepped over here to reach
    // the insertion code.
    p += 4;
    read_char(p, code);
  }
}

void read_header(Scanner& scanner, pdb_entry& entry) {
  RecordLine line;
  if (scanner.get_record(line, "HEADER")) {
    copy_columns(line, 11, 40, entry.classification);
    copy_columns(line, 51, 9, entry.dep_date);
    copy_columns(line, 63, 4, entry.id_code);
  }
  entry.compound = read_continued_text(scanner, "COMPND");
  entry.source = read_continued_text(scanner, "SOURCE");
  if (scanner.get_record(line, "EXPDTA")) {
    copy_columns(line, 11, 60, entry.experiment);
  } else {
    // The default for an entry without EXPDTA. It is 17 characters long, while a text copied from
    // a record takes 60 columns with their blanks, so the two need not compare equal.
    std::strcpy(entry.experiment, "X-RAY DIFFRACTION");
  }
}

// REMARK 2 gives the resolution; "NOT APPLICABLE" or no number at all
// leaves -1.0.
void read_resolution(Scanner& scanner, pdb_entry& entry) {
  entry.resolution = -1.0f;
  RecordLine line;
  while (scanner.get_record(line, "REMARK")) {
    // The ten characters run to the last digit of the remark number, so "REMARK  20" and "REMARK
    // 200" do not match.
    if (std::strncmp(line.text.data(), "REMARK   2", 10) != 0) continue;
    const char* found = std::strstr(line.text.data(), "RESOLUTION.");
    if (found == nullptr) continue;
    if (std::strstr(line.text.data(), "NOT APPLICABLE") != nullptr) return;
    const char* p = found + std::strlen("RESOLUTION.");
    float value = 0.0f;
    // The first number ends the search. Text behind the keyword that is neither a number nor blank
    // sends the loop on to the next REMARK.
    if (read_float(p, value)) {
      entry.resolution = value;
      return;
    }
    // Nothing but blanks behind the keyword (a carriage return or tab
    // counts as one, as it does before a number): no resolution given.
    if (*skip_blanks(p) == '\0') return;
  }
}

pdb_secstr read_helix(const RecordLine& line) {
  pdb_secstr h{};
  h.type = 0;
  const char* p = line.at(8);
  // The identifier is read from where the serial number ended, so without a serial number it stays
  // empty.
  if (read_int(p, h.serial)) read_word(p, h.id, sizeof h.id);
  p = line.at(16);
  read_residue_code(p, h.init_code);
  // Only the chain of the first residue is kept; the end residue gives just its name, number and
  // insertion code.
  h.chain_id = line.column(20);
  read_number_and_code(line.at(22), h.init_num, h.init_ins);
  p = line.at(28);
  read_residue_code(p, h.end_code);
  read_number_and_code(line.at(34), h.end_num, h.end_ins);
  p = line.at(39);
  read_int(p, h.sense);
  return h;
}

pdb_secstr read_strand(const RecordLine& line) {
  pdb_secstr s{};
  s.type = 1;
  const char* p = line.at(8);
  // Each read goes on from where the one before it stopped, so a missing serial number or
  // identifier leaves the strand count zero.
  if (read_int(p, s.serial) && read_word(p, s.id, sizeof s.id)) read_int(p, s.nstrands);
  p = line.at(18);
  read_residue_code(p, s.init_code);
  s.chain_id = line.column(22);
  read_number_and_code(line.at(23), s.init_num, s.init_ins);
  p = line.at(29);
  read_residue_code(p, s.end_code);
  read_number_and_code(line.at(34), s.end_num, s.end_ins);
  p = line.at(39);
  read_int(p, s.sense);
  // With a sense of 0 the registration columns are not read, and their fields keep the zeros of
  // the initialiser.
  if (s.sense == 0) return s;

  // Registration of this strand against the previous one.
  s.prev_num = 0;
  read_atom_name(line.at(42), s.cur_atom);
  p = line.at(46);
  read_residue_code(p, s.cur_code);
  read_number_and_code(line.at(51), s.cur_num, s.cur_ins);
  read_atom_name(line.at(57), s.prev_atom);
  p = line.at(61);
  read_residue_code(p, s.prev_code);
  p = line.at(65);
  if (read_char(p, s.prev_chain)) read_number_and_code(p, s.prev_num, s.prev_ins);
  return s;
}

pdb_secstr read_turn(const RecordLine& line) {
  pdb_secstr t{};
  t.type = 2;
  const char* p = line.at(8);
  if (read_int(p, t.serial)) read_word(p, t.id, sizeof t.id);
  p = line.at(16);
  read_residue_code(p, t.init_code);
  t.chain_id = line.column(20);
  // The width is given because the number ends at column 24 and the insertion code follows
  // directly in column 25.
  read_number_and_code(line.at(21), t.init_num, t.init_ins, 4);
  p = line.at(27);
  read_residue_code(p, t.end_code);
  read_number_and_code(line.at(32), t.end_num, t.end_ins, 4);
  return t;
}

pdb_ssbond read_ssbond(const RecordLine& line) {
  pdb_ssbond b{};
  const char* p = line.at(8);
  read_int(p, b.serial, 3);
  p = line.at(16);
  // The number is read from right behind the chain character; without one, number and insertion
  // code stay zero.
  if (read_char(p, b.chain1)) read_number_and_code(p, b.res_num1, b.ins1, 4);
  p = line.at(30);
  if (read_char(p, b.chain2)) read_number_and_code(p, b.res_num2, b.ins2, 4);
  return b;
}

}  // namespace

void sort_secstr(std::vector<pdb_secstr>& secstr) {
  // Stable, so that records equal in chain and first residue keep the order
  // they were read in.
  std::stable_sort(secstr.begin(), secstr.end(), [](const pdb_secstr& a, const pdb_secstr& b) {
    // Whether plain char is signed depends on the platform; the cast gives one order everywhere. A
    // chain byte of 0xE9 counts as -23 and sorts before 'A'.
    const auto ca = static_cast<signed char>(a.chain_id);
    const auto cb = static_cast<signed char>(b.chain_id);
    if (ca != cb) return ca < cb;
    return a.init_num < b.init_num;
  });
}

void read_annotations(Scanner& scanner, pdb_entry& entry, Annotations& notes) {
  read_header(scanner, entry);
  read_resolution(scanner, entry);

  RecordLine line;
  while (scanner.get_record(line, "HELIX")) notes.secstr.push_back(read_helix(line));
  while (scanner.get_record(line, "SHEET")) notes.secstr.push_back(read_strand(line));
  while (scanner.get_record(line, "TURN")) notes.secstr.push_back(read_turn(line));
  // Helices, strands and turns share one list. As the sort is stable and ignores the type, records
  // with equal keys stay in the order of the three loops above: helix, strand, turn.
  sort_secstr(notes.secstr);

  while (scanner.get_record(line, "SSBOND")) notes.ssbonds.push_back(read_ssbond(line));
}

}  // namespace protkit::structfile
