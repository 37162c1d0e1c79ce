// cross, dist3, addcb and addcg against worked examples and invariances.
#include <gtest/gtest.h>

#include <cmath>

#include "trace_text.h"

namespace {

using chainbuild_test::distance;
using chainbuild_test::Vec;

// Angle at `centre`, from the dot product over the two arm lengths; an arm of zero length would
// give 0/0 and so NaN.
double angle_deg(const float a[3], const float centre[3], const float b[3]) {
  double dot = 0;
  for (int k = 0; k < 3; ++k) dot += (double(a[k]) - centre[k]) * (double(b[k]) - centre[k]);
  return std::acos(dot / (distance(a, centre) * distance(b, centre))) * 180.0 / M_PI;
}

TEST(Cross, TableOfProducts) {
  // The second row swaps the first row's factors, which flips the sign; the last has parallel
  // factors, whose product is zero. In the third, x is 2*6 - 3*5 = -3.
  struct Case {
    Vec a, b, want;
  } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {{2, 0, 0}, {5, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a[0] << "," << c.a[1] << "," << c.a[2]);
    float out[3];
    cross(c.a.data(), c.b.data(), out);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out[k], c.want[k]);
  }
}

TEST(Dist3, Lengths) {
  const float v345[3] = {3, 4, 0}, v122[3] = {-1, 2, -2}, zero[3] = {0, 0, 0};
  // Exact comparison fits here because the squares sum to 25, 9 and 0, whose roots are whole
  // numbers.
  EXPECT_EQ(dist3(v345), 5.0f);
  EXPECT_EQ(dist3(v122), 3.0f);
  EXPECT_EQ(dist3(zero), 0.0f);
}

TEST(Addcb, BetaCarbonOfAnLAminoAcid) {
  const float n[3] = {-0.53f, 1.36f, 0}, ca[3] = {0, 0, 0}, c[3] = {1.53f, 0, 0};
  float cb[3];
  addcb(n, ca, c, cb, 1.538f);
  EXPECT_NEAR(cb[0], -0.557, 0.001);
  EXPECT_NEAR(cb[1], -0.758, 0.001);
  // All three given atoms lie in the plane z = 0, so the sign of z alone tells the L form from its
  // mirror image.
  EXPECT_NEAR(cb[2], -1.22, 0.005);
  EXPECT_NEAR(distance(cb, ca), 1.538, 1e-5);
  EXPECT_NEAR(angle_deg(n, ca, cb), 109, 1.0);
  EXPECT_NEAR(angle_deg(c, ca, cb), 111, 1.0);
}

TEST(Addcb, SwappingTheNeighboursMirrorsThroughTheirPlane) {
  const float n[3] = {-0.53f, 1.36f, 0}, ca[3] = {0, 0, 0}, c[3] = {1.53f, 0, 0};
  float cb[3], mirrored[3];
  addcb(n, ca, c, cb, 1.538f);
  addcb(c, ca, n, mirrored, 1.538f);
  EXPECT_FLOAT_EQ(mirrored[0], cb[0]);
  EXPECT_FLOAT_EQ(mirrored[1], cb[1]);
  EXPECT_FLOAT_EQ(mirrored[2], -cb[2]);
}

// Without a plane or without an outer side the atom still lands at the
// bond length from the centre, with finite coordinates.
TEST(Addcb, DegenerateNeighboursGiveAFiniteAtomAtTheBondLength) {
  // Collinear or coincident points have a zero cross product, a centre at the midpoint also makes
  // the two bond directions cancel, and the square of 1e-30 underflows to zero in float.
  struct Case {
    const char* what;
    Vec a, b, c;
  } cases[] = {
      {"collinear, centre between", {-1.5f, 0, 0}, {0, 0, 0}, {1.0f, 0, 0}},
      {"centre at the midpoint", {-1.5f, 2, 1}, {0, 2, 1}, {1.5f, 2, 1}},
      {"collinear, centre outside", {1, 1, 1}, {3, 3, 3}, {2, 2, 2}},
      {"neighbours coincide", {1, 0, 0}, {0, 0, 0}, {1, 0, 0}},
      {"all three coincide", {4, 4, 4}, {4, 4, 4}, {4, 4, 4}},
      {"tiny separations", {1e-30f, 0, 0}, {0, 0, 0}, {-1e-30f, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float out[3];
    addcb(c.a.data(), c.b.data(), c.c.data(), out, 1.538f);
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(out[k]));
    EXPECT_NEAR(distance(out, c.b.data()), 1.538, 1e-5);
  }
}

TEST(Addcg, ProlineGammaCarbon) {
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {1, 1, 0};
  float out[3];
  addcg(a, b, c, d, out);
  // The expected point lies 0.4 beyond the midpoint of b and d, (1, 0.5, 0), on the line coming
  // from the midpoint of a and c, (0, 0.5, 0).
  EXPECT_FLOAT_EQ(out[0], 1.4f);
  EXPECT_FLOAT_EQ(out[1], 0.5f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
}

}  // namespace
