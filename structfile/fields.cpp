// The field readers that are not inline: the general number text and the
// residue names.
#include "fields.h"

#include <charconv>
#include <system_error>

#include "structfile.h"

namespace protkit::structfile {

bool read_float_text(const char*& q, float& value) {
  float parsed = 0.0f;
  const auto [end, ec] = std::from_chars(q, q + std::strlen(q), parsed, std::chars_format::general);
  if (ec != std::errc()) return false;
  value = parsed;
  q = end;
  return true;
}

bool read_residue_code(const char*& p, char& code) {
  char name[4];
  if (!read_word(p, name, sizeof name, 3)) return false;
  code = static_cast<char>(aa_code31(name));
  return true;
}

}  // namespace protkit::structfile
