// Helpers for the chainbuild tests: trace lines in PDB columns, rebuilding
// from text in memory, and fresh stores.
#ifndef PROTKIT_TESTS_CHAINBUILD_TRACE_TEXT_H
#define PROTKIT_TESTS_CHAINBUILD_TRACE_TEXT_H

#include <protkit/chainbuild.h>

#include <array>
#include <string>
#include <vector>

namespace chainbuild_test {

using Vec = std::array<float, 3>;

// One C-alpha ATOM record, 80 columns, coordinates written %8.3f.
std::string ca_line(const char* resnam, int resnum, const Vec& xyz, char chain = 'A',
                    char altloc = ' ', char icode = ' ');

// The same with the three coordinate fields given as raw 8-column texts.
std::string ca_line_raw(const char* resnam, const char* resnum4, const char* x8, const char* y8,
                        const char* z8, char chain = 'A');

// Trace lines for the positions, residue numbers from 1, all named `resnam`.
std::string trace_of(const std::vector<Vec>& cas, const char* resnam = "ALA", char chain = 'A');

// C-alpha positions along an ideal alpha helix well away from the origin.
std::vector<Vec> helix(int n);

// Runs tryatomgfile on the text; the report lands in `report`.
int build(const std::string& text, std::string* report = nullptr);

// Writes the text to a fresh file in the test's scratch folder; returns its path.
std::string write_temp(const std::string& text, const std::string& stem);

// Reads a whole file.
std::string slurp(const std::string& path);

// A 160-character blank-padded name argument.
std::array<char, CHAINBUILD_NAMELEN> padded(const std::string& name);

double distance(const float a[3], const float b[3]);
bool all_finite(const float (*v)[3], int n);

// Zeroes both stores, as at program start.
void clear_stores();

}  // namespace chainbuild_test

#endif
