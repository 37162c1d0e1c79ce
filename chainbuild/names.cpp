/*
 * Turns blank-padded name arguments into C strings and builds size-limited report text, keeping no
 * state between calls.
 */
#include "names.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace chainbuild {

FileName parse_name(const char* name) noexcept {
  FileName fn{};
  std::size_t len = 0;
  if (name != nullptr) {
    while (len < CHAINBUILD_NAMELEN && name[len] != '\0') ++len;
  }
  // Tested before the trailing blanks are trimmed: past this point the first character is not
  // blank, so trimming leaves at least one.
  fn.standard_stream = len == 0 || name[0] == ' ';
  if (fn.standard_stream) return fn;
  while (len > 0 && name[len - 1] == ' ') --len;
  std::memcpy(fn.path, name, len);
  fn.path[len] = '\0';
  return fn;
}

void put_report(char* report, std::size_t size, const char* format, ...) noexcept {
  if (report == nullptr || size == 0) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(report, size, format, args);
  va_end(args);
}

void quote_field(const char* text, std::size_t len, char* out, std::size_t room) noexcept {
  if (room == 0) return;
  std::size_t j = 0;
  if (j + 1 < room) out[j++] = '"';
  // The margin of 2 keeps space for the closing quote and the NUL: a room of 32 takes at most 29
  // field characters.
  for (std::size_t i = 0; i < len && j + 2 < room; ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    out[j++] = (ch >= 0x20 && ch < 0x7f) ? static_cast<char>(ch) : '?';
  }
  if (j + 1 < room) out[j++] = '"';
  out[j] = '\0';
}

}  // namespace chainbuild
