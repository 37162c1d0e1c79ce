// Readers of the fields of a record line.
#include "fields.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "structfile.h"

namespace protkit::structfile {
namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool read_int(const char*& p, int& out, int width) {
  const char* q = skip_blanks(p);
  const char* start = q;
  bool negative = false;
  if (*q == '+' || *q == '-') {
    negative = *q == '-';
    ++q;
  }
  const char* digits = q;
  while (is_digit(*q) && (width < 0 || q - start < width)) ++q;
  if (q == digits) return false;
  long long value = 0;
  const auto [end, ec] = std::from_chars(digits, q, value);
  if (ec != std::errc() || end != q) return false;
  if (negative) value = -value;
  if (value < -2147483648LL || value > 2147483647LL) return false;
  out = static_cast<int>(value);
  p = q;
  return true;
}

bool read_float(const char*& p, float& out) {
  const char* q = skip_blanks(p);
  bool negative = false;
  if (*q == '+' || *q == '-') {
    negative = *q == '-';
    ++q;
  }
  if (!is_digit(*q) && !(*q == '.' && is_digit(q[1]))) return false;
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(q, q + std::strlen(q), value, std::chars_format::general);
  if (ec != std::errc()) return false;
  out = negative ? -value : value;
  p = end;
  return true;
}

bool read_word(const char*& p, char* out, std::size_t capacity, int width) {
  const char* q = skip_blanks(p);
  const char* start = q;
  while (*q != '\0' && !is_blank(*q) && (width < 0 || q - start < width)) ++q;
  if (q == start) return false;
  std::size_t length = static_cast<std::size_t>(q - start);
  if (length > capacity - 1) length = capacity - 1;
  std::memcpy(out, start, length);
  out[length] = '\0';
  p = q;
  return true;
}

bool read_char(const char*& p, char& out) {
  if (*p == '\0') return false;
  out = *p++;
  return true;
}

bool read_residue_code(const char*& p, char& code) {
  char name[4];
  if (!read_word(p, name, sizeof name, 3)) return false;
  code = static_cast<char>(aa_code31(name));
  return true;
}

bool read_atom_name(const char* p, char (&out)[5]) {
  if (*p == ' ') {
    ++p;
    return read_word(p, out, sizeof out, 3);
  }
  return read_word(p, out, sizeof out, 4);
}

}  // namespace protkit::structfile
