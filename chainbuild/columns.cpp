#include "columns.h"

#include <charconv>
#include <cstring>

namespace chainbuild {
namespace {

// Number fields are at most eight columns; this holds one without its
// blanks plus the leading zeros and point that the implied decimals need.
constexpr std::size_t kNumberRoom = 24;

// Copies the field without its blanks. False when it does not fit (it
// always does for the fixed fields of a trace line).
bool squeeze(std::string_view field, char* out, std::size_t room, std::size_t& len) noexcept {
  len = 0;
  for (char ch : field) {
    if (ch == ' ') continue;
    if (len + 1 >= room) return false;
    out[len++] = ch;
  }
  return true;
}

bool is_digit(char ch) noexcept { return ch >= '0' && ch <= '9'; }

// A number field without its blanks, with its sign split off: the digits
// start at buf[start] and end at buf[len].
struct FieldText {
  char buf[kNumberRoom];
  std::size_t len = 0;
  std::size_t start = 0;
  bool negative = false;
};

bool split_field(std::string_view field, FieldText& t) noexcept {
  if (!squeeze(field, t.buf, sizeof t.buf, t.len)) return false;
  if (t.len > 0 && (t.buf[0] == '+' || t.buf[0] == '-')) {
    t.negative = t.buf[0] == '-';
    t.start = 1;
  }
  return true;
}

}  // namespace

bool read_line(std::FILE* in, Line& line) noexcept {
  std::memset(line.text, ' ', sizeof line.text);
  std::size_t raw = 0;  // characters of the line, however long
  int last = EOF;
  int ch;
  while ((ch = getc_unlocked(in)) != EOF) {
    if (ch == '\n') break;
    if (raw < sizeof line.text) line.text[raw] = static_cast<char>(ch);
    ++raw;
    last = ch;
  }
  if (ch == EOF && raw == 0) return false;
  if (last == '\r' && raw <= sizeof line.text) line.text[raw - 1] = ' ';
  return true;
}

bool read_integer(std::string_view field, std::int32_t& value) noexcept {
  FieldText t;
  if (!split_field(field, t)) return false;
  if (t.len == 0) {
    value = 0;
    return true;
  }
  const char* const buf = t.buf;
  const std::size_t len = t.len, start = t.start;
  const bool negative = t.negative;
  if (start == len) return false;
  for (std::size_t i = start; i < len; ++i) {
    if (!is_digit(buf[i])) return false;
  }
  std::int64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(buf + start, buf + len, magnitude);
  if (ec != std::errc() || end != buf + len || magnitude > INT32_MAX) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

bool read_coordinate(std::string_view field, float& value) noexcept {
  FieldText t;
  if (!split_field(field, t)) return false;
  if (t.len == 0) {
    value = 0.0f;
    return true;
  }
  const char* const buf = t.buf;
  const std::size_t len = t.len, start = t.start;
  const bool negative = t.negative;
  std::size_t digits = 0, points = 0;
  for (std::size_t i = start; i < len; ++i) {
    if (is_digit(buf[i])) {
      ++digits;
    } else if (buf[i] == '.') {
      ++points;
    } else {
      return false;
    }
  }
  if (digits == 0 || points > 1) return false;

  // Written out with its decimal point, the number converts exactly as a
  // decimal text would: "125" becomes "0.125", "-12345" becomes "12.345".
  char text[kNumberRoom + 4];
  std::size_t tlen = 0;
  if (points == 1) {
    std::memcpy(text, buf + start, len - start);
    tlen = len - start;
  } else {
    const std::size_t whole = digits > 3 ? digits - 3 : 0;
    if (whole == 0) text[tlen++] = '0';
    std::memcpy(text + tlen, buf + start, whole);
    tlen += whole;
    text[tlen++] = '.';
    for (std::size_t pad = digits; pad < 3; ++pad) text[tlen++] = '0';
    std::memcpy(text + tlen, buf + start + whole, digits - whole);
    tlen += digits - whole;
  }
  float magnitude = 0.0f;
  const auto [end, ec] = std::from_chars(text, text + tlen, magnitude, std::chars_format::fixed);
  if (ec != std::errc() || end != text + tlen) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace chainbuild
