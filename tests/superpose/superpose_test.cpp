// Centring and best rotation on point sets with exact answers: known
// rotations, self-comparison, mirror images, weights and the rank failure.
#include <protkit/superpose.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "point_set.h"

namespace {

using protkit_test::new_rotation;
using protkit_test::PointSet;
using protkit_test::Rotation;

// Four points not in one plane, not centred.
const PointSet kTetra({{1, 2, 3}, {4, 2, 3}, {1, 6, 3}, {1, 2, 8}, {2.5, 3.5, 4.5}});

using Mat3 = std::array<std::array<double, 3>, 3>;

Mat3 rotation_about(const std::array<double, 3>& axis, double degrees) {
  const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const double x = axis[0] / n, y = axis[1] / n, z = axis[2] / n;
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a), t = 1 - c;
  return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
           {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
           {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

PointSet moved(const PointSet& set, const Mat3& r, const std::array<double, 3>& shift) {
  PointSet out(set);
  for (unsigned int k = 0; k < set.size(); ++k)
    for (int i = 0; i < 3; ++i)
      out[k][i] = r[i][0] * set[k][0] + r[i][1] * set[k][1] + r[i][2] * set[k][2] + shift[i];
  return out;
}

void expect_rotation(double** r, const Mat3& expected, double tolerance) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i][j], expected[i][j], tolerance) << i << "," << j;
}

