// The stepembed library: its deviation report and grad_proj.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <protkit/stepembed.h>

#include "driver_cases.h"

using namespace embed_test;

namespace {

// Checks the deviation report and grad_proj through printed text, return codes and resulting
// coordinates. Fixture builders supply the points, distances and weights. grad_proj then works in
// place: it overwrites the distance matrix with squares and the coordinates with its result, so
// independent runs need newly built input. Captured output carries much of the evidence: the pair
// listing, a line for each projection dimension and the RMS reports. In mode 3 the expected return
// value is 1 without projection and one more for each projection step.
TEST(StepembedReport, ThresholdsAndSums) {
  struct Case {
    const char* name;
    double have2, want2, weight;
    std::string expected;
  };
  // The first two numbers are squared distances: 25 and 1 give a deviation of 5 - 1 = 4, hence the
  // sums 16 and 1 and an RMS of 4. The other three rows each miss one condition for the "bad"
  // line, which must then be absent: a squared deviation of 9, a weight of exactly 0.5, and a
  // wanted squared distance of exactly 10.
  const Case cases[] = {
      {"bad pair", 25, 1, 1,
       "bad 1 0: have=5.000000, want=1.000000 (weight=1.000000)\n16.000000 1.000000\n"
       "RMS dev.(have-want) = 4.000000\n"},
      {"deviation not above 10", 16, 1, 1, "9.000000 1.000000\nRMS dev.(have-want) = 3.000000\n"},
      {"weight exactly 0.5", 100, 1, 0.5, "40.500000 0.500000\nRMS dev.(have-want) = 9.000000\n"},
      {"wanted distance not below 10", 100, 10, 1,
       "46.754448 1.000000\nRMS dev.(have-want) = 6.837722\n"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(report_of_pair(t.have2, t.want2, t.weight), t.expected);
  }
}

TEST(StepembedReport, AllWeightsZeroPrintNotANumber) {
  // The weight sum divides the squared deviations, so zero weights give 0/0. A NaN may be printed
  // with a sign, so the text is checked as a fixed beginning plus a search for "nan".
  const std::string out = report_of_pair(25, 1, 0);
  EXPECT_EQ(out.rfind("0.000000 0.000000\nRMS dev.(have-want) = ", 0), 0u) << out;
  EXPECT_NE(out.find("nan"), std::string::npos) << out;
}

TEST(GradProj, FewPointsNeedNoProjection) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    for (int mode : {3, 2}) {
      DriverInput in(std::vector<Point>(kSolid.begin(), kSolid.begin() + n));
      const double before = in.x[n - 1][2];
      testing::internal::CaptureStdout();
      EXPECT_EQ(grad_proj(in.dw.get(), in.w.get(), n, in.x.get(), mode), 1);
      const std::string out = testing::internal::GetCapturedStdout();
      // Only the listing: the refinement finds every pair in place at once.
      EXPECT_EQ(count_prefixed(out, "Dij  "), n * (n + 1) / 2);
      // The empty prefix counts all lines; equal totals show that nothing but the listing was
      // printed. With the diagonal included, three points give 3 * 4 / 2 = 6 lines.
      EXPECT_EQ(count_prefixed(out, ""), n * (n + 1) / 2);
      EXPECT_EQ(out.find("RMS"), std::string::npos);
      // The comparison is exact because the coordinates must stay untouched, even in mode 2, which
      // flattens larger sets.
      EXPECT_EQ(in.x[n - 1][2], before);
    }
  }
}

TEST(GradProj, ListingShowsDistancesBeforeSquaring) {
  DriverInput in(2, {5.0});
  in.w[1][0] = 0.75;
  testing::internal::CaptureStdout();
  // The listing has to be printed before the matrix is squared in place, so it shows 5 and not 25.
  EXPECT_EQ(grad_proj(in.dw.get(), in.w.get(), 2, in.x.get(), 3), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Dij      0     0     0.000000 1.000000\n"
            "Dij      1     0     5.000000 0.750000\n"
            "Dij      1     1     0.000000 1.000000\n");
  // The caller's matrix now holds squares, and a second call squares again.
  EXPECT_EQ(in.dw[1][0], 25.0);
  // Captured to keep the second listing out of the test log. Since 25 becomes 625, a caller that
  // wants to run again must refill the matrix first.
  testing::internal::CaptureStdout();
  grad_proj(in.dw.get(), in.w.get(), 2, in.x.get(), 3);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(in.dw[1][0], 625.0);
}

