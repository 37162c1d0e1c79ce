/* The matrix toolkit: triangular and square matrices held as row pointers,
 * symmetric eigen decomposition, singular value decomposition, rank and the
 * LU determinant. The embedding modules and the superposition module call it;
 * callers of those modules create and release their matrices with it.
 *
 * Our implementation (CMake target protkit::numeric) is a thin layer over LAPACK:
 * dsyevd for the eigen decomposition, dgesvd for the singular values and
 * dgetrf for the LU factorisation. The one exception is the singular value
 * decomposition of a 3 x 3 matrix, the one superposition needs: one-sided
 * Jacobi rotations on the matrix itself, as accurate as dgesvd and about
 * seven times faster; and likewise the 3 x 3 LU factorisation, which runs
 * dgetrf's own unblocked elimination without LAPACK's set-up.
 *
 *   Triangular matrix of order n: n row pointers, row i holding i+1 doubles,
 *   element (i, j) for j <= i, standing for a symmetric matrix.
 *   Square matrix of order n: n row pointers to n doubles each.
 *
 * Memory: a matrix is one heap block (malloc) holding the row pointers
 * followed by the rows, so free_matrix is a single free() and a matrix can
 * also be released with plain free(). New matrices are filled with zeros.
 *
 * Failures: a routine that gives up writes a message that begins with "? "
 * and its name to standard error (for example
 * "? alloc_sqmat(): Out of memory for order 100000\n") and returns a null
 * pointer or a non-zero status, as said below. No routine keeps state
 * between calls; calls on different matrices may run at the same time.
 */
#ifndef PROTKIT_MATRIX_H
#define PROTKIT_MATRIX_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A new triangular matrix of order n >= 1, zero-filled; release with
 * free_matrix(m, n) (or free(m)). NULL, with a message, when n < 1 or memory
 * ran out. */
PROTKIT_API double **alloc_trimat(int n);
/* A new square matrix of order n >= 1, zero-filled; release with
 * free_matrix(m, n) (or free(m)). NULL, with a message, when n < 1 or memory
 * ran out. */
PROTKIT_API double **alloc_sqmat(int n);
/* Releases a matrix of either kind made by alloc_trimat or alloc_sqmat;
 * n is not needed and may be anything. Accepts NULL. */
PROTKIT_API void free_matrix(double **m, int n);

/* All n eigenvalues of the triangular (symmetric) G, largest first, into the
 * caller's eval[0..n-1]; the unit eigenvector of eigenvalue j into row j of
 * the caller's square matrix evec (component i at evec[j][i]). G is only read
 * and not afterwards; the sign of each eigenvector is LAPACK's.
 * Returns 0 on success; 1, with a message, when n < 1, a pointer is NULL,
 * memory ran out or LAPACK did not converge (eval and evec then undefined). */
PROTKIT_API int eigen_ql(double **g, int n, double *eval, double **evec);

/* Allocates, for siva_decomp of an m x n matrix, U (square, order m),
 * S (n doubles) and V (square, order n) into *u, *s and *v.
 * Returns 0 on success; 1, with a message, when m or n is below 1, a pointer
 * is NULL or memory ran out (nothing is then left allocated and the three
 * out-pointers are NULL). Release with free_siva. */
PROTKIT_API int siva_setup(int m, int n, double ***u, double **s, double ***v);
/* A = U diag(S) V^T for the m x n matrix A (m row pointers to n doubles):
 * column k of U and of V (u[r][k], v[r][k]) are the k-th left and right
 * singular vectors, S the singular values, largest first. When m < n the last
 * n - m values of S are 0. A keeps its values.
 * Returns 0 on success; 1, with a message, for bad arguments, lack of memory,
 * no convergence or (3 x 3) a value in A that is not finite (U, S and V then
 * undefined). */
PROTKIT_API int siva_decomp(double **a, int m, int n, double **u, double *s, double **v);
/* The number of the n singular values s[0..n-1] that count as non-zero.
 * mode 0: a value counts when it is larger than tolerance times the largest
 * |s[k]| (a relative test, so that the rank does not depend on the scale of
 * the data; all values zero gives 0). Any other mode: a value counts when
 * |s[k]| is larger than tolerance itself (an absolute test).
 * Returns 0 for NULL s or n < 1. Prints nothing. */
PROTKIT_API int rank_cond(const double *s, int n, int mode, double tolerance);
/* Releases what siva_setup allocated; accepts NULLs. m and n are not needed. */
PROTKIT_API void free_siva(int m, int n, double **u, double *s, double **v);

/* Factorises the square A of order n in place into P A = L U by Gaussian
 * elimination with partial (row) pivoting: afterwards a[i][j] holds U for
 * j >= i and the multipliers of L (unit diagonal) for j < i. mode selects
 * the pivoting; every value means row pivoting at present, pass 0.
 * Returns the sign of the row permutation P, +1 or -1, which lu_det takes;
 * 0, with a message, when n < 1, A is NULL or memory ran out (A unchanged).
 * A singular A is factorised as well; its determinant comes out 0. */
PROTKIT_API int lu_decomp(double **a, int n, int mode);
/* The determinant of the matrix that lu_decomp factorised into A, where lu
 * is what lu_decomp returned: lu times the product of the diagonal of A.
 * 0 for lu 0, NULL A or n < 1. Prints nothing. */
PROTKIT_API double lu_det(double **a, int lu, int n);

#ifdef __cplusplus
}
#endif

#endif
