// The core routines that both embedding libraries carry: this file is built
// into the test program of each library, so each library's copy is checked.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <protkit/embed_core.h>

#include "embed_fixtures.h"

using embed_test::Matrix;
using embed_test::Point;

namespace {

// Squared distances of three points from the pair values (1,0), (2,1), (2,0).
Matrix three_point_distances(double d10, double d21, double d20) {
  Matrix d = Matrix::triangular(3);
  d[0][0] = d[1][1] = d[2][2] = 0.0;
  d[1][0] = d10;
  d[2][1] = d21;
  d[2][0] = d20;
  return d;
}

const std::vector<Point> kTetra = {
    {0.0, 0.0, 0.0}, {3.0, 0.0, 0.0}, {0.0, 4.0, 0.0}, {1.0, 1.0, 5.0}, {-2.0, 1.5, 0.5}};

TEST(CentreDist, MatchesCentroidDistancesOfARealPointSet) {
  Matrix d = embed_test::distances(kTetra, true);
  const int n = static_cast<int>(kTetra.size());
  std::vector<double> c(n);
  testing::internal::CaptureStderr();
  EXPECT_EQ(centre_dist(d.get(), n, c.data()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Point mean{};
  for (const auto& p : kTetra)
    for (int k = 0; k < 3; ++k) mean[k] += p[k] / n;
  for (int i = 0; i < n; ++i) {
    double r2 = 0.0;
    for (int k = 0; k < 3; ++k) r2 += (kTetra[i][k] - mean[k]) * (kTetra[i][k] - mean[k]);
    EXPECT_NEAR(c[i], r2, 1e-12) << "point " << i;
  }
  // The metric matrix is then the inner products about the centroid.
  Matrix g = Matrix::triangular(n);
  dist_metric(d.get(), g.get(), c.data(), n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double dot = 0.0;
      for (int k = 0; k < 3; ++k) dot += (kTetra[i][k] - mean[k]) * (kTetra[j][k] - mean[k]);
      EXPECT_NEAR(g[i][j], dot, 1e-12) << i << "," << j;
    }
}

TEST(CentreDist, ThreePointCases) {
  struct Case {
    const char* name;
    double d10, d21, d20;
    std::vector<double> centre;
    int negative;
    std::string messages;
  };
  const Case cases[] = {
      {"three points in a line", 1, 1, 4, {1.0, 0.0, 1.0}, 0, ""},
      {"broken triangle",
       1,
       1,
       100,
       {67.0 / 3, -32.0 / 3, 67.0 / 3},
       1,
       "! centre_dist: Cdist2[1]=-1.066667e+01\n"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Matrix d = three_point_distances(t.d10, t.d21, t.d20);
    std::vector<double> c(3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(centre_dist(d.get(), 3, c.data()), t.negative);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), t.messages);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], t.centre[i], 1e-12);
  }
}

TEST(MetricDist, UndoesDistMetricWhateverTheCentreDistancesHold) {
  Matrix d = three_point_distances(1, 1, 100);
  Matrix g = Matrix::triangular(3), back = Matrix::triangular(3);
  for (const std::vector<double>& c :
       {std::vector<double>{0.0, 0.0, 0.0}, std::vector<double>{5.0, -3.0, 2.5}}) {
    std::vector<double> centre = c;
    dist_metric(d.get(), g.get(), centre.data(), 3);
    metric_dist(g.get(), back.get(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(back[i][i], 0.0);
      for (int j = 0; j < i; ++j) EXPECT_NEAR(back[i][j], d[i][j], 1e-12);
    }
  }
}

TEST(DistMetric, NoPointsWritesNothing) { dist_metric(nullptr, nullptr, nullptr, 0); }

TEST(NewDistmat, UsesOnlyTheFirstDimCoordinates) {
  Matrix x = Matrix::square(3), d = Matrix::triangular(3);
  const double rows[3][3] = {{0, 0, 100}, {3, 4, -100}, {6, 8, 7}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) x[i][k] = rows[i][k];
  new_distmat(x.get(), 3, 2, d.get());
  EXPECT_EQ(d[1][0], 25.0);
  EXPECT_EQ(d[2][0], 100.0);
  EXPECT_EQ(d[2][1], 25.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d[i][i], 0.0);
}

TEST(TrieqBal, RepairCases) {
  struct Case {
    const char* name;
    int n;
    std::vector<double> lower;  // row-major lower triangle, diagonal included
    std::vector<double> repaired;
    float result, shift;
  };
  const Case cases[] = {
      {"everything within bounds", 3, {4, 1, 9, -2, 3, 1}, {4, 1, 9, -2, 3, 1}, 0.0f, 0.0f},
      {"pair above its bound", 2, {1, 3, 4}, {1, 1.9, 4}, 1.5f, 0.0f},
      {"pair below its bound", 2, {1, -3, 4}, {1, -1.9, 4}, 1.5f, 0.0f},
      {"negative diagonal lifted", 3, {-1, 0, 2, 0, 0, 3}, {1, 0, 4, 0, 0, 5}, 0.0f, -2.0f},
      {"lifted diagonal and a pair", 3, {-1, 3, 2, 0, 0, 3}, {1, 1.9, 4, 0, 0, 5}, 0.5f, -2.0f},
      {"pair exactly at its bound", 2, {1, 2, 4}, {1, 2, 4}, 0.0f, 0.0f},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Matrix g = Matrix::triangular(t.n);
    std::size_t at = 0;
    for (int i = 0; i < t.n; ++i)
      for (int j = 0; j <= i; ++j) g[i][j] = t.lower[at++];
    float shift = 99.0f;
    EXPECT_FLOAT_EQ(trieq_bal(g.get(), t.n, &shift), t.result);
    EXPECT_EQ(shift, t.shift);
    at = 0;
    for (int i = 0; i < t.n; ++i)
      for (int j = 0; j <= i; ++j) EXPECT_NEAR(g[i][j], t.repaired[at++], 1e-12) << i << "," << j;
  }
}

// A symmetric 5 x 5 matrix with the given eigenvalues: Q diag(values) Q^T
// for the orthogonal Householder matrix Q = I - 2 v v^T / v^T v.
struct SpectrumMatrix {
  static constexpr int n = 5;
  double q[n][n];
  Matrix g = Matrix::triangular(n);

  explicit SpectrumMatrix(const std::vector<double>& values) {
    const double v[n] = {1.0, -2.0, 0.5, 3.0, 1.5};
    double vv = 0.0;
    for (double a : v) vv += a * a;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) q[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * v[i] * v[j] / vv;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) {
        double s = 0.0;
        for (int k = 0; k < n; ++k) s += q[i][k] * values[k] * q[j][k];
        g[i][j] = s;
      }
  }
};

TEST(MetricProject, DimensionRuleAndQuality) {
  struct Case {
    std::vector<double> values;
    float shift;
    int dim, k;
    double quality;
  };
  const Case cases[] = {
      {{60, 30, 9.5, 0.3, 0.2}, 0.0f, 5, 3, 0.995},
      {{50, 30, 15, 4, 1}, 0.0f, 5, 4, 0.99},
      {{50, 30, 15, 3, 2}, 0.0f, 5, 4, 0.98},  // 5 reaches the share, cut to dim - 1
      {{40, 20, 10, 5, -1}, 0.0f, 5, 4, 75.0 / 76},
      {{40, 20, -1, -2, -3}, 0.0f, 5, 2, 60.0 / 66},  // third eigenvalue negative
      {{40, 20, 0, -2, -3}, 0.0f, 5, 3, 60.0 / 65},   // floor of three
      {{-1, -2, -3, -4, -5}, 0.0f, 5, 1, 1.0 / 15},
      {{40, 20, 0, -2, -3}, -4.0f, 5, 4, 74.0 / 75},  // all five raised above 0
      {{60, 30, 9.5, 0.3, 0.2}, 0.0f, 4, 3, 0.995},   // dim 4 gives at most 3
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << "eigenvalues " << t.values[0] << ", " << t.values[1] << ", "
                                    << t.values[2] << ", " << t.values[3] << ", " << t.values[4]
                                    << " shift " << t.shift << " dim " << t.dim);
    SpectrumMatrix m(t.values);
    Matrix x = Matrix::square(5);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j) x[i][j] = 7.0;
    float quality = 0.0f;
    const int k = metric_project(m.g.get(), 5, x.get(), t.shift, 0.99f, t.dim, &quality);
    ASSERT_EQ(k, t.k);
    EXPECT_NEAR(quality, t.quality, 1e-6);
    for (int j = 0; j < 5; ++j) {
      const double shifted = t.values[j] - (j < t.dim ? t.shift : 0.0f);
      for (int i = 0; i < 5; ++i) {
        if (j >= k) {
          EXPECT_EQ(x[i][j], 7.0) << "column " << j << " must keep its values";
        } else {
          // Eigenvector j is column j of Q, up to its sign; an axis whose
          // eigenvalue is not positive is 0.
          const double root = shifted > 0 ? std::sqrt(shifted) : 0.0;
          EXPECT_NEAR(std::fabs(x[i][j]), std::fabs(m.q[i][j]) * root, 1e-7) << i << "," << j;
          if (root == 0.0) {
            EXPECT_EQ(x[i][j], 0.0) << i << "," << j;
          }
          EXPECT_FALSE(std::isnan(x[i][j]));
        }
      }
    }
  }
}

