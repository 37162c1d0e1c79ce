// Hybrid-36 numbers: how serial numbers (5 columns) and residue numbers
// (4 columns) of PDB records reach beyond what their columns hold in
// decimal, as molecular-dynamics programs, gemmi and cctbx write them.
//
// A value that fits the columns in decimal is written in decimal.  Above
// that come upper-case base-36 numbers of the full width whose first
// character is a letter ("A0000" is 100000 and "ZZZZZ" 43770015 in five
// columns; "A000" is 10000 and "ZZZZ" 1223055 in four), then the same with
// lower-case letters ("a0000" 43770016 to "zzzzz" 87440031; "a000" 1223056
// to "zzzz" 2436111).  Negative values stay decimal (down to -9999 and
// -999).
#ifndef PROTKIT_STRUCTFILE_HYBRID36_H
#define PROTKIT_STRUCTFILE_HYBRID36_H

#include <cstddef>
#include <string>

namespace protkit::structfile {

// The `width` characters at p (4 or 5) read as a hybrid-36 number of the
// letter kinds: all of one case (digits beside them), the first a letter.
// False, and `out` unchanged, for anything else, decimal text included:
// callers read decimal first, as they always have.
// Rare in files and called only where decimal failed, so kept out of line,
// away from the readers' hot paths.
[[gnu::cold, gnu::noinline]] bool hy36_read(const char* p, std::size_t width, int& out);

// Appends `value` right-aligned in `width` columns (4 or 5): decimal when
// it fits, else hybrid-36.  Returns 0 for decimal, 1 for hybrid-36, and -1
// when the value lies outside both: it then goes out in decimal, wider than
// its columns.
int hy36_put(std::string& out, long long value, std::size_t width);

}  // namespace protkit::structfile

#endif