TEST(GradProj, FourPointsTakeOneProjectionStep) {
  // Worked out from the points and left unsquared, because the matrix passed to grad_proj no
  // longer holds plain distances afterwards.
  Matrix want = distances(std::vector<Point>(kSolid.begin(), kSolid.begin() + 4), false);
  for (int mode : {3, 0}) {
    SCOPED_TRACE(mode);
    DriverInput call(std::vector<Point>(kSolid.begin(), kSolid.begin() + 4));
    testing::internal::CaptureStdout();
    // Mode 0 takes the same step and prints the same reports, but returns 0 where mode 3 returns
    // 2.
    EXPECT_EQ(grad_proj(call.dw.get(), call.w.get(), 4, call.x.get(), mode), mode == 0 ? 0 : 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_prefixed(out, "Projection dimension =   3  (quality = "), 1) << out;
    // The step's two reports; the refinement finds nothing left to do.
    EXPECT_EQ(count_prefixed(out, "RMS dev.(have-want) = 0.000000"), 2) << out;
    EXPECT_EQ(count_prefixed(out, "RMS"), 2) << out;
    for (int i = 1; i < 4; ++i)
      for (int j = 0; j < i; ++j) {
        // The result may be turned, shifted or mirrored against the input points, so pair
        // distances are compared and not coordinates.
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += std::pow(call.x[i][k] - call.x[j][k], 2);
        EXPECT_NEAR(std::sqrt(s), want[i][j], 1e-9);
      }
  }
}

TEST(GradProj, BalancingStopsAtTenPasses) {
  DriverInput in = broken_four();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int result = grad_proj(in.dw.get(), in.w.get(), 4, in.x.get(), 3);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 2);
  // The same negative value comes back in each balancing pass, so the pass limit ends the loop and
  // not convergence. The call still counts as a success and returns 2.
  EXPECT_EQ(err, [] {
    std::string ten;
    for (int p = 0; p < MAX_TRINEQ; ++p) ten += "! centre_dist: Cdist2[1]=-6.000000e+00\n";
    return ten;
  }());
  // The step's two reports, then ten refinement passes that all correct.
  EXPECT_EQ(count_prefixed(out, "RMS dev."), 2 + 10);
}

TEST(GradProj, FlatteningShrinksTheThirdCoordinate) {
  // Both inputs come from the same builder, which leaves the mode as the difference between the
  // two results.
  DriverInput solid = broken_four(), flat = broken_four();
  testing::internal::CaptureStdout();
  EXPECT_EQ(grad_proj(solid.dw.get(), solid.w.get(), 4, solid.x.get(), 3), 2);
  EXPECT_EQ(grad_proj(flat.dw.get(), flat.w.get(), 4, flat.x.get(), 2), 2);
  const std::string out = testing::internal::GetCapturedStdout();
  double third_solid = 0.0, third_flat = 0.0;
  for (int i = 0; i < 4; ++i) {
    third_solid += std::fabs(solid.x[i][2]);
    third_flat += std::fabs(flat.x[i][2]);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(flat.x[i][k]));
  }
  // Mode 2 must leave less than about one percent of the third coordinates. The added 1e-9 keeps
  // the bound above zero should the solid result itself be almost flat.
  EXPECT_LT(third_flat, 0.01 * third_solid + 1e-9);
}

