// Blank-padded file names and the one-line reports of the module (not
// exported).
#ifndef PROTKIT_CHAINBUILD_NAMES_H
#define PROTKIT_CHAINBUILD_NAMES_H

#include <cstddef>

#include "chainbuild.h"

namespace chainbuild {

// A name argument of CHAINBUILD_NAMELEN blank-padded characters, as a C
// string. The name stops at the first NUL too, so a short C string passed
// by a C caller is never read past its end.
struct FileName {
  char path[CHAINBUILD_NAMELEN + 1];
  bool standard_stream;  // a blank first character, an empty name or NULL
};

FileName parse_name(const char* name) noexcept;

// Writes a formatted report into the caller's buffer (if any), cut to fit.
void put_report(char* report, std::size_t size, const char* format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

// Copies a field of the input into a printable, quoted form for a report.
void quote_field(const char* text, std::size_t len, char* out, std::size_t room) noexcept;

}  // namespace chainbuild

#endif
