// Readers of the fields of a record line.
//
// Each reader starts at a position in a zero-terminated record line and, on
// success, moves the position behind what it took; on failure it leaves the
// position and the target unchanged, so a field that a line does not supply
// keeps the value it had.  Blanks (any white space) before a number or word
// are skipped.  Numbers are parsed without the C locale machinery.
#ifndef PROTKIT_STRUCTFILE_FIELDS_H
#define PROTKIT_STRUCTFILE_FIELDS_H

#include <cstddef>

namespace protkit::structfile {

// No limit on the characters a number or word may take.
inline constexpr int kNoWidth = -1;

// Optional sign and digits, at most `width` characters after the blanks
// (sign included).  A number that does not fit in an int is not read.
bool read_int(const char*& p, int& out, int width = kNoWidth);

// A decimal number (sign, digits, point, exponent): the float nearest to its
// text.  "inf", "nan" and numbers beyond the float range are not read.
bool read_float(const char*& p, float& out);

// Non-blank characters, at most `width` of them; the first `capacity` - 1
// are stored with a terminator, the rest of the word is passed over.
bool read_word(const char*& p, char* out, std::size_t capacity, int width = kNoWidth);

// Exactly the character at p (a blank included); fails at the terminator.
bool read_char(const char*& p, char& out);

// A residue name (word of at most 3 characters) translated to its code.
bool read_residue_code(const char*& p, char& code);

// The atom name layout: a word of at most 3 characters from the next
// column when this one is blank, else of at most 4 from this one.
bool read_atom_name(const char* p, char (&out)[5]);

}  // namespace protkit::structfile

#endif
