/* Distance-geometry embedding: the core routines shared by the two embedding
 * libraries, stepembed (<protkit/stepembed.h>, driver grad_proj) and
 * pullembed (<protkit/pullembed.h>, driver drag_proj).
 *
 * Both libraries export every name declared here. They behave the same in
 * both except rmsdev_dist, whose report settings belong to the library (see
 * its comment), so a program links one of the two libraries, not both.
 * Include this header through stepembed.h or pullembed.h.
 *
 * Matrices are those of the matrix toolkit (<protkit/matrix.h>): a
 * triangular matrix of order n is n row pointers, row i holding i+1 doubles
 * (element (i, j) for j <= i, standing for a symmetric matrix); callers
 * create them with alloc_trimat / alloc_sqmat and release them with
 * free_matrix. Every routine works on the caller's storage, which stays the
 * caller's; none keeps anything between calls.
 *
 *   squared distances D  triangular; D[i][j], j < i, the squared distance of
 *                        points i and j (writers set the diagonal to 0,
 *                        readers never read it)
 *   metric matrix G      triangular; inner products of the vectors from the
 *                        centroid to the points
 *   centre distances c   n doubles; squared distances from the centroid
 *                        (negative where D is no real point set)
 *   coordinates X        n row pointers, the first dim values of each row used
 *   weights W            triangular, normally between 0 and 1
 *
 * Unless a comment says otherwise a routine trusts its arguments: n >= 1,
 * matrices of order n, rows wide enough for dim values.
 *
 * No routine keeps module state: calls on separate matrices may run in
 * separate threads at once. What they print goes to stdout (or, for the
 * _to variants, the caller's stream), so threads that want their listings
 * apart give each its own stream.
 *
 * The embedding is the principal-coordinate construction of classical
 * multidimensional scaling (Torgerson 1952; Gower 1966), with triangle
 * balancing and a pairwise steric correction in coordinate space (Crippen and
 * Havel, "Distance Geometry and Molecular Conformation", 1988).
 */
#ifndef PROTKIT_EMBED_CORE_H
#define PROTKIT_EMBED_CORE_H

#include <protkit/protkit_api.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The most triangle-balancing passes that a driver makes before each
 * projection step. */
#define MAX_TRINEQ 10

/* D[i][j] = G[i][i] + G[j][j] - 2 G[i][j] for j < i, and D[i][i] = 0. */
PROTKIT_API void metric_dist(double **g, double **d, int n);

/* G[i][i] = c[i] and G[i][j] = (c[i] + c[j] - D[i][j]) / 2 for j < i.
 * With n < 1 nothing is written. */
PROTKIT_API void dist_metric(double **d, double **g, double *cdist, int n);

/* Writes the squared distance of every point from the centroid of the
 * points that D describes into cdist[0..n-1]. Every negative value is kept
 * and reported on stderr as "! centre_dist: Cdist2[%d]=%e\n".
 * Returns the number of negative values. */
PROTKIT_API int centre_dist(double **d, int n, double *cdist);

/* D = the squared distances of the n points of X over their first dim
 * coordinates (diagonal 0). */
PROTKIT_API void new_distmat(double **x, int n, int dim, double **d);

/* Prints the weighted deviation of the distances D from the wanted ones Dw
 * (both squared) on stdout: a line "bad %d %d: have=%f, want=%f (weight=%f)\n"
 * for every pair that is short (Dw below a distance threshold), carries
 * weight (W above a weight threshold) and is far off (weighted squared
 * deviation above a deviation threshold), then the line
 * "RMS dev.(have-want) = %f\n". Settings of the library:
 *                          stepembed   pullembed
 *   distance threshold       10.0        20.0   (on the squared distance)
 *   weight threshold          0.5         0.1
 *   deviation threshold      10.0         1.0
 *   "%f %f\n" with the deviation and weight sums before the RMS line:
 *                            printed     not printed
 * All tests are strict. With all weights 0 the RMS value is not a number;
 * it is printed all the same. */
PROTKIT_API void rmsdev_dist(double **d, double **dw, double **w, int n);

/* rmsdev_dist with its report written to out instead of stdout; out NULL
 * writes nothing. The stream stays the caller's (it is not flushed or
 * closed). */
PROTKIT_API void rmsdev_dist_to(double **d, double **dw, double **w, int n, FILE *out);

/* Repairs the metric matrix G (n >= 2) in place: a negative diagonal is
 * lifted by twice its most negative element, and every element outside
 * |G[i][j]| <= sqrt(G[i][i] G[j][j]) is set to 0.95 times that bound, with
 * its sign. *shift receives minus twice the most negative diagonal element
 * (0 when none was negative). Returns the mean violation over the n(n-1)/2
 * pairs: 0 when no pair was repaired, above 1/(number of pairs) otherwise. */
PROTKIT_API float trieq_bal(double **g, int n, float *shift);

/* Coordinates from the metric matrix G of n >= 3 points: the eigenvalues,
 * raised by -shift for the leading dim of them (2 <= dim <= n), choose the
 * dimension k (fewer than dim, normally at least 3; the smallest k whose
 * eigenvalues reach the share frac of the sum of the dim leading ones), and
 * X[i][j] = (eigenvector j)[i] times sqrt(eigenvalue j) for j < k. X needs
 * room for k values per row; columns from k on keep their values. An axis
 * whose eigenvalue is not positive gets the coordinate 0. Eigenvalues
 * within the rounding of the decomposition (magnitude at most n * DBL_EPSILON
 * times the largest magnitude) count as exactly 0 before the shift, so the
 * zero eigenvalues of a real point set do not keep extra dimensions by the
 * sign of their rounding noise. *quality receives
 * the share of all eigenvalue magnitudes that the kept ones carry. G is read
 * only. Returns k; 0, with a message "? metric_project(): ..." on stderr,
 * on bad arguments, exhausted memory or a failed eigen decomposition. */
PROTKIT_API int metric_project(double **g, int n, double **x, float shift, float frac, int dim,
                               float *quality);

/* One steric correction pass over all pairs: each pair whose distance in D
 * is off its wanted distance (Dw, squared) by two per cent or more proposes
 * positions for its two points that close half the gap, and every point
 * moves to the W-weighted mean of its proposals (first dim coordinates).
 * D is refreshed for the pairs that moved. A pair at distance 0 in D that
 * wants a distance above 0 is pushed apart along the line through its two
 * points, or along the first axis when they coincide, to half the wanted
 * distance; a pair at distance 0 that wants 0 is left alone.
 * Returns the number of pairs corrected (0: X and D unchanged), or -1 with a
 * message "? steric_xyz(): ..." on stderr when a matrix is NULL or memory
 * ran out (X and D then unchanged). The pass makes and releases its own
 * work store, so separate calls on separate matrices may run in separate
 * threads at once. */
PROTKIT_API int steric_xyz(double **d, double **x, double **dw, double **w, int n, int dim);

#ifdef __cplusplus
}
#endif

#endif
