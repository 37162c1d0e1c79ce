// The regularised incomplete beta function I_x(a, b) and its helpers,
// internal to the statistics module (not exported; the tests call them).
#ifndef PROTKIT_TWOSAMPLE_INCOMPLETE_BETA_H
#define PROTKIT_TWOSAMPLE_INCOMPLETE_BETA_H

// Internal: hidden from the shared library's symbol table. The tests build
// this source into themselves.
#define PROTKIT_TWOSAMPLE_INTERNAL __attribute__((visibility("hidden")))

namespace protkit::twosample {

// ln Gamma(x) for x > 0 by a six-term Lanczos series.
PROTKIT_TWOSAMPLE_INTERNAL double ln_gamma(double x);

// The continued fraction of I_x(a, b) for a, b > 0 and 0 < x < 1. After 100
// steps without convergence it writes
// "? beta_cf(): Cannot converge in 100 steps\n" to standard error and returns
// the last approximation. `steps`, if not null, receives the number of steps.
PROTKIT_TWOSAMPLE_INTERNAL double beta_cf(double a, double b, double x, int* steps = nullptr);

// I_x(a, b) for a, b > 0 and 0 <= x <= 1; -1.0, with
// "? incompl_beta(): x=%.2e is out of range\n" on standard error, for x
// outside [0, 1]. A NaN x gives NaN. For x strictly inside (0, 1), a or b
// zero or negative gives NaN without a message (the statistics never pass
// such values: their degrees of freedom are at least 1).
PROTKIT_TWOSAMPLE_INTERNAL double incompl_beta(double a, double b, double x);

}  // namespace protkit::twosample

#endif
