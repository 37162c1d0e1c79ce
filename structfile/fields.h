// Readers of the fields of a record line.
//
// Each reader starts at a position in a zero-terminated record line and, on
// success, moves the position behind what it took; on failure it leaves the
// position and the target unchanged, so a field that a line does not supply
// keeps the value it had.  Blanks (any white space) before a number or word
// are skipped.  Numbers are parsed without the C locale machinery.
//
// The readers run for every field of every line, so the common paths are
// defined here, where the record readers can inline them.
#ifndef PROTKIT_STRUCTFILE_FIELDS_H
#define PROTKIT_STRUCTFILE_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace protkit::structfile {

// No limit on the characters a number or word may take.
inline constexpr int kNoWidth = -1;

inline bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// Optional sign and digits, at most `width` characters after the blanks
// (sign included).  A number that does not fit in an int is not read.
// Inlined wherever it is called: it runs for every number field of every
// line, and the compiler does not always see that on its own.
[[gnu::always_inline]] inline bool read_int(const char*& p, int& out, int width = kNoWidth) {
  const char* q = skip_blanks(p);
  const char* start = q;
  bool negative = false;
  if (*q == '+' || *q == '-') {
    negative = *q == '-';
    ++q;
  }
  const char* digits = q;
  long long value = 0;
  while (is_digit(*q) && (width < 0 || q - start < width)) {
    value = value * 10 + (*q++ - '0');
    if (value > 2147483648LL) return false;  // too large for an int whatever follows
  }
  if (q == digits) return false;
  if (negative) value = -value;
  if (value < -2147483648LL || value > 2147483647LL) return false;
  out = static_cast<int>(value);
  p = q;
  return true;
}

// The general case of read_float, through std::from_chars; q stands on the
// first digit or point, behind any sign.
bool read_float_text(const char*& q, float& value);

// The float nearest to mantissa / 10^decimals, for a mantissa of at most
// 2^24 and at most 10 decimals.  Both are exact as floats there, so one
// IEEE division would round once to the nearest float; the product with
// the double nearest to 10^-decimals, rounded to float, gives the same
// float for every such pair (the field tests try all of them) at a
// fraction of a division's cost.
inline float scaled_float(std::uint64_t mantissa, std::ptrdiff_t decimals) {
  static constexpr double kInverse[] = {1e0,  1e-1, 1e-2, 1e-3, 1e-4, 1e-5,
                                        1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
  // Through a signed number, which converts in one instruction.
  return static_cast<float>(static_cast<double>(static_cast<std::int64_t>(mantissa)) *
                            kInverse[decimals]);
}

// A decimal number (sign, digits, point, exponent): the float nearest to its
// text.  "inf", "nan" and numbers beyond the float range are not read.
//
// Plain decimals such as "-12.345", whose digits make a whole number of at
// most 2^24 with at most 10 decimals, go through scaled_float.  Anything
// else (an exponent, more digits) goes to std::from_chars.
inline bool read_float(const char*& p, float& out) {
  const char* q = skip_blanks(p);
  bool negative = false;
  if (*q == '+' || *q == '-') {
    negative = *q == '-';
    ++q;
  }
  if (!is_digit(*q) && !(*q == '.' && is_digit(q[1]))) return false;
  const char* r = q;
  std::uint64_t mantissa = 0;
  while (is_digit(*r)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*r++ - '0');
  std::ptrdiff_t count = r - q;
  std::ptrdiff_t decimals = 0;
  if (*r == '.') {
    const char* fraction = ++r;
    while (is_digit(*r)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*r++ - '0');
    decimals = r - fraction;
    count += decimals;
  }
  float value = 0.0f;
  if (*r == 'e' || *r == 'E' || count > 18 || decimals > 10 || mantissa > (1u << 24)) {
    if (!read_float_text(q, value)) return false;
    r = q;
  } else {
    value = scaled_float(mantissa, decimals);
  }
  out = negative ? -value : value;
  p = r;
  return true;
}

// A number as the PDB layout writes it into a field of `Width` columns
// at f, its decimal point at offset `Point` and every column behind the
// point a digit: blanks, an optional sign, digits, the point, the decimals.
// The field is read alone, whatever stands behind it, and gives the value
// read_float gives for the field's text on its own (the same digits as one
// whole number over the same power of ten).  False, and `out` unchanged,
// for anything else.
template <int Width, int Point>
[[gnu::always_inline]] inline bool read_fixed_field(const char* f, float& out) {
  static_assert(Width <= 8 && Point > 0 && Point < Width - 1,
                "seven digits at most: a mantissa below 2^24");
  constexpr int kDecimals = Width - Point - 1;
  if (f[Point] != '.') return false;
  std::uint32_t fraction = 0;
  for (int i = Point + 1; i < Width; ++i) {
    const auto digit = static_cast<unsigned>(f[i] - '0');
    if (digit > 9) return false;
    fraction = fraction * 10 + digit;
  }
  std::uint32_t whole = 0;
  std::uint32_t scale = 1;
  int i = Point - 1;
  for (; i >= 0; --i) {
    const auto digit = static_cast<unsigned>(f[i] - '0');
    if (digit > 9) break;
    whole += digit * scale;
    scale *= 10;
  }
  bool negative = false;
  if (i >= 0 && (f[i] == '-' || f[i] == '+')) {
    negative = f[i] == '-';
    --i;
  }
  for (; i >= 0; --i)
    if (!is_blank(f[i])) return false;
  std::uint32_t power = 1;
  for (int k = 0; k < kDecimals; ++k) power *= 10;
  const float value = scaled_float(whole * power + fraction, kDecimals);
  out = negative ? -value : value;
  return true;
}

// Non-blank characters, at most `width` of them; the first `capacity` - 1
// are stored with a terminator, the rest of the word is passed over.
inline bool read_word(const char*& p, char* out, std::size_t capacity, int width = kNoWidth) {
  const char* q = skip_blanks(p);
  const char* start = q;
  while (*q != '\0' && !is_blank(*q) && (width < 0 || q - start < width)) ++q;
  if (q == start) return false;
  std::size_t length = static_cast<std::size_t>(q - start);
  if (length > capacity - 1) length = capacity - 1;
  // Words are a few characters: a loop, not a library call.
  for (std::size_t i = 0; i < length; ++i) out[i] = start[i];
  out[length] = '\0';
  p = q;
  return true;
}

// Exactly the character at p (a blank included); fails at the terminator.
inline bool read_char(const char*& p, char& out) {
  if (*p == '\0') return false;
  out = *p++;
  return true;
}

// A residue name (word of at most 3 characters) translated to its code.
bool read_residue_code(const char*& p, char& code);

// The atom name layout: a word of at most 3 characters from the next
// column when this one is blank, else of at most 4 from this one.
inline bool read_atom_name(const char* p, char (&out)[5]) {
  if (*p == ' ') {
    ++p;
    return read_word(p, out, sizeof out, 3);
  }
  return read_word(p, out, sizeof out, 4);
}

}  // namespace protkit::structfile

#endif
