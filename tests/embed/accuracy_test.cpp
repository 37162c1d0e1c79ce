// The accuracy of grad_proj on a real protein: the C-alpha atoms of
// ubiquitin (1ubq) embedded from their distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <protkit/stepembed.h>

#include "driver_cases.h"
#include "superposed_rmsd.h"

using namespace embed_test;

namespace {

// The shortest path between every two points through the pairs of weight 1
// (Floyd-Warshall over the distances of the lower triangle dw).
std::vector<std::vector<double>> shortest_paths(const Matrix& dw, const Matrix& w, int n) {
  const double none = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> p(n, std::vector<double>(n, none));
  for (int i = 0; i < n; ++i) {
    p[i][i] = 0.0;
    for (int j = 0; j < i; ++j)
      if (w[i][j] == 1.0) p[i][j] = p[j][i] = dw[i][j];
  }
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) p[i][j] = std::min(p[i][j], p[i][k] + p[k][j]);
  return p;
}

// Embeds the C-alpha atoms of ubiquitin from their distances and superposes
// the result on the true atoms and on their mirror image (distances cannot
// tell the two apart). Returns the smaller RMSD.
double embed_ubiquitin(double unknown_share, double* share_out) {
  const std::vector<Point> ca = read_calpha(PROTKIT_TEST_DATA "/1ubq.pdb");
  EXPECT_EQ(ca.size(), 76u);
  DriverInput in(ca);
  const int n = in.n;
  // The unknown pairs get weight 0 and, for a wanted distance, what a user
  // of distance geometry would give: the upper bound that the triangle
  // inequality sets, the shortest path through known distances.
  std::mt19937 random(2024);
  std::bernoulli_distribution unknown(unknown_share);
  int pairs = 0, unknown_pairs = 0;
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      ++pairs;
      if (unknown(random)) {
        in.w[i][j] = 0.0;
        ++unknown_pairs;
      }
    }
  const std::vector<std::vector<double>> bound = shortest_paths(in.dw, in.w, n);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j)
      if (in.w[i][j] == 0.0) in.dw[i][j] = bound[i][j];
  *share_out = static_cast<double>(unknown_pairs) / pairs;

  // The listing, the reports and the warnings about negative centre
  // distances are long; only the coordinates matter here.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int steps = grad_proj(in.dw.get(), in.w.get(), n, in.x.get(), 3);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_GE(steps, 2);
  std::vector<Point> got(n), mirror = ca;
  for (int i = 0; i < n; ++i) {
    got[i] = {in.x[i][0], in.x[i][1], in.x[i][2]};
    mirror[i][2] = -mirror[i][2];
  }
  return std::min(superposed_rmsd(got, ca), superposed_rmsd(got, mirror));
}

TEST(GradProjAccuracy, UbiquitinFromAllDistances) {
  double share = 0.0;
  const double rmsd = embed_ubiquitin(0.0, &share);
  RecordProperty("rmsd", std::to_string(rmsd));
  std::printf("ubiquitin C-alpha, all pairs: RMSD %.3g\n", rmsd);
  // Measured: below 1e-12 (rounding only).
  EXPECT_LT(rmsd, 1e-9);
}

TEST(GradProjAccuracy, UbiquitinWithThirtyPercentUnknown) {
  double share = 0.0;
  const double rmsd = embed_ubiquitin(0.3, &share);
  EXPECT_NEAR(share, 0.3, 0.02);
  RecordProperty("rmsd", std::to_string(rmsd));
  std::printf("ubiquitin C-alpha, %.1f%% pairs unknown: RMSD %.4f\n", 100 * share, rmsd);
  // Measured: 8.34 (the mirror image fits better); with 20% unknown the
  // same input gives 0.79. This is how the gradual projection fares when
  // many pairs are free, not a rounding matter: the unknown pairs keep the
  // distances that each projection gives them, the first step goes to 40
  // dimensions and the descent then loses one per step (32 steps in all),
  // folding the chain in a way that ten correction passes do not undo (the
  // known pairs end with an RMS deviation of 4.0). The figure swings with
  // the choice of unknown pairs (0.7 to 15 over a few other choices of 30%),
  // and the mean of the known distances in place of the shortest paths
  // gives much the same (7.99).
  EXPECT_LT(rmsd, 8.5);
}

}  // namespace
