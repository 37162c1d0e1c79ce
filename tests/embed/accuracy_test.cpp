// The accuracy of grad_proj on a real protein: the C-alpha atoms of
// ubiquitin (1ubq) embedded from their distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <protkit/stepembed.h>

#include "driver_cases.h"
#include "superposed_rmsd.h"

using namespace embed_test;

namespace {

// Embeds the C-alpha atoms of ubiquitin from their distances and superposes
// the result on the true atoms and on their mirror image (distances cannot
// tell the two apart). Returns the smaller RMSD.
double embed_ubiquitin(double unknown_share, double* share_out) {
  const std::vector<Point> ca = read_calpha(PROTKIT_TEST_DATA "/1ubq.pdb");
  EXPECT_EQ(ca.size(), 76u);
  DriverInput in(ca);
  const int n = in.n;
  // The unknown pairs get weight 0 and, for a wanted distance, the mean of
  // the known ones: a guess that the embedding is free to leave.
  std::mt19937 random(2024);
  std::bernoulli_distribution unknown(unknown_share);
  double known_sum = 0.0;
  int known = 0, pairs = 0, unknown_pairs = 0;
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      ++pairs;
      if (unknown(random)) {
        in.w[i][j] = 0.0;
        ++unknown_pairs;
      } else {
        known_sum += in.dw[i][j];
        ++known;
      }
    }
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j)
      if (in.w[i][j] == 0.0) in.dw[i][j] = known_sum / known;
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
  // Measured: 7.99 (the mirror image fits better). With this many pairs
  // unknown the projection descends one dimension per step (about 35 steps)
  // and ten refinement passes do not undo the distortion; with 20% unknown
  // the same test gives 0.79. The bound leaves room for another LAPACK's
  // rounding along the long descent.
  EXPECT_LT(rmsd, 9.0);
}

}  // namespace
