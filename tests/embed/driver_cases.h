// Inputs and helpers that the tests of both embedding libraries use.
#ifndef PROTKIT_TESTS_EMBED_DRIVER_CASES_H
#define PROTKIT_TESTS_EMBED_DRIVER_CASES_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <protkit/embed_core.h>

#include "embed_fixtures.h"

namespace embed_test {

// Wanted distances (not squared), weights and room for coordinates of one
// driver call.
struct DriverInput {
  int n;
  Matrix dw, w, x;

  explicit DriverInput(const std::vector<Point>& points)
      : n(static_cast<int>(points.size())),
        dw(distances(points, false)),
        w(filled_triangular(n, 1.0)),
        x(Matrix::square(n < 3 ? 3 : n)) {
    for (int i = 0; i < x.order(); ++i)
      for (int k = 0; k < x.order(); ++k) x[i][k] = 0.25 * (i + 1) + k;
  }

  // Distances given pair by pair: the lower triangle without the diagonal,
  // row by row.
  DriverInput(int count, const std::vector<double>& pairs)
      : n(count),
        dw(filled_triangular(count, 0.0)),
        w(filled_triangular(count, 1.0)),
        x(Matrix::square(count < 3 ? 3 : count)) {
    std::size_t at = 0;
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) dw[i][j] = pairs[at++];
    for (int i = 0; i < x.order(); ++i)
      for (int k = 0; k < x.order(); ++k) x[i][k] = 0.25 * (i + 1) + k;
  }
};

// Five points of a real set in three dimensions.
inline const std::vector<Point> kSolid = {
    {0.0, 0.0, 0.0}, {3.0, 0.0, 0.0}, {0.0, 4.0, 0.0}, {1.0, 1.0, 5.0}, {-2.0, 1.5, 0.5}};

// Four points whose first three break the triangle inequality (1 + 1 < 10):
// the centre distance of point 1 is negative (-6) and stays so in every
// balancing pass. With weight 1 the blend would put every pair back at its
// wanted distance before the refinement; with weight 0.5 it does not, and
// no correction pass ever finds every pair in place.
inline DriverInput broken_four() {
  DriverInput in(4, {1, 10, 1, 5, 4, 5});
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) in.w[i][j] = 0.5;
  return in;
}

// Seven points of a real set with two distances spoilt (pair (1, 0) wants
// 1 instead of 3, pair (5, 2) wants 9) and three weights below 1, so that
// every part of a driver's output shows: the listing, three projection
// steps, bad pairs and a refinement that ends before its last pass or not.
inline DriverInput spoilt_seven() {
  DriverInput in(7, {1, 4, 5,    5.2, 5.48, 5.92, 2.55, 5.24, 3.24, 5.43, 3.46,
                     3, 9, 3.32, 4.3, 5.1,  3.32, 7.07, 4.12, 6.96, 3.74});
  in.w[6][5] = 0.0;
  in.w[3][2] = 0.5;
  in.w[4][1] = 0.75;
  return in;
}

// What rmsdev_dist of the library under test prints for one pair of points
// (squared distance as it is, squared wanted distance, weight).
inline std::string report_of_pair(double have2, double want2, double weight) {
  Matrix d = filled_triangular(2, 0.0), dw = filled_triangular(2, 0.0),
         w = filled_triangular(2, 0.0);
  d[1][0] = have2;
  dw[1][0] = want2;
  w[1][0] = weight;
  testing::internal::CaptureStdout();
  rmsdev_dist(d.get(), dw.get(), w.get(), 2);
  return testing::internal::GetCapturedStdout();
}

// The number of lines of `text` equal to `line`.
inline int count_lines(const std::string& text, const std::string& line) {
  int count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, end - at, line) == 0) ++count;
    at = end + 1;
  }
  return count;
}

// The number of lines of `text` that start with `prefix`.
inline int count_prefixed(const std::string& text, const std::string& prefix) {
  int count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, prefix.size(), prefix) == 0) ++count;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

// The text a stream received, read back from its start.
inline std::string stream_text(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[4096];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, got);
  return text;
}

// A driver's _to variant against the driver itself on the same input: the
// listing that the driver prints on stdout goes to the caller's stream
// instead, nothing reaches stdout, and the coordinates and the result agree
// bit for bit; with a NULL stream nothing is written anywhere.
template <typename Driver, typename DriverTo>
void expect_listing_follows_the_stream(Driver driver, DriverTo driver_to, DriverInput (*make)(),
                                       int mode) {
  DriverInput plain = make(), to_file = make(), silent = make();
  testing::internal::CaptureStdout();
  const int want = driver(plain.dw.get(), plain.w.get(), plain.n, plain.x.get(), mode);
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(printed.empty());

  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(driver_to(to_file.dw.get(), to_file.w.get(), to_file.n, to_file.x.get(), mode, f),
            want);
  EXPECT_EQ(driver_to(silent.dw.get(), silent.w.get(), silent.n, silent.x.get(), mode, nullptr),
            want);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(stream_text(f), printed);
  std::fclose(f);
  for (int i = 0; i < plain.n; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(to_file.x[i][k], plain.x[i][k]);
      EXPECT_EQ(silent.x[i][k], plain.x[i][k]);
    }
}

}  // namespace embed_test

#endif
