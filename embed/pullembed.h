/* pullembed: distance-geometry embedding by drag projection.
 *
 * drag_proj finds coordinates for n points, in three dimensions or in a
 * plane, from wanted distances and pair weights, by the projection steps of
 * stepembed's grad_proj with a longer final refinement. The library also
 * exports the core routines of <protkit/embed_core.h> (included here), with
 * the pullembed settings of rmsdev_dist. The stepembed library exports the
 * same core names with other report settings, so a program links one of the
 * two.
 *
 * Matrices come from the matrix toolkit (<protkit/matrix.h>): create them
 * with alloc_trimat / alloc_sqmat and release them with free_matrix.
 */
#ifndef PROTKIT_PULLEMBED_H
#define PROTKIT_PULLEMBED_H

#include <protkit/protkit_api.h>
#include "embed_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Embeds n >= 1 points; dw, w and x as for grad_proj (dw is squared in
 * place; x needs room for at least 3 and at least n - 1 doubles per row).
 *   mode  0: no final refinement; 3: up to 50 correction passes in three
 *         dimensions, each announced by its number ("%d\n", from 0, before
 *         the pass runs); any other value: up to 50 passes in three
 *         dimensions that shrink the third coordinate, then up to 50 in a
 *         plane.
 * Prints on stdout no listing of the input, a line
 * "Projection dimension = %3d  (quality = %f)\n" per projection step and a
 * deviation report (rmsdev_dist, pullembed settings) after every change of
 * the coordinates.
 * Returns 0 for mode 0, otherwise one more than the number of projection
 * steps; -1, with a message "? drag_proj(): ..." on stderr, when an argument
 * is NULL, n < 1, memory ran out or an eigen decomposition failed.
 * All work storage is released before the return. Nothing is shared
 * between calls: calls on separate matrices may run in separate threads at
 * once (their listings then mix on stdout; see drag_proj_to). */
PROTKIT_API int drag_proj(double **dw, double **w, int n, double **x, int mode);

/* drag_proj with its pass numbers, projection lines and deviation reports
 * written to `listing` instead of stdout; listing NULL writes none of them.
 * The stream stays the caller's: it is neither flushed nor closed.
 * Otherwise the same as drag_proj, messages on stderr (which name drag_proj)
 * and results and coordinates bit for bit. */
PROTKIT_API int drag_proj_to(double **dw, double **w, int n, double **x, int mode, FILE *listing);

#ifdef __cplusplus
}
#endif

#endif
