// Record texts built column by column.  Each helper appends what the printf
// conversion named beside it would produce, without the format machinery,
// which would otherwise dominate the writing of large files.
#ifndef PROTKIT_STRUCTFILE_CARD_TEXT_H
#define PROTKIT_STRUCTFILE_CARD_TEXT_H

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace protkit::structfile {

// "%Ns": right-aligned in at least `width` columns, never cut.
inline void put_right(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

// "%-N.Ns": at most `width` characters, left-aligned in `width` columns.
inline void put_left_cut(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() > width) text = text.substr(0, width);
  out.append(text);
  out.append(width - text.size(), ' ');
}

// "%Nd".
inline void put_int(std::string& out, long long value, std::size_t width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  put_right(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

// "%N.Pf": std::to_chars rounds exactly as printf does.
inline void put_fixed(std::string& out, double value, std::size_t width, int precision) {
  char digits[400];  // room for any double in fixed notation
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision).ptr;
  put_right(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

}  // namespace protkit::structfile

#endif
