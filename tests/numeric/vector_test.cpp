// Norm and Distance, the vector helpers of the surface modules.
#include <protkit/vector.h>

#include <gtest/gtest.h>

namespace {

// Checks that Norm scales a vector in place and hands its length back twice, as result and through
// the pointer, and that Distance takes the root: the differences 3, 4 and 0 give 5, not 25.
TEST(Vector, NormScalesToUnitLengthAndReportsLength) {
  struct Case {
    double v[3];
    double length;
    double unit[3];
  };
  const Case cases[] = {
      {{3, 4, 0}, 5, {0.6, 0.8, 0}},
      {{0, 0, -2}, 2, {0, 0, -1}},
      {{0, 0, 0}, 0, {0, 0, 0}},  // no direction: left as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v[0] << " " << c.v[1] << " " << c.v[2]);
    double v[3] = {c.v[0], c.v[1], c.v[2]};
    // -1 is no length, so a Norm that leaves the pointer unwritten shows.
    double length = -1;
    EXPECT_DOUBLE_EQ(Norm(v, &length), c.length);
    EXPECT_DOUBLE_EQ(length, c.length);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(v[k], c.unit[k]);
  }
}

TEST(Vector, DistanceIsSymmetricAndNotSquared) {
  const double a[3] = {1, 2, 3}, b[3] = {4, 6, 3};
  EXPECT_DOUBLE_EQ(Distance(a, b), 5.0);
  EXPECT_DOUBLE_EQ(Distance(b, a), 5.0);
  EXPECT_DOUBLE_EQ(Distance(a, a), 0.0);
}

}  // namespace
