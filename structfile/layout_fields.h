// The serial, the atom name and the residue number of an ATOM or HETATM
// record as the PDB layout writes them, read without a loop over their
// characters.  A field-by-field reading (read_int, read_atom_name) stops
// at a character that depends on the line, which the processor cannot
// guess; here one load and a few compares find every blank and digit of
// the columns at once.  Each reader takes only the common shape of its
// field and returns false for anything else, which the caller then reads
// the general way; where it returns true, the result is what the general
// reading gives.
#ifndef PROTKIT_STRUCTFILE_LAYOUT_FIELDS_H
#define PROTKIT_STRUCTFILE_LAYOUT_FIELDS_H

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace protkit::structfile {

#if defined(__SSE2__)
namespace layout {

// One bit for each of 16 bytes from p: digits, and spaces (the character
// ' ' only).
struct DigitsAndSpaces {
  unsigned digits, spaces;
  __m128i values;  // the digits' values, zero at every other byte
};

inline DigitsAndSpaces digits_and_spaces(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i digit_at = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                         _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
  DigitsAndSpaces d;
  d.digits = static_cast<unsigned>(_mm_movemask_epi8(digit_at));
  d.spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  d.values = _mm_and_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), digit_at);
  return d;
}

// The whole number of up to eight digit values in the bytes of `lanes`, the
// first byte the highest digit, zero bytes counting as the digit 0.
inline std::uint32_t eight_digits(std::uint64_t lanes) {
  lanes = lanes * 10 + (lanes >> 8);
  constexpr std::uint64_t kPairs = 0x000000FF000000FFull;
  lanes = (((lanes & kPairs) * (100 + (1000000ull << 32))) +
           (((lanes >> 16) & kPairs) * (1 + (10000ull << 32)))) >>
          32;
  return static_cast<std::uint32_t>(lanes);
}

// A number right-aligned in the `Width` bytes from p (spaces, then at least
// one digit), with no digit in the byte behind them and only spaces in the
// `Lead` bytes before p.  16 bytes from p - Lead must be readable.
template <int Lead, int Width>
[[gnu::always_inline]] inline bool right_aligned(const char* p, int& out) {
  static_assert(Lead + Width < 8, "the number and its neighbours in eight bytes");
  const DigitsAndSpaces d = digits_and_spaces(p - Lead);
  constexpr unsigned kLead = (1u << Lead) - 1;
  constexpr unsigned kField = ((1u << Width) - 1) << Lead;
  constexpr unsigned kBehind = 1u << (Lead + Width);
  const unsigned digits = d.digits & kField;
  // The digits run from their first to the field's end; spaces stand before.
  if (digits == 0 || digits + (digits & (0u - digits)) != kField + (kField & (0u - kField)) ||
      (d.spaces & kField) != (kField & ~digits) || (d.spaces & kLead) != kLead ||
      (d.digits & kBehind) != 0)
    return false;
  // The field's last digit moved into the last byte.
  constexpr int kShift = 8 * (8 - Lead - Width);
  auto lanes = static_cast<std::uint64_t>(_mm_cvtsi128_si64(d.values));
  lanes = (lanes & ((std::uint64_t{1} << (8 * (Lead + Width))) - 1)) << kShift;
  out = static_cast<int>(eight_digits(lanes));
  return true;
}

}  // namespace layout
#endif

// The serial of an ATOM record (columns 7-11, read_int from column 5) or
// a HETATM record (read_int from column 7), `line` standing at column 1.
inline bool read_layout_serial(const char* line, bool hetatm, int& out) {
#if defined(__SSE2__)
  return hetatm ? layout::right_aligned<0, 5>(line + 6, out)
                : layout::right_aligned<2, 5>(line + 6, out);
#else
  (void)line, (void)hetatm, (void)out;
  return false;
#endif
}

// The residue number (columns 23-26, read_int of at most 4 characters).
inline bool read_layout_residue_number(const char* line, int& out) {
#if defined(__SSE2__)
  return layout::right_aligned<0, 4>(line + 22, out);
#else
  (void)line, (void)out;
  return false;
#endif
}

// The atom name (read_atom_name from column 13) when it starts right at
// column 13, or at column 14 behind a space: the characters up to the
// first blank or NUL byte, at most 4 (or 3), into a zeroed `out`.
inline bool read_layout_atom_name(const char* line, char (&out)[5]) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 12));
  // Blanks as read_word has them (' ' and \t to \r) and the NUL byte end a word.
  const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                 _mm_cmpeq_epi8(bytes, _mm_setzero_si128())),
                                    _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('\t' - 1)),
                                                  _mm_cmplt_epi8(bytes, _mm_set1_epi8('\r' + 1))));
  const auto end_at = static_cast<unsigned>(_mm_movemask_epi8(ends));
  unsigned first = 0, limit = 4;
  if (line[12] == ' ') {
    first = 1;
    limit = 3;
  }
  const unsigned from_first = end_at >> first;
  if ((from_first & 1u) != 0) return false;  // nothing at the first column: the general way
  unsigned length = static_cast<unsigned>(__builtin_ctz(from_first | (1u << limit)));
  std::uint32_t text = 0;
  std::memcpy(&text, line + 12 + first, 4);
  text &= static_cast<std::uint32_t>((std::uint64_t{1} << (8 * length)) - 1);
  std::memcpy(out, &text, 4);
  out[4] = '\0';
  return true;
#else
  (void)line, (void)out;
  return false;
#endif
}

}  // namespace protkit::structfile

#endif
