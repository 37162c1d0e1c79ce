/* superpose: the rotation that best superposes one weighted set of points
 * onto another (the same points in the same order), and the weighted
 * root-mean-square deviation that remains.
 *
 * Method: the weighted correlation matrix A = X^T W Y of the two centred
 * sets is decomposed A = U S V^T; R = V diag(1, 1, t) U^T with t the sign of
 * det A is the best proper rotation (W. Kabsch, Acta Cryst. A32 (1976) 922
 * and A34 (1978) 827). The decompositions come from the matrix toolkit
 * <protkit/matrix.h> (CMake target protkit::numeric).
 *
 * Coordinate set: n row pointers, row k holding x, y, z of point k (doubles).
 * Weights: n doubles shared by both sets; their sum must not be 0 (a zero sum
 * is not detected: centres and deviation are then not numbers).
 * Rotation R: a square matrix of order 3 from alloc_sqmat(3); the rotated
 * position of p is (R[i][0] p[0] + R[i][1] p[1] + R[i][2] p[2]), i = 0..2,
 * and R carries the first set onto the second.
 *
 * No state outside a call: calls on different data may run at the same time.
 */
#ifndef PROTKIT_SUPERPOSE_H
#define PROTKIT_SUPERPOSE_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Moves the weighted centroid of the n points of v to the origin, in place.
 * c: the caller's array of 3 doubles for the centre, or NULL to have one
 * allocated with malloc, which the caller then owns and releases with free().
 * Returns the centre array (c, or the new one); NULL when n is 0 (nothing is
 * written, not even c); NULL too, with a message on standard error and v
 * unchanged, when v or w is NULL ("? center_vectors(): Invalid arguments\n")
 * or no centre array could be allocated ("? center_vectors(): Out of memory\n"). */
PROTKIT_API double *center_vectors(double **v, double *c, const double *w, unsigned int n);

/* The best rotation of the centred set x onto the centred set y (n points,
 * weights w), written into r, and the weighted RMS deviation after rotating
 * x onto y: sqrt(sum w_k |R x_k - y_k|^2 / sum w_k). When the best
 * orthogonal fit would be a reflection, the direction of the smallest
 * singular value is reversed, so R is always a proper rotation (det +1).
 * Returns -1, with "? best_rot(): Rank %d<3\n" on standard error and r not
 * written, when the correlation matrix has rank below 3 (any three points,
 * and any set that after centring lies in a plane or on a line). Also -1,
 * with a message of its own, when r, x, y or w is NULL (for n > 0) or the
 * matrix toolkit fails. When the correlation matrix holds a value that is not
 * a finite number (weights that sum to 0, a coordinate that is NaN or
 * infinite, or products that overflow), every element of r is set to NaN and
 * NaN is returned, without a message. x and y are not changed. */
PROTKIT_API double best_rot(double **x, double **y, const double *w, unsigned int n, double **r);

/* Centres x and y (center_vectors, in place) and returns best_rot(x, y, w,
 * n, r). The centres land in cx and cy (arrays of 3 doubles) when the caller
 * passes them; a NULL cx or cy means that centre is computed and used but
 * not handed back (nothing is left allocated). On the rank failure both sets
 * stay centred. Weights that sum to 0 are not detected: the centres, the
 * centred sets, r and the result are then not numbers (NaN). */
PROTKIT_API double supermac(const double *w, double **x, double **y, unsigned int n, double *cx,
                            double *cy, double **r);

/* An addition for callers that want the moved coordinates: carries the n
 * points of v (in place) from the frame of the first set into the frame of
 * the second, p -> R (p - c_from) + c_to, with R and the two centres as
 * supermac handed them back. A NULL c_from or c_to stands for the origin.
 * Does nothing when v or r is NULL. Prints nothing. */
PROTKIT_API void transform_vectors(double **v, unsigned int n, const double *c_from, double **r,
                                   const double *c_to);

#ifdef __cplusplus
}
#endif

#endif
