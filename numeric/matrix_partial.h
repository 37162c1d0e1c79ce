/* Partial symmetric eigen decomposition, an addition to the matrix toolkit
 * (CMake target protkit::numeric, declared beside <protkit/matrix.h>).
 *
 * A metric projection needs every eigenvalue (to choose how many dimensions
 * to keep and to rate the result) but eigenvectors only for the few that it
 * keeps. Computing all n eigenvectors, as eigen_ql does, costs several times
 * more than the eigenvalues alone. These routines split the work in two:
 *
 *   1. eigen_reduce: reduce the matrix to tridiagonal form once (LAPACK
 *      dsytrd) and take all eigenvalues from it (dsterf);
 *   2. eigen_leading: the unit eigenvectors of the k largest eigenvalues only
 *      (dstemr on the tridiagonal form, bisection and inverse iteration with
 *      dstebz and dstein where dstemr gives up), carried back to the
 *      original basis through the reflectors of the reduction, on several
 *      threads when k is large.
 *
 * The eigenvalues and vectors equal those of eigen_ql up to rounding; an
 * eigenvector may come out with the opposite sign, which is as much an
 * eigenvector as the other.
 *
 * Work storage: n*n + O(n) doubles held by the reduction until it is freed.
 */
#ifndef PROTKIT_MATRIX_PARTIAL_H
#define PROTKIT_MATRIX_PARTIAL_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The tridiagonal form of one symmetric matrix and what is needed to carry
 * its eigenvectors back; opaque. */
typedef struct eigen_reduction eigen_reduction;

/* Reduces the triangular (symmetric) G of order n >= 1 and writes all n
 * eigenvalues, largest first, into the caller's eval[0..n-1]. G is only
 * read, and not afterwards. Returns a new reduction, to be released with
 * free_eigen_reduction, or NULL (eval then undefined) when n < 1, an
 * argument is NULL, memory ran out or LAPACK failed. Prints nothing. */
PROTKIT_API eigen_reduction *eigen_reduce(double **g, int n, double *eval);

/* Writes the unit eigenvector of the j-th largest eigenvalue into row j of
 * evec, for j = 0..k-1 (component i at evec[j][i]); evec is the caller's and
 * needs k rows of n doubles (a square matrix of order n serves); its other
 * rows are not touched. 1 <= k <= n. The carrying back of the vectors to the
 * original basis, the costly part for large k, runs on `threads` threads;
 * threads <= 0 means one per 64 vectors, up to the cores and at most 8. The
 * vectors go back in blocks of 64 whatever the number of threads, so the
 * result is the same, to the last digit, for any number of threads. The
 * reduction stays valid, so a caller may ask again (one call at a time: the
 * LAPACK routines used inside are not safe to run concurrently). Returns 0 on success, non-zero on
 * bad arguments, memory exhaustion or a LAPACK failure. Prints nothing. */
PROTKIT_API int eigen_leading(const eigen_reduction *red, int k, double **evec, int threads);

/* Releases a reduction; accepts NULL. */
PROTKIT_API void free_eigen_reduction(eigen_reduction *red);

#ifdef __cplusplus
}
#endif

#endif
