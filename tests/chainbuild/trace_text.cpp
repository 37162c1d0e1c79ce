/*
 * Makes C-alpha traces as text, feeds them to tryatomgfile and offers small checks on coordinates.
 * Positions from helix can go through trace_of, which writes one ca_line per position, to build,
 * which opens the text as a stream and hands back the status and report. The globals cas and atoms
 * outlive each call; clear_stores zeroes both.
 */
#include "trace_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "scratch.h"

namespace chainbuild_test {

std::string ca_line(const char* resnam, int resnum, const Vec& xyz, char chain, char altloc,
                    char icode) {
  char buf[96];
  std::snprintf(
      buf, sizeof buf, "ATOM  %5d  CA %c%3.3s %c%4d%c   %8.3f%8.3f%8.3f  1.00 20.00           C  ",
      resnum, altloc, resnam, chain, resnum, icode, double(xyz[0]), double(xyz[1]), double(xyz[2]));
  return std::string(buf) + "\n";
}

std::string ca_line_raw(const char* resnam, const char* resnum4, const char* x8, const char* y8,
                        const char* z8, char chain) {
  // Width and precision together pad short texts on the left and cut long ones, so even malformed
  // numbers keep the later fields in their columns.
  char buf[96];
  std::snprintf(buf, sizeof buf, "ATOM      1  CA  %3.3s %c%4.4s    %8.8s%8.8s%8.8s  1.00 20.00",
                resnam, chain, resnum4, x8, y8, z8);
  return std::string(buf) + "\n";
}

std::string trace_of(const std::vector<Vec>& cas_positions, const char* resnam, char chain) {
  std::string text;
  for (std::size_t i = 0; i < cas_positions.size(); ++i) {
    text += ca_line(resnam, static_cast<int>(i + 1), cas_positions[i], chain);
  }
  return text;
}

std::vector<Vec> helix(int n) {
  std::vector<Vec> out;
  for (int i = 0; i < n; ++i) {
    // Each residue turns 100 degrees and rises 1.5, at radius 2.3 around the axis x = 20, y = 10:
    // i = 0 gives (22.3, 10, 5) and i = 1 gives (19.601, 12.265, 6.5).
    const double t = i * 100.0 * M_PI / 180.0;
    // Rounded to the three decimals of the trace lines, so that what is read
    // back equals what was written.
    auto r3 = [](double v) { return float(std::round(v * 1000.0) / 1000.0); };
    out.push_back({r3(20.0 + 2.3 * std::cos(t)), r3(10.0 + 2.3 * std::sin(t)), r3(5.0 + 1.5 * i)});
  }
  return out;
}

int build(const std::string& text, std::string* report) {
  // fmemopen refuses an empty buffer; an empty temporary file stands in.
  std::FILE* in =
      text.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  EXPECT_NE(in, nullptr);
  // Starts as an empty string, so the report is well defined even when nothing is written to it.
  char buf[512] = "";
  const int status = tryatomgfile(in, "trace", buf, sizeof buf);
  std::fclose(in);
  if (report) *report = buf;
  return status;
}

std::string write_temp(const std::string& text, const std::string& stem) {
  return test_support::write_scratch(stem, text);
}

std::string slurp(const std::string& path) { return test_support::read_file(path); }

std::array<char, CHAINBUILD_NAMELEN> padded(const std::string& name) {
  std::array<char, CHAINBUILD_NAMELEN> out;
  out.fill(' ');
  // A name longer than the array is cut, and no terminating null is added.
  std::memcpy(out.data(), name.data(), std::min(name.size(), out.size()));
  return out;
}

double distance(const float a[3], const float b[3]) {
  double s = 0;
  for (int k = 0; k < 3; ++k) s += (double(a[k]) - b[k]) * (double(a[k]) - b[k]);
  return std::sqrt(s);
}

bool all_finite(const float (*v)[3], int n) {
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(v[i][k])) return false;
  return true;
}

void clear_stores() {
  std::memset(&cas, 0, sizeof cas);
  std::memset(&atoms, 0, sizeof atoms);
}

}  // namespace chainbuild_test
