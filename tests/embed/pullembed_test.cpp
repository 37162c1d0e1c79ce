// The pullembed library: its deviation report and drag_proj.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <protkit/pullembed.h>

#include "driver_cases.h"

using namespace embed_test;

namespace {

TEST(PullembedReport, ThresholdsWithoutSums) {
  struct Case {
    const char* name;
    double have2, want2, weight;
    std::string expected;
  };
  const Case cases[] = {
      {"bad pair", 9, 1, 0.5,
       "bad 1 0: have=3.000000, want=1.000000 (weight=0.500000)\n"
       "RMS dev.(have-want) = 2.000000\n"},
      {"wanted distance exactly 20", 100, 20, 1, "RMS dev.(have-want) = 5.527864\n"},
      {"weight exactly 0.1", 100, 1, 0.1, "RMS dev.(have-want) = 9.000000\n"},
      {"deviation not above 1", 4, 1, 1, "RMS dev.(have-want) = 1.000000\n"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(report_of_pair(t.have2, t.want2, t.weight), t.expected);
  }
}

TEST(DragProj, FewPointsAnnounceOnePass) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    DriverInput in(std::vector<Point>(kSolid.begin(), kSolid.begin() + n));
    const double before = in.x[0][0];
    testing::internal::CaptureStdout();
    EXPECT_EQ(drag_proj(in.dw.get(), in.w.get(), n, in.x.get(), 3), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0\n");
    EXPECT_EQ(in.x[0][0], before);
    EXPECT_EQ(in.dw[n - 1][0], std::pow(distances(kSolid, false)[n - 1][0], 2));
  }
}

TEST(DragProj, ModeZeroStopsAfterTheProjectionSteps) {
  DriverInput in(kSolid);
  testing::internal::CaptureStdout();
  EXPECT_EQ(drag_proj(in.dw.get(), in.w.get(), 5, in.x.get(), 0), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  const int steps = count_prefixed(out, "Projection dimension = ");
  EXPECT_GE(steps, 1);
  // Each step prints its line and two reports; nothing follows them.
  EXPECT_EQ(count_prefixed(out, "RMS dev."), 2 * steps);
  EXPECT_EQ(count_prefixed(out, ""), 3 * steps) << out;
  EXPECT_EQ(out.find("Dij"), std::string::npos);
}

TEST(DragProj, RefinementEndsAfterFiftyPasses) {
  DriverInput in = broken_four();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(drag_proj(in.dw.get(), in.w.get(), 4, in.x.get(), 3), 2);
  testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  for (int p = 0; p < 50; ++p) EXPECT_EQ(count_lines(out, std::to_string(p)), 1) << p;
  EXPECT_EQ(count_lines(out, "50"), 0);
  EXPECT_EQ(count_prefixed(out, "RMS dev."), 2 + 50);
}

TEST(DragProj, FlatteningRunsBothStagesWithoutNumbers) {
  DriverInput in = broken_four();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(drag_proj(in.dw.get(), in.w.get(), 4, in.x.get(), 2), 2);
  testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(count_lines(out, "0"), 0);
  // Neither stage ever finds every pair in place.
  EXPECT_EQ(count_prefixed(out, "RMS dev."), 2 + 50 + 50);
  for (int i = 0; i < 4; ++i) EXPECT_LT(std::fabs(in.x[i][2]), 1e-9);
}

}  // namespace
