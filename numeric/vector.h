/* Vector helpers for the surface modules: the length of a vector with
 * scaling to unit length, and the distance of two points.
 *
 * A vector is three doubles x, y, z passed by address.
 */
#ifndef PROTKIT_VECTOR_H
#define PROTKIT_VECTOR_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the length of v to *length (when length is not NULL) and scales v
 * in place to length 1. A vector of length 0 is left as it is, since it has
 * no direction. Returns the length. Prints nothing, allocates nothing. */
PROTKIT_API double Norm(double v[3], double *length);

/* Returns the distance between the points a and b. */
PROTKIT_API double Distance(const double a[3], const double b[3]);

#ifdef __cplusplus
}
#endif

#endif