double determinant(double** r) {
  return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
         r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
         r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

TEST(CenterVectors, NoPointsReturnsNullAndLeavesTheCentre) {
  double c[3] = {9, 9, 9};
  const double w[1] = {1};
  EXPECT_EQ(center_vectors(nullptr, c, w, 0), nullptr);
  EXPECT_EQ(center_vectors(nullptr, nullptr, w, 0), nullptr);
  EXPECT_EQ(c[0], 9);
  EXPECT_EQ(c[2], 9);
}

TEST(CenterVectors, WeightedCentreOnOneAxis) {
  // Points at 0 and 4 with weights 1 and 3: the centre is 3.
  PointSet v({{0, 5, -1}, {4, 5, -1}});
  const double w[2] = {1, 3};
  double c[3];
  EXPECT_EQ(center_vectors(v.rows(), c, w, 2), c);
  EXPECT_DOUBLE_EQ(c[0], 3);
  EXPECT_DOUBLE_EQ(c[1], 5);
  EXPECT_DOUBLE_EQ(c[2], -1);
  EXPECT_DOUBLE_EQ(v[0][0], -3);
  EXPECT_DOUBLE_EQ(v[1][0], 1);
  EXPECT_DOUBLE_EQ(v[1][1], 0);
}

TEST(CenterVectors, AllocatesTheCentreWhenNoneIsPassed) {
  PointSet v(kTetra);
  const double w[5] = {1, 1, 1, 1, 1};
  double* c = center_vectors(v.rows(), nullptr, w, v.size());
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(c[0], 9.5 / 5);
  EXPECT_DOUBLE_EQ(c[1], 15.5 / 5);
  EXPECT_DOUBLE_EQ(c[2], 21.5 / 5);
  std::free(c);  // the caller owns it
}

TEST(BestRot, RankBelowThreeIsReportedAndLeavesTheRotation) {
  const struct {
    const char* name;
    PointSet points;
    int rank;
  } cases[] = {
      {"three points", PointSet({{0, 0, 0}, {1, 0, 0}, {0, 2, 1}}), 2},
      {"points in a plane", PointSet({{0, 0, 1}, {3, 0, 1}, {0, 4, 1}, {5, 5, 1}, {-2, 1, 1}}), 2},
      {"points on a line", PointSet({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}}), 1},
      {"one point", PointSet({{1, 2, 3}}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointSet x(c.points), y(moved(c.points, rotation_about({1, 2, 3}, 40), {1, -2, 0.5}));
    const std::vector<double> w(x.size(), 1.0);
    Rotation r = new_rotation();
    double cx[3], cy[3];
    testing::internal::CaptureStderr();
    EXPECT_EQ(supermac(w.data(), x.rows(), y.rows(), x.size(), cx, cy, r.get()), -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "? best_rot(): Rank " + std::to_string(c.rank) + "<3\n");
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(r[i][j], 7.0);
    // Both sets stay centred.
    for (int a = 0; a < 3; ++a) {
      double sx = 0, sy = 0;
      for (unsigned int k = 0; k < x.size(); ++k) {
        sx += x[k][a];
        sy += y[k][a];
      }
      EXPECT_NEAR(sx, 0, 1e-12);
      EXPECT_NEAR(sy, 0, 1e-12);
    }
  }
}

TEST(BestRot, KnownRotationsAreRecoveredWithZeroDeviation) {
  const struct {
    const char* name;
    Mat3 rotation;
  } cases[] = {
      {"identity", rotation_about({0, 0, 1}, 0)},
      {"90 degrees about z", {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
      {"180 degrees about x", rotation_about({1, 0, 0}, 180)},
      {"180 degrees about a diagonal", rotation_about({1, 1, 0}, 180)},
      {"123 degrees about (1, -2, 0.3)", rotation_about({1, -2, 0.3}, 123)},
      {"1e-6 degrees about y", rotation_about({0, 1, 0}, 1e-6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointSet x(kTetra), y(moved(kTetra, c.rotation, {10, -20, 30}));
    const std::vector<double> w(x.size(), 1.0);
    Rotation r = new_rotation();
    double cx[3], cy[3];
    EXPECT_NEAR(supermac(w.data(), x.rows(), y.rows(), x.size(), cx, cy, r.get()), 0, 1e-12);
    expect_rotation(r.get(), c.rotation, 1e-12);
    // The moved copy of the original points lands on the second set.
    PointSet back(kTetra), target(moved(kTetra, c.rotation, {10, -20, 30}));
    transform_vectors(back.rows(), back.size(), cx, r.get(), cy);
    for (unsigned int k = 0; k < back.size(); ++k)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[k][i], target[k][i], 1e-11);
  }
}

TEST(BestRot, TinyAndHugeCoordinatesGiveTheSameRotation) {
  // The correlation matrix of coordinates near 1e-100 or 1e60 has elements
  // whose squares leave the range of doubles; the fit must not notice.
  const Mat3 rot = rotation_about({1, -2, 0.3}, 123);
  for (double scale : {1e-100, 1e-60, 1e60, 1e100}) {
    SCOPED_TRACE(scale);
    std::vector<std::array<double, 3>> pts;
    for (unsigned int k = 0; k < kTetra.size(); ++k)
      pts.push_back({kTetra[k][0] * scale, kTetra[k][1] * scale, kTetra[k][2] * scale});
    PointSet x(pts), y(moved(PointSet(pts), rot, {0, 0, 0}));
    const std::vector<double> w(x.size(), 1.0);
    Rotation r = new_rotation();
    testing::internal::CaptureStderr();
    const double rmsd = supermac(w.data(), x.rows(), y.rows(), x.size(), nullptr, nullptr, r.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NEAR(rmsd / scale, 0, 1e-12);
    expect_rotation(r.get(), rot, 1e-12);
  }
}

TEST(BestRot, MirrorImageGivesAProperRotation) {
  // z negated: the best orthogonal fit is the mirror, which is refused.
  PointSet x(kTetra), y(kTetra);
  for (unsigned int k = 0; k < y.size(); ++k) y[k][2] = -y[k][2];
  const std::vector<double> w(x.size(), 1.0);
  Rotation r = new_rotation();
  const double rmsd = supermac(w.data(), x.rows(), y.rows(), x.size(), nullptr, nullptr, r.get());
  EXPECT_GT(rmsd, 0.1);
  EXPECT_NEAR(determinant(r.get()), 1.0, 1e-12);
  // The deviation is what this rotation leaves.
  double sum = 0;
  for (unsigned int k = 0; k < x.size(); ++k)
    for (int i = 0; i < 3; ++i) {
      const double d = r[i][0] * x[k][0] + r[i][1] * x[k][1] + r[i][2] * x[k][2] - y[k][i];
      sum += d * d;
    }
  EXPECT_NEAR(rmsd, std::sqrt(sum / x.size()), 1e-12);
}

TEST(BestRot, WeightsDecideWhichPointsFit) {
  // The first five points are a rigid copy; the sixth is moved away but has
  // weight zero, so the fit is exact and the deviation 0.
  PointSet x({{1, 2, 3}, {4, 2, 3}, {1, 6, 3}, {1, 2, 8}, {2.5, 3.5, 4.5}, {0, 0, 0}});
  const Mat3 rot = rotation_about({0.3, 0.2, 1}, 75);
  PointSet y(moved(x, rot, {1, 1, 1}));
  y[5][0] += 5;
  const double w[6] = {1, 2, 0.5, 3, 1, 0};
  double cx[3], cy[3];
  Rotation r = new_rotation();
  EXPECT_NEAR(supermac(w, x.rows(), y.rows(), 6, cx, cy, r.get()), 0, 1e-12);
  expect_rotation(r.get(), rot, 1e-12);
  // The centres are the weighted ones.
  const double wsum = 7.5;
  EXPECT_NEAR(cx[0], (1 + 8 + 0.5 + 3 + 2.5) / wsum, 1e-14);

  // With weight 1 on the moved point the fit is no longer exact, and the
  // deviation is the weighted one: doubling all weights changes nothing.
  const double w1[6] = {1, 1, 1, 1, 1, 1}, w2[6] = {2, 2, 2, 2, 2, 2};
  PointSet x1(x), y1(y), x2(x), y2(y);
  const double d1 = supermac(w1, x1.rows(), y1.rows(), 6, nullptr, nullptr, r.get());
  const double d2 = supermac(w2, x2.rows(), y2.rows(), 6, nullptr, nullptr, r.get());
  EXPECT_GT(d1, 0.1);
  EXPECT_NEAR(d1, d2, 1e-12);
}

TEST(BestRot, NoisyCopyMatchesTheDirectDeviation) {
  // Random points, rotated, shifted and jittered: the deviation returned is
  // the one the returned rotation leaves, and no rotation nearby does better.
  std::mt19937 rng(5);
  std::normal_distribution<double> coord(0, 10), jitter(0, 0.3);
  std::vector<std::array<double, 3>> pts(200);
  for (auto& p : pts) p = {coord(rng), coord(rng), coord(rng)};
  PointSet x(pts), y(moved(PointSet(pts), rotation_about({2, -1, 1}, 200), {3, 4, 5}));
  for (unsigned int k = 0; k < y.size(); ++k)
    for (int i = 0; i < 3; ++i) y[k][i] += jitter(rng);
  const std::vector<double> w(x.size(), 1.0);
  Rotation r = new_rotation();
  const double rmsd = supermac(w.data(), x.rows(), y.rows(), x.size(), nullptr, nullptr, r.get());
  auto deviation = [&](const Mat3& m) {
    double sum = 0;
    for (unsigned int k = 0; k < x.size(); ++k)
      for (int i = 0; i < 3; ++i) {
        const double d = m[i][0] * x[k][0] + m[i][1] * x[k][1] + m[i][2] * x[k][2] - y[k][i];
        sum += d * d;
      }
    return std::sqrt(sum / x.size());
  };
  Mat3 best;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) best[i][j] = r[i][j];
  EXPECT_NEAR(rmsd, deviation(best), 1e-12);
  EXPECT_NEAR(rmsd, 0.3 * std::sqrt(3.0), 0.1);
  for (const std::array<double, 3> axis : {std::array<double, 3>{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) {
    const Mat3 turn = rotation_about(axis, 0.5);
    Mat3 nearby{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) nearby[i][j] += turn[i][k] * best[k][j];
    EXPECT_GT(deviation(nearby), rmsd);
  }
}

TEST(BestRot, NotANumberInGivesNotANumberOut) {
  // Weights that sum to 0 are not caught: the centres are 0/0 or x/0, the
  // centred sets and the correlation hold no numbers, and the deviation is
  // NaN, without the rank message or any other. A NaN coordinate is the same.
  const struct {
    const char* name;
    std::vector<double> w;
    int nan_point;  // -1 for none
  } cases[] = {
      {"weights all zero", {0, 0, 0, 0, 0}, -1},
      {"weights that cancel", {1, -1, 2, -2, 0}, -1},
      {"a NaN coordinate", {1, 1, 1, 1, 1}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointSet x(kTetra), y(moved(kTetra, rotation_about({0, 0, 1}, 30), {1, 2, 3}));
    if (c.nan_point >= 0) y[c.nan_point][1] = std::nan("");
    Rotation r = new_rotation();
    double cx[3], cy[3];
    testing::internal::CaptureStderr();
    const double rmsd = supermac(c.w.data(), x.rows(), y.rows(), x.size(), cx, cy, r.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::isnan(rmsd)) << rmsd;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isnan(r[i][j]));
    if (c.nan_point < 0) {
      EXPECT_FALSE(std::isfinite(cx[0]));
    }
  }
}

TEST(BestRot, NullArgumentsAreRefused) {
  PointSet x(kTetra);
  const double w[5] = {1, 1, 1, 1, 1};
  testing::internal::CaptureStderr();
  EXPECT_EQ(best_rot(x.rows(), x.rows(), w, 5, nullptr), -1.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "? best_rot(): Invalid arguments\n");
}

}  // namespace
