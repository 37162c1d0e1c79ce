/* The matrix toolkit: triangular and square matrices held as row pointers,
 * symmetric eigen decomposition, singular value decomposition, rank and the
 * LU determinant. The embedding modules and the superposition module call it;
 * callers of those modules create and release their matrices with it.
 *
 * Our implementation (library protkit_matrix) is a thin layer over LAPACK.
 *
 *   Triangular matrix of order n: n row pointers, row i holding i+1 doubles,
 *   element (i, j) for j <= i, standing for a symmetric matrix.
 *   Square matrix of order n: n row pointers to n doubles each.
 */
#ifndef PROTKIT_MATRIX_H
#define PROTKIT_MATRIX_H

#ifdef __cplusplus
extern "C" {
#endif

/* A new triangular matrix of order n; release with free_matrix(m, n). */
double **alloc_trimat(int n);
/* A new square matrix of order n; release with free_matrix(m, n). */
double **alloc_sqmat(int n);
/* Releases a matrix of either kind with n rows; accepts NULL. */
void free_matrix(double **m, int n);

/* All n eigenvalues of the triangular (symmetric) G, largest first, into
 * eval[0..n-1]; the unit eigenvector of eigenvalue j into row j of the square
 * matrix evec (component i at evec[j][i]). G is not read afterwards.
 * Returns 0 on success, non-zero on failure. */
int eigen_ql(double **g, int n, double *eval, double **evec);

/* Allocates U (m x m), S (n values) and V (n x n) for siva_decomp.
 * Returns 0 on success, non-zero when memory ran out. */
int siva_setup(int m, int n, double ***u, double **s, double ***v);
/* A = U diag(S) V^T for the m x n matrix A (row pointers): column k of U and
 * V ([r][k]) are the k-th left and right singular vectors, S largest first.
 * A keeps its values. Returns 0 on success. */
int siva_decomp(double **a, int m, int n, double **u, double *s, double **v);
/* The number of singular values in s[0..n-1] that count as non-zero. */
int rank_cond(const double *s, int n, int mode, double tolerance);
/* Releases what siva_setup allocated; accepts NULLs. */
void free_siva(int m, int n, double **u, double *s, double **v);

/* Factorises the square A in place; the result is passed to lu_det. */
int lu_decomp(double **a, int n, int mode);
/* The determinant of the matrix that lu_decomp factorised. */
double lu_det(double **a, int lu, int n);

#ifdef __cplusplus
}
#endif

#endif
