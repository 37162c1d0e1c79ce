// The F-test of two variances and the two t-tests of two means.
#include "twosample.h"

#include <cmath>
#include <cstdio>

#include "incomplete_beta.h"

using protkit::twosample::incompl_beta;

extern "C" {

double f_test(int nx, int ny, double* F, double varx, double vary) {
  if (nx <= 1 || ny <= 1) {
    std::fprintf(stderr, "? f_test(): Invalid no. of data (%d, %d)\n", nx, ny);
    return 0.0;
  }
  // df1 belongs to the larger variance, so that F >= 1 for positive variances.
  double f, df1, df2;
  if (varx > vary) {
    f = varx / vary;
    df1 = nx - 1;
    df2 = ny - 1;
  } else {
    f = vary / varx;
    df1 = ny - 1;
    df2 = nx - 1;
  }
  if (F != nullptr) *F = f;
  const double tail = incompl_beta(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * f));
  // An argument out of range (a negative variance) is passed on as -1, the
  // mark of a test that cannot be performed, not doubled to -2.
  if (tail < 0.0) return tail;
  double p = 2.0 * tail;
  if (p > 1.0) p = 2.0 - p;
  return p;
}

double t_test(int nx, int ny, double* t, double avex, double avey, double varx, double vary) {
  // In 64 bits, so that sizes near INT_MAX cannot overflow the sum.
  const long long dof = static_cast<long long>(nx) + ny - 2;
  if (dof <= 0) {
    std::fprintf(stderr, "? t_test(): Invalid (%lld) degrees of freedom\n", dof);
    return -1.0;
  }
  const double df = static_cast<double>(dof);
  const double svar = (varx * (nx - 1.0) + vary * (ny - 1.0)) / df;
  const double tv = std::fabs(avex - avey) / std::sqrt(std::fabs(svar * (1.0 / nx + 1.0 / ny)));
  const double p = incompl_beta(df / 2.0, 0.5, df / (df + tv * tv));
  if (t != nullptr) *t = tv;
  return p;
}

double tu_test(int nx, int ny, double* t, double avex, double avey, double varx, double vary) {
  if (nx <= 1 || ny <= 1) {
    std::fprintf(stderr, "? tu_test(): Invalid no. of data (%d, %d)\n", nx, ny);
    return 0.0;
  }
  const double vx = varx / nx, vy = vary / ny, s = vx + vy;
  const double tv = std::fabs(avex - avey) / std::sqrt(std::fabs(s));
  const double df = s * s / (vx * vx / (nx - 1.0) + vy * vy / (ny - 1.0));
  const double p = incompl_beta(df / 2.0, 0.5, df / (df + tv * tv));
  if (t != nullptr) *t = tv;
  return p;
}

}  // extern "C"
