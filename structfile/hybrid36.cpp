// Hybrid-36 reading and writing.
#include "hybrid36.h"

#include <cstring>

#include "card_text.h"
#include "structfile.h"

namespace protkit::structfile {
namespace {

// 10^width and 36^(width-1), for the widths the records use.
long long decimal_limit(std::size_t width) { return width == 5 ? 100000 : 10000; }
long long letter_step(std::size_t width) {
  return width == 5 ? 36LL * 36 * 36 * 36 : 36LL * 36 * 36;
}

// The value of a base-36 digit of one case, -1 for any other character.
int digit36(char c, bool upper) {
  // Letters of the other case are refused, so a mixed number such as "Ab00" is not read.
  if (c >= '0' && c <= '9') return c - '0';
  if (upper && c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (!upper && c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Reads `width` characters from p, the first of which must be a letter; plain decimals return
// false and are left to the caller. `out` is set only on success.
bool hy36_read(const char* p, std::size_t width, int& out) {
  if (width != 4 && width != 5) return false;
  const char first = p[0];
  const bool upper = first >= 'A' && first <= 'Z';
  const bool lower = first >= 'a' && first <= 'z';
  if (!upper && !lower) return false;
  long long value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const int d = digit36(p[i], upper);
    if (d < 0) return false;
    value = value * 36 + d;
  }
  // The first letter stands for 10, so the upper-case numbers begin at
  // 10 * 36^(width-1), which stands for 10^width.
  value += decimal_limit(width) - 10 * letter_step(width);
  // Lower case goes on where the 26 upper-case letters end: in four columns "a000" is 10000 + 26 *
  // 46656 = 1223056.
  if (lower) value += 26 * letter_step(width);
  out = static_cast<int>(value);
  return true;
}

// Appends the number and returns 0 for decimal, 1 for hybrid-36 and -1 for a value outside both
// ranges, which is still appended in decimal.
int hy36_put(std::string& out, long long value, std::size_t width) {
  const long long limit = decimal_limit(width);
  const long long step = letter_step(width);
  // The minus sign takes one of the columns.
  const long long lowest = width == 5 ? -9999 : -999;
  if (value >= lowest && value < limit) {
    put_int(out, value, width);
    return 0;
  }
  if (value < limit || value >= limit + 52 * step) {
    put_int(out, value, width);
    return -1;
  }
  // In four columns 10000 becomes 466560, which is "A000" in base 36.
  long long code = value - limit + 10 * step;  // upper case: 10*36^(w-1) ...
  bool upper = true;
  if (value >= limit + 26 * step) {
    code -= 26 * step;
    upper = false;
  }
  char digits[5];
  // Digits come out last first, so the array is filled from its end.
  for (std::size_t i = width; i-- > 0;) {
    const int d = static_cast<int>(code % 36);
    code /= 36;
    digits[i] = static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
  }
  out.append(digits, width);
  return 1;
}

}  // namespace protkit::structfile

// `out` needs width + 1 characters. On failure it is left as an empty text.
extern "C" int pdb_hybrid36(char* out, long long value, int width) {
  if (out == nullptr) return -1;
  if (width != 4 && width != 5) {
    out[0] = '\0';
    return -1;
  }
  try {
    std::string text;
    const int kind = protkit::structfile::hy36_put(text, value, static_cast<std::size_t>(width));
    // The decimal text of an out-of-range value may be wider than the caller's buffer, so it is
    // dropped before the copy.
    if (kind < 0) text.clear();
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return kind;
  } catch (...) {
    out[0] = '\0';
    return -1;
  }
}
