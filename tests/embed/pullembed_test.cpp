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

TEST(DragProj, SpoiltSevenPrintsItsCourse) {
  DriverInput in = spoilt_seven();
  testing::internal::CaptureStdout();
  EXPECT_EQ(drag_proj(in.dw.get(), in.w.get(), 7, in.x.get(), 3), 4);
  const std::string out = testing::internal::GetCapturedStdout();
  // The steps and the first refinement passes line by line; the rest goes
  // on to the 50th pass.
  const std::string head = R"(Projection dimension =   5  (quality = 0.937688)
bad 1 0: have=2.489196, want=1.000000 (weight=1.000000)
RMS dev.(have-want) = 0.740368
bad 1 0: have=2.288315, want=1.000000 (weight=1.000000)
RMS dev.(have-want) = 0.673748
Projection dimension =   4  (quality = 0.930808)
bad 1 0: have=2.397350, want=1.000000 (weight=1.000000)
RMS dev.(have-want) = 0.719276
bad 1 0: have=2.231636, want=1.000000 (weight=1.000000)
RMS dev.(have-want) = 0.661040
Projection dimension =   3  (quality = 0.895615)
bad 1 0: have=2.387529, want=1.000000 (weight=1.000000)
RMS dev.(have-want) = 0.706829
bad 1 0: have=2.256991, want=1.000000 (weight=1.000000)
RMS dev.(have-want) = 0.646581
0
bad 1 0: have=2.256991, want=1.000000 (weight=1.000000)
RMS dev.(have-want) = 0.652248
1
bad 1 0: have=2.139319, want=1.000000 (weight=1.000000)
RMS dev.(have-want) = 0.610414
2
bad 1 0: have=2.053991, want=1.000000 (weight=1.000000)
RMS dev.(have-want) = 0.587480
3
RMS dev.(have-want) = 0.571856
4
RMS dev.(have-want) = 0.562285
5
RMS dev.(have-want) = 0.555361
)";
  EXPECT_EQ(out.substr(0, head.size()), head);
  const std::string tail =
      "48\nRMS dev.(have-want) = 0.527831\n49\nRMS dev.(have-want) = 0.527736\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(count_prefixed(out, "RMS dev."), 6 + 50);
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

TEST(DragProj, ListingGoesToTheCallersStream) {
  for (int mode : {0, 2, 3}) {
    SCOPED_TRACE(mode);
    expect_listing_follows_the_stream(drag_proj, drag_proj_to, spoilt_seven, mode);
    expect_listing_follows_the_stream(drag_proj, drag_proj_to, broken_four, mode);
  }
}