TEST(MetricProject, RealPointSetKeepsThreeDimensions) {
  // n points in space: n - 3 eigenvalues are 0 up to rounding noise of
  // either sign, and the rule must see them as 0.
  for (int n = 4; n <= static_cast<int>(embed_test::kNine.size()); ++n) {
    SCOPED_TRACE(n);
    const std::vector<Point> points(embed_test::kNine.begin(), embed_test::kNine.begin() + n);
    Matrix d = embed_test::distances(points, true), g = Matrix::triangular(n);
    Matrix x = Matrix::square(n);
    std::vector<double> c(n);
    ASSERT_EQ(centre_dist(d.get(), n, c.data()), 0);
    dist_metric(d.get(), g.get(), c.data(), n);
    float quality = 0.0f;
    EXPECT_EQ(metric_project(g.get(), n, x.get(), 0.0f, 0.99f, n, &quality), 3);
    EXPECT_EQ(quality, 1.0f);
  }
}

TEST(MetricProject, RefusesTooFewPointsOrABadDimension) {
  SpectrumMatrix m({5, 4, 3, 2, 1});
  Matrix x = Matrix::square(5);
  float quality = -1.0f;
  for (auto [n, dim] : {std::pair{2, 2}, std::pair{5, 6}, std::pair{5, 1}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(metric_project(m.g.get(), n, x.get(), 0.0f, 0.99f, dim, &quality), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "? metric_project(): Invalid dimension\n");
  }
}

// Two or three points on a line, dim 1, for the correction pass.
struct LinePairs {
  int n;
  Matrix d, dw, w, x;
  explicit LinePairs(const std::vector<double>& at)
      : n(static_cast<int>(at.size())),
        d(Matrix::triangular(n)),
        dw(Matrix::triangular(n)),
        w(embed_test::filled_triangular(n, 1.0)),
        x(Matrix::square(n)) {
    for (int i = 0; i < n; ++i) {
      x[i][0] = at[i];
      for (int j = 0; j <= i; ++j) d[i][j] = dw[i][j] = (at[i] - at[j]) * (at[i] - at[j]);
    }
  }
  int pass() { return steric_xyz(d.get(), x.get(), dw.get(), w.get(), n, 1); }
};

TEST(StericXyz, TwoPointCorrections) {
  struct Case {
    const char* name;
    double want2, weight;
    int result;
    double x0, x1, d10;
  };
  const Case cases[] = {
      {"closes half the gap", 64.0, 1.0, 1, 0.5, 9.5, 81.0},
      {"within two per cent", 99.0, 1.0, 0, 0.0, 10.0, 100.0},
      {"weight 0 counts but moves nothing", 64.0, 0.0, 1, 0.0, 10.0, 100.0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    LinePairs p({0.0, 10.0});
    p.dw[1][0] = t.want2;
    p.w[1][0] = t.weight;
    EXPECT_EQ(p.pass(), t.result);
    EXPECT_NEAR(p.x[0][0], t.x0, 1e-6);
    EXPECT_NEAR(p.x[1][0], t.x1, 1e-6);
    EXPECT_NEAR(p.d[1][0], t.d10, 1e-5);
  }
}

TEST(StericXyz, TheTwoPerCentBandIsOpen) {
  // Distances whose factor (have - want) / 2 have rounds to exactly 0.01
  // and -0.01 in single precision.
  const float have[] = {1.00000203f, 0.980392158f};
  const float want[] = {0.980001986f, 1.0f};
  const float factor[] = {0.01f, -0.01f};
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(factor[c]);
    ASSERT_EQ(static_cast<float>((have[c] - want[c]) * 0.5 / have[c]), factor[c]);
    LinePairs p({0.0, have[c]});
    p.dw[1][0] = static_cast<double>(want[c]) * want[c];
    EXPECT_EQ(p.pass(), 1);
  }
}

TEST(StericXyz, OnlyCorrectedPairsMovePoints) {
  // Point 2 is where it should be relative to both others in D, so it stays;
  // the pair (1, 0) is stretched and both its points move.
  LinePairs p({0.0, 10.0, 30.0});
  p.dw[1][0] = 64.0;
  p.d[2][0] = p.dw[2][0] = 900.0;
  p.d[2][1] = p.dw[2][1] = 400.0;
  EXPECT_EQ(p.pass(), 1);
  EXPECT_NEAR(p.x[0][0], 0.5, 1e-6);
  EXPECT_NEAR(p.x[1][0], 9.5, 1e-6);
  EXPECT_EQ(p.x[2][0], 30.0);
  // Pairs with a moved point get their distance from the coordinates.
  EXPECT_NEAR(p.d[2][0], 29.5 * 29.5, 1e-4);
  EXPECT_NEAR(p.d[2][1], 20.5 * 20.5, 1e-4);
}

TEST(StericXyz, RefusesAMissingMatrix) {
  LinePairs p({0.0, 10.0});
  testing::internal::CaptureStderr();
  EXPECT_EQ(steric_xyz(p.d.get(), p.x.get(), nullptr, p.w.get(), 2, 1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "? steric_xyz(): Missing matrix\n");
  EXPECT_EQ(p.x[1][0], 10.0);
}

TEST(StericXyz, PairsAtDistanceZero) {
  struct Case {
    const char* name;
    double x0, x1, want2;
    int result;
    double x0_after, x1_after;
  };
  const Case cases[] = {
      // Coinciding points move apart along the first axis to half the
      // wanted distance, symmetric about where they were.
      {"coinciding points that should be apart", 3.0, 3.0, 16.0, 1, 2.0, 4.0},
      // D says 0 (as it may after a blend) though the points are 4 apart:
      // the pass goes by D, and sets them half the wanted distance apart
      // along the line through them.
      {"zero distance in D only", 3.0, 7.0, 16.0, 1, 4.0, 6.0},
      {"coinciding points that should coincide", 3.0, 3.0, 0.0, 0, 3.0, 3.0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Matrix d = Matrix::triangular(2), dw = Matrix::triangular(2);
    Matrix w = embed_test::filled_triangular(2, 1.0), x = Matrix::square(2);
    d[0][0] = d[1][1] = d[1][0] = dw[0][0] = dw[1][1] = 0.0;
    dw[1][0] = t.want2;
    x[0][0] = t.x0;
    x[1][0] = t.x1;
    x[0][1] = x[1][1] = 1.0;
    EXPECT_EQ(steric_xyz(d.get(), x.get(), dw.get(), w.get(), 2, 2), t.result);
    EXPECT_NEAR(x[0][0], t.x0_after, 1e-12);
    EXPECT_NEAR(x[1][0], t.x1_after, 1e-12);
    EXPECT_EQ(x[0][1], 1.0);
    EXPECT_EQ(x[1][1], 1.0);
    EXPECT_FALSE(std::isnan(d[1][0]));
  }
}

}  // namespace
