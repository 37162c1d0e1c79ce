// The regularised incomplete beta function by its continued fraction, with
// the logarithm of the gamma function from a Lanczos series.
#include "incomplete_beta.h"

#include <cmath>
#include <cstdio>

namespace protkit::twosample {

namespace {

constexpr int kMaxSteps = 100;
constexpr double kTolerance = 1e-15;

}  // namespace

double ln_gamma(double x) {
  // Each coefficient is the shortest decimal of the 64-bit value meant;
  // the factor is one unit in the last place above sqrt(2 pi).
  static constexpr double c[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                                  -1.231739572450155, 0.001208650973866179, -5.395239384953e-06};
  const double y = x - 1.0;
  const double t = y + 5.5;
  double s = 1.0;
  for (int j = 1; j <= 6; ++j) s += c[j - 1] / (y + j);
  return std::log(2.5066282746310007 * s) - (t - (y + 0.5) * std::log(t));
}

double beta_cf(double a, double b, double x, int* steps) {
  const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
  double bz = 1.0 - qab * x / qap;
  double am = 1.0, bm = 1.0, az = 1.0;
  for (int m = 1; m <= kMaxSteps; ++m) {
    const double em = m, tem = 2.0 * m;
    double d = em * (b - em) * x / ((qam + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1.0;
    if (std::fabs(az - aold) < kTolerance * std::fabs(az)) {
      if (steps != nullptr) *steps = m;
      return az;
    }
  }
  std::fprintf(stderr, "? beta_cf(): Cannot converge in %d steps\n", kMaxSteps);
  if (steps != nullptr) *steps = kMaxSteps;
  return az;
}

double incompl_beta(double a, double b, double x) {
  if (x < 0.0 || x > 1.0) {
    std::fprintf(stderr, "? incompl_beta(): x=%.2e is out of range\n", x);
    return -1.0;
  }
  if (x == 0.0 || x == 1.0) return x;
  // The series is defined for positive a and b only; anything else (which
  // the tests never pass) gives "not a number" rather than a value that
  // looks like a probability.
  if (a <= 0.0 || b <= 0.0) return std::nan("");
  const double bt = std::exp(ln_gamma(a + b) - ln_gamma(a) - ln_gamma(b) + a * std::log(x) +
                             b * std::log(1.0 - x));
  if (x < (a + 1.0) / (a + b + 2.0)) return bt * beta_cf(a, b, x) / a;
  return 1.0 - bt * beta_cf(b, a, 1.0 - x) / b;
}

}  // namespace protkit::twosample
