// ln_gamma, beta_cf and incompl_beta: known values, the symmetry of I and
// the out-of-range and non-converging paths with their messages.
#include "incomplete_beta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using protkit::twosample::beta_cf;
using protkit::twosample::incompl_beta;
using protkit::twosample::ln_gamma;

TEST(LnGamma, KnownValues) {
  EXPECT_NEAR(std::exp(ln_gamma(5)), 24, 24e-9);
  EXPECT_NEAR(std::exp(2 * ln_gamma(0.5)), M_PI, M_PI * 1e-9);
  EXPECT_NEAR(ln_gamma(1), 0, 1e-9);
  EXPECT_NEAR(ln_gamma(2), 0, 1e-9);
  // Against the C library over a wide range (the series is good to 2e-10).
  for (double x : {0.1, 0.7, 1.5, 3.3, 10.0, 57.5, 1e3, 1e6}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(ln_gamma(x), std::lgamma(x), 2e-10 * std::max(1.0, std::fabs(std::lgamma(x))));
  }
}

TEST(IncomplBeta, UniformAndSymmetry) {
  for (double x : {1e-9, 0.01, 0.25, 0.5, 0.61, 0.9, 0.999999}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(incompl_beta(1, 1, x), x, 1e-10);
    const struct {
      double a, b;
    } shapes[] = {{0.5, 0.5}, {2, 3}, {5, 0.5}, {30, 2}, {0.7, 40}, {200, 150}};
    for (const auto& s : shapes) {
      SCOPED_TRACE(std::to_string(s.a) + ", " + std::to_string(s.b));
      // Off the split point (a + 1)/(a + b + 2) the two calls take opposite
      // branches with the same terms, so the sum is 1 to rounding. On it
      // both take the same branch and the sum shows the accuracy of the
      // gamma series instead (0.5, 0.5 at x = 0.5: 3e-12).
      const double tolerance = x == (s.a + 1) / (s.a + s.b + 2) ? 1e-10 : 1e-12;
      EXPECT_NEAR(incompl_beta(s.a, s.b, x) + incompl_beta(s.b, s.a, 1 - x), 1, tolerance);
    }
  }
}

TEST(IncomplBeta, TwoSidedTWithTenDegreesOfFreedom) {
  // t = 2, df = 10: I at a = 5, b = 0.5, x = 10/14.
  const double x = 10.0 / 14.0;
  EXPECT_NEAR(incompl_beta(5, 0.5, x), 0.0734, 5e-5);
  // x lies below (a + 1)/(a + b + 2) = 0.8: the fraction runs on a, b, x.
  int steps = 0;
  beta_cf(5, 0.5, x, &steps);
  EXPECT_EQ(steps, 14);
}

TEST(IncomplBeta, EndsAndOutOfRange) {
  EXPECT_EQ(incompl_beta(3, 4, 0.0), 0.0);
  EXPECT_EQ(incompl_beta(3, 4, 1.0), 1.0);
  // At the ends the gamma series is not needed, so even bad a and b give x.
  EXPECT_EQ(incompl_beta(-1, 0, 1.0), 1.0);
  const struct {
    double x;
    const char* message;
  } cases[] = {
      {-0.1, "? incompl_beta(): x=-1.00e-01 is out of range\n"},
      {1.1, "? incompl_beta(): x=1.10e+00 is out of range\n"},
      {-std::numeric_limits<double>::infinity(), "? incompl_beta(): x=-inf is out of range\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    testing::internal::CaptureStderr();
    EXPECT_EQ(incompl_beta(2, 3, c.x), -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

TEST(IncomplBeta, ShapesThatAreNotPositiveGiveNan) {
  const struct { double a, b; } cases[] = {{0, 1}, {1, 0}, {-2, 3}, {2, -0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(std::isnan(incompl_beta(c.a, c.b, 0.3)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST(BetaCf, NanRunsAllStepsAndSaysSo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  int steps = 0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(std::isnan(beta_cf(2, 3, nan, &steps)));
  EXPECT_EQ(steps, 100);
  EXPECT_TRUE(std::isnan(incompl_beta(2, 3, nan)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? beta_cf(): Cannot converge in 100 steps\n"
            "? beta_cf(): Cannot converge in 100 steps\n");
}

}  // namespace
