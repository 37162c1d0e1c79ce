// The ATOM/HETATM card text, built column by column without the format
// machinery of printf, which would otherwise dominate the writing of large
// files (std::to_chars rounds exactly as printf does).
#include "atom_card.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace protkit::pdbcard {

// "%.Nf" of a double with at most 3 decimals and a magnitude below 2^52,
// written straight from its bits: the value is m * 2^-s exactly, so
// m * 10^N (below 2^63) shifted right by s, rounded to nearest with ties
// to even on the bits shifted out, is the whole number of units of the
// last decimal that printf gives.  The end of the text, or null for a value
// it does not take (the caller then asks std::to_chars).
char* put_fixed_bits(char* out, double value, int precision) {
  if (precision < 0 || precision > 3) return nullptr;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const auto exponent = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0x7ff) return nullptr;  // not finite
  int shift = 1074;                       // subnormal: mantissa * 2^-1074
  if (exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    shift = 1075 - exponent;
  }
  if (shift <= 0) return nullptr;  // 2^52 and beyond
  static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000};
  const std::uint64_t scaled = mantissa * kScale[precision];
  std::uint64_t units = 0;
  if (shift < 64) {
    units = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (units & 1) != 0)) ++units;
  }  // a shift of 64 or more leaves less than half a unit (scaled is below 2^63): 0
  char* p = out;
  if (negative) *p++ = '-';
  const std::uint64_t whole = units / kScale[precision];
  p = std::to_chars(p, p + 24, whole).ptr;
  if (precision > 0) {
    *p++ = '.';
    std::uint64_t fraction = units % kScale[precision];
    for (int k = precision - 1; k >= 0; --k) {
      p[k] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    p += precision;
  }
  return p;
}

namespace {

// "%Ns": right-aligned in at least `width` columns, never cut.
void put_right(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

// "%-N.Ns": at most `width` characters, left-aligned in `width` columns.
void put_left_cut(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() > width) text = text.substr(0, width);
  out.append(text);
  out.append(width - text.size(), ' ');
}

// A number's text in its field: right-aligned, and when it is wider either
// kept whole (widen) or replaced by asterisks (stars). `valid` false also
// means asterisks under stars.
void put_number(std::string& out, std::string_view text, std::size_t width, Fit fit,
                bool valid = true) {
  if (fit == Fit::stars && (!valid || text.size() > width)) {
    out.append(width, '*');
    return;
  }
  put_right(out, text, width);
}

// A text field: right-aligned ("%3s"); cut to its field under stars.
void put_text(std::string& out, std::string_view text, std::size_t width, Fit fit) {
  if (fit == Fit::stars && text.size() > width) text = text.substr(0, width);
  put_right(out, text, width);
}

void put_int(std::string& out, long long value, std::size_t width, Fit fit) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  put_number(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), width, fit);
}

void put_fixed(std::string& out, double value, std::size_t width, int precision, Fit fit) {
  char digits[400];  // room for any double in fixed notation
  char* end = put_fixed_bits(digits, value, precision);
  if (end == nullptr)
    end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision)
              .ptr;
  put_number(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), width, fit,
             std::isfinite(value));
}

}  // namespace

void append_atom_name(std::string& out, std::string_view name) {
  if (name.size() == 4) {
    out.append(name);
  } else {
    out += ' ';
    put_left_cut(out, name, 3);
  }
}

void append_atom_card(std::string& out, const AtomCard& a, Fit fit) {
  constexpr std::size_t kSerialEnd = 11;  // the serial ends in column 11
  if (fit == Fit::stars && a.record.size() < 6) {
    out.append(a.record);
    put_int(out, a.serial, kSerialEnd - a.record.size(), fit);
  } else {
    put_left_cut(out, a.record, 6);
    if (!a.serial_text.empty())
      out.append(a.serial_text);
    else
      put_int(out, a.serial, 5, fit);
  }
  out += ' ';
  append_atom_name(out, a.name);
  out += a.alt_loc;
  if (a.res_name_to_21 && a.res_name.size() == 4) {
    out.append(a.res_name);
  } else {
    put_text(out, a.res_name, 3, fit);
    out += ' ';
  }
  out += a.chain_id;
  if (!a.res_num_text.empty())
    out.append(a.res_num_text);
  else
    put_int(out, a.res_num, 4, fit);
  out += a.ins_code;
  out += "   ";
  put_fixed(out, a.x, 8, 3, fit);
  put_fixed(out, a.y, 8, 3, fit);
  put_fixed(out, a.z, 8, 3, fit);
  put_fixed(out, a.occupancy, 6, 2, fit);
  put_fixed(out, a.b_factor, 6, 2, fit);
  if (a.element.empty() && a.segment.empty()) return;
  out.append(6, ' ');
  put_left_cut(out, a.segment, 4);
  if (a.element.empty()) return;
  put_text(out, a.element, 2, fit);
  put_text(out, a.charge, 2, fit);
}

}  // namespace protkit::pdbcard
