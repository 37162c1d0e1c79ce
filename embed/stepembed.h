/* stepembed: distance-geometry embedding by gradual projection.
 *
 * grad_proj finds coordinates for n points, in three dimensions or in a
 * plane, from wanted distances and pair weights. The library also exports
 * the core routines of <protkit/embed_core.h> (included here), with the
 * stepembed settings of rmsdev_dist. The pullembed library exports the same
 * core names with other report settings, so a program links one of the two.
 *
 * Matrices come from the matrix toolkit (<protkit/matrix.h>): create them
 * with alloc_trimat / alloc_sqmat and release them with free_matrix.
 */
#ifndef PROTKIT_STEPEMBED_H
#define PROTKIT_STEPEMBED_H

#include <protkit/protkit_api.h>
#include "embed_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Embeds n >= 1 points.
 *   dw    triangular, order n: the wanted distances (not squared), diagonal
 *         included. Every element is squared in place, so on return dw holds
 *         the squared wanted distances; a second call squares them again.
 *   w     triangular, order n: the pair weights, normally 0 to 1 (1: the
 *         distance is known, 0: unknown, to be filled in by the embedding).
 *   x     n rows of room for at least 3 and at least n - 1 doubles (a square
 *         matrix of order n serves, with n >= 3): the coordinates, written.
 *   mode  0: no final refinement; 3: up to 10 correction passes in three
 *         dimensions; any other value: up to 10 passes in three dimensions
 *         that shrink the third coordinate, then up to 10 in a plane (the
 *         first two coordinates).
 * Prints on stdout the listing "Dij  %5d %5d     %f %f\n" of every input
 * pair (i, j <= i, with its distance and weight), a line
 * "Projection dimension = %3d  (quality = %f)\n" per projection step and a
 * deviation report (rmsdev_dist) after every change of the coordinates.
 * With n <= 3 no projection step runs and x keeps the caller's values.
 * Returns 0 for mode 0, otherwise one more than the number of projection
 * steps; -1, with a message "? grad_proj(): ..." on stderr, when an argument
 * is NULL, n < 1, memory ran out or an eigen decomposition failed (x is then
 * partly written).
 * All work storage is released before the return. Nothing is shared
 * between calls: calls on separate matrices may run in separate threads at
 * once (their listings then mix on stdout; see grad_proj_to). */
PROTKIT_API int grad_proj(double **dw, double **w, int n, double **x, int mode);

/* grad_proj with its listing, projection lines and deviation reports
 * written to `listing` instead of stdout; listing NULL writes none of them.
 * The stream stays the caller's: it is neither flushed nor closed.
 * Otherwise the same as grad_proj, messages on stderr (which name grad_proj)
 * and results and coordinates bit for bit. */
PROTKIT_API int grad_proj_to(double **dw, double **w, int n, double **x, int mode, FILE *listing);

#ifdef __cplusplus
}
#endif

#endif
