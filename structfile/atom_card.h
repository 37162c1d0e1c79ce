// The text of one ATOM or HETATM record, shared by every writer of such
// records: put_pdb, caord and protkit embed. Internal to the build: each
// library or program that writes cards compiles atom_card.cpp into itself
// (see protkit_use_atom_card in structfile/CMakeLists.txt), with hidden
// visibility, so no library exports it.
//
// Columns, counted from 1:
//   1-6 record name, left-aligned ("ATOM  ", "HETATM")
//   7-11 serial, 12 blank, 13-16 atom name (a name of four characters starts
//   in column 13, a shorter one in column 14), 17 alternate location,
//   18-20 residue name, 21 blank, 22 chain, 23-26 residue number,
//   27 insertion code, 28-30 blank, 31-38 x, 39-46 y, 47-54 z (8.3 each),
//   55-60 occupancy, 61-66 temperature factor (6.2 each); with an element
//   or a segment: 67-72 blank, 73-76 segment (left-aligned, cut to four),
//   77-78 element, 79-80 charge (right-aligned); a card with a segment but
//   no element ends with column 76.
#ifndef PROTKIT_STRUCTFILE_ATOM_CARD_H
#define PROTKIT_STRUCTFILE_ATOM_CARD_H

#include <string>
#include <string_view>

namespace protkit::pdbcard {

struct AtomCard {
  std::string_view record = "ATOM";  // "ATOM" or "HETATM"
  long long serial = 0;
  std::string_view name;  // at most 4 characters are meant; 4 start in column 13
  char alt_loc = ' ';
  std::string_view res_name;
  char chain_id = ' ';
  long long res_num = 0;
  char ins_code = ' ';
  double x = 0, y = 0, z = 0;
  double occupancy = 0, b_factor = 0;
  std::string_view element;  // empty: the card ends with column 66
  std::string_view charge;
  std::string_view segment;  // empty: columns 73-76 blank
  // The serial and residue number already laid out in their 5 and 4
  // columns (put_pdb's hybrid-36 for values too large for decimal); when
  // not empty they stand instead of the numbers above.
  std::string_view serial_text;
  std::string_view res_num_text;
  // A residue name of four characters takes column 21 too, as
  // molecular-dynamics programs write "TIP3" and "HSD"; otherwise such a
  // name is treated as any text wider than its columns.
  bool res_name_to_21 = false;
};

// What happens to a value wider than its columns.
enum class Fit {
  // It takes the columns it needs and shifts the rest of the card, as printf
  // would ("%5d", "%8.3f", ...); the caller sees it in the card's length.
  widen,
  // Every column stays in place: a number that does not fit (or is not
  // finite) fills its field with asterisks, a text is cut to its field. The
  // serial may also take the blanks that follow a short record name, so
  // "ATOM" leaves it columns 5-11.
  stars,
};

// Appends an atom name in its four columns: a name of four characters as it
// is, otherwise " %-3.3s" (a blank, then the name left-aligned in three).
// SHEET registrations place their atom names the same way.
__attribute__((visibility("hidden"))) void append_atom_name(std::string& out,
                                                            std::string_view name);

// "%.Nf" (N = precision) of a value into `out`, for up to 3 decimals and
// magnitudes below 2^52, as printf and std::to_chars round it; returns the
// end of the text, or null for any other value (not finite, too large, more
// decimals), which std::to_chars then writes.  Needs room for 22 characters.
__attribute__((visibility("hidden"))) char* put_fixed_bits(char* out, double value, int precision);

// Appends the card's text, without a line end, to `out`.
__attribute__((visibility("hidden"))) void append_atom_card(std::string& out, const AtomCard& card,
                                                            Fit fit);

}  // namespace protkit::pdbcard

#endif