TEST(GradProj, SpoiltSevenPrintsItsWholeCourse) {
  // Points 2 and 5 are 9 apart, yet the way over point 1 is 5 + 3 = 8. No point set can meet these
  // distances, so deviations remain to the end.
  DriverInput in = spoilt_seven();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Three steps, to dimensions 5, 4 and 3, give 1 + 3 = 4.
  EXPECT_EQ(grad_proj(in.dw.get(), in.w.get(), 7, in.x.get(), 3), 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The 21 pairs have a weight sum of 19.25, as the reduced weights take off 0.5, 0.25 and 1. The
  // first RMS is sqrt(10.551796 / 19.25) = 0.740368. Each step prints two reports, and ten
  // refinement passes follow the last one. The first of those raises the sum from 8.047791 to
  // 8.189471, so a steady fall must not be assumed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), R"(Dij      0     0     0.000000 1.000000
Dij      1     0     1.000000 1.000000
Dij      1     1     0.000000 1.000000
Dij      2     0     4.000000 1.000000
Dij      2     1     5.000000 1.000000
Dij      2     2     0.000000 1.000000
Dij      3     0     5.200000 1.000000
Dij      3     1     5.480000 1.000000
Dij      3     2     5.920000 0.500000
Dij      3     3     0.000000 1.000000
Dij      4     0     2.550000 1.000000
Dij      4     1     5.240000 0.750000
Dij      4     2     3.240000 1.000000
Dij      4     3     5.430000 1.000000
Dij      4     4     0.000000 1.000000
Dij      5     0     3.460000 1.000000
Dij      5     1     3.000000 1.000000
Dij      5     2     9.000000 1.000000
Dij      5     3     3.320000 1.000000
Dij      5     4     4.300000 1.000000
Dij      5     5     0.000000 1.000000
Dij      6     0     5.100000 1.000000
Dij      6     1     3.320000 1.000000
Dij      6     2     7.070000 1.000000
Dij      6     3     4.120000 1.000000
Dij      6     4     6.960000 1.000000
Dij      6     5     3.740000 0.000000
Dij      6     6     0.000000 1.000000
Projection dimension =   5  (quality = 0.937688)
10.551796 19.250000
RMS dev.(have-want) = 0.740368
8.738271 19.250000
RMS dev.(have-want) = 0.673748
Projection dimension =   4  (quality = 0.930808)
9.959134 19.250000
RMS dev.(have-want) = 0.719276
8.411744 19.250000
RMS dev.(have-want) = 0.661040
Projection dimension =   3  (quality = 0.895615)
9.617430 19.250000
RMS dev.(have-want) = 0.706829
8.047791 19.250000
RMS dev.(have-want) = 0.646581
8.189471 19.250000
RMS dev.(have-want) = 0.652248
7.172655 19.250000
RMS dev.(have-want) = 0.610414
6.643812 19.250000
RMS dev.(have-want) = 0.587480
6.295116 19.250000
RMS dev.(have-want) = 0.571856
6.086162 19.250000
RMS dev.(have-want) = 0.562285
5.937196 19.250000
RMS dev.(have-want) = 0.555361
5.831149 19.250000
RMS dev.(have-want) = 0.550379
5.752995 19.250000
RMS dev.(have-want) = 0.546678
5.694775 19.250000
RMS dev.(have-want) = 0.543905
5.651011 19.250000
RMS dev.(have-want) = 0.541811
)");
}

TEST(GradProj, RealPointSetsTakeOneStep) {
  // The metric matrix of n points in space has n - 3 zero eigenvalues; the
  // sign of their rounding noise must not keep a fourth dimension.
  for (int n = 4; n <= static_cast<int>(kNine.size()); ++n) {
    SCOPED_TRACE(n);
    const std::vector<Point> points(kNine.begin(), kNine.begin() + n);
    DriverInput in(points);
    testing::internal::CaptureStdout();
    EXPECT_EQ(grad_proj(in.dw.get(), in.w.get(), n, in.x.get(), 3), 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_prefixed(out, "Projection dimension =   3  (quality = 1.000000)"), 1) << out;
    // Together with the line above, this rules out an extra step at dimension four or higher.
    EXPECT_EQ(count_prefixed(out, "Projection"), 1) << out;
    const Matrix want = distances(points, false);
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) {
        double s = 0.0;
        for (int k = 0; k < 3; ++k) s += std::pow(in.x[i][k] - in.x[j][k], 2);
        EXPECT_NEAR(std::sqrt(s), want[i][j], 1e-9);
      }
  }
}

TEST(GradProj, RefusesMissingMatrices) {
  DriverInput in = broken_four();
  testing::internal::CaptureStderr();
  // A refusal is -1, which keeps it apart from the 0 that mode 0 returns on success.
  EXPECT_EQ(grad_proj(nullptr, in.w.get(), 4, in.x.get(), 3), -1);
  EXPECT_EQ(grad_proj(in.dw.get(), in.w.get(), 0, in.x.get(), 3), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? grad_proj(): Invalid arguments (n=4)\n? grad_proj(): Invalid arguments (n=0)\n");
}

}  // namespace

TEST(GradProj, ListingGoesToTheCallersStream) {
  for (int mode : {0, 2, 3}) {
    SCOPED_TRACE(mode);
    // The builders are passed as functions, which lets the helper make new input for each call; a
    // shared one would reach the second call already squared.
    expect_listing_follows_the_stream(grad_proj, grad_proj_to, spoilt_seven, mode);
    expect_listing_follows_the_stream(grad_proj, grad_proj_to, broken_four, mode);
  }
}
