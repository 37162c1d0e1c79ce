// Fixed-column reading of trace lines (not exported).
#ifndef PROTKIT_CHAINBUILD_COLUMNS_H
#define PROTKIT_CHAINBUILD_COLUMNS_H

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace chainbuild {

// Lines count as this wide: longer ones are cut, shorter ones padded.
constexpr int kLineWidth = 132;

// One input line, always kLineWidth characters, blank-padded.
struct Line {
  char text[kLineWidth];

  // Columns first..last, counted from 1 as in the record layouts.
  std::string_view columns(int first, int last) const noexcept {
    return std::string_view(text + first - 1, static_cast<std::size_t>(last - first + 1));
  }
  char column(int col) const noexcept { return text[col - 1]; }
};

// Reads the next line of `in` into `line`. Returns false at the end of the
// input (or on a read error; the caller tells them apart with ferror). A CR
// just before the line end is dropped, so CRLF files read like LF files.
bool read_line(std::FILE* in, Line& line) noexcept;

// An integer field: blanks are ignored, an all-blank field is 0, an
// optional sign then digits. False when the field holds anything else.
bool read_integer(std::string_view field, std::int32_t& value) noexcept;

// A coordinate field: blanks are ignored, an all-blank field is 0.0, an
// optional sign, digits and at most one decimal point. Without a decimal
// point the last three digits are the fraction ("125" is 0.125). Exponents
// are refused, which keeps every coordinate below 1e8 in magnitude.
bool read_coordinate(std::string_view field, float& value) noexcept;

}  // namespace chainbuild

#endif
