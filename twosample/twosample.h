/* twosample: two samples, each given by its size, mean and variance, are
 * compared by an F-test of their variances and a t-test of their means
 * (pooled, or for unequal variances with the Welch-Satterthwaite degrees of
 * freedom). The probabilities come from the regularised incomplete beta
 * function, computed as in W. H. Press et al., Numerical Recipes in C,
 * 2nd ed. (1992), sections 6.1 and 6.4.
 *
 * Probabilities are two-tailed, between 0 and 1; a negative probability
 * means the test could not be performed. Variances are sample variances
 * (sum of squared deviations over n - 1). The caller computes the sample
 * statistics; the module never sees the data.
 *
 * The statistic (F or t) is handed back through an optional pointer that may
 * be NULL; nothing is stored when it is NULL or when a test rejects its sample
 * sizes. Messages of the tests go to standard error, the report of twosample
 * to standard output. No state outside a call.
 */
#ifndef PROTKIT_TWOSAMPLE_H
#define PROTKIT_TWOSAMPLE_H

#include <protkit/protkit_api.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The two-tailed probability that the variances varx and vary (of samples of
 * nx and ny values) are equal, by the F-test; F (if not NULL) receives the
 * ratio of the larger variance to the smaller.
 * Returns 0.0, with "? f_test(): Invalid no. of data (nx, ny)\n" on standard
 * error, when nx <= 1 or ny <= 1; NaN when both variances are 0.
 * A negative variance can put the beta function's argument outside [0, 1]:
 * its message "? incompl_beta(): x=... is out of range\n" goes to standard
 * error and its -1.0 is returned as it is, like the t-tests pass it on (not
 * doubled to -2.0 as the two tails of a probability would be). */
PROTKIT_API double f_test(int nx, int ny, double *F, double varx, double vary);

/* The two-tailed probability that the means avex and avey are equal,
 * assuming equal variances (Student's t-test with pooled variance); t (if not
 * NULL) receives |avex - avey| over its standard error.
 * Returns -1.0, with "? t_test(): Invalid (df) degrees of freedom\n" on
 * standard error, when nx + ny - 2 <= 0. */
PROTKIT_API double t_test(int nx, int ny, double *t, double avex, double avey, double varx,
                          double vary);

/* As t_test, without assuming equal variances (Welch's test, real-valued
 * degrees of freedom). Returns 0.0, with
 * "? tu_test(): Invalid no. of data (nx, ny)\n" on standard error, when
 * nx <= 1 or ny <= 1. */
PROTKIT_API double tu_test(int nx, int ny, double *t, double avex, double avey, double varx,
                           double vary);

/* Runs f_test; when its probability is below 0.05 runs tu_test, otherwise
 * (also when it is NaN) t_test; and prints on standard output
 *
 *   Avg: <avex> <sign> <avey> Tprob=<tprob> [*[*]]
 *   StD: <sdx> <sign> <sdy> Fprob=<fprob> [*[*]]
 *
 * numbers as %.2e, the sign "=" when the probability is not below 0.05 (or
 * is NaN) and otherwise "<" or ">" by the two values, one star below 0.05
 * and two below 0.01; each line ends in a blank when it has no stars. A
 * negative probability first prints "Cannot perform F-test" or
 * "Cannot perform t-test" on a line of its own. */
PROTKIT_API void twosample(int nx, int ny, double avex, double avey, double varx, double vary);

/* twosample with the report written to `out` instead of standard output
 * (the messages of the tests still go to standard error). The stream stays
 * the caller's: it is neither flushed nor closed.  out NULL writes nothing. */
PROTKIT_API void twosample_to(FILE *out, int nx, int ny, double avex, double avey, double varx,
                              double vary);

#ifdef __cplusplus
}
#endif

#endif
