/* superpose_refine: the best rotation of paired points, fitted again without
 * the pairs that lie far apart after each fit, as PyMOL's align does.
 *
 * Points: n points as 3n doubles, x, y, z of point k at 3k, 3k+1, 3k+2.
 * Pair k joins point k of a with point k of b. The fit carries a onto b:
 * x' = R (x - centre_a) + centre_b, R from supermac (<protkit/superpose.h>).
 *
 * No state outside a call: calls on different data may run at the same time.
 */
#ifndef PROTKIT_SUPERPOSE_REFINE_H
#define PROTKIT_SUPERPOSE_REFINE_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One superposition of a onto b. */
typedef struct pair_fit {
  double rotation[9]; /* R row by row: R[i][j] at 3i + j */
  double centre_a[3]; /* weighted centre of the pairs of a used in the fit */
  double centre_b[3]; /* weighted centre of the pairs of b used in the fit */
  double rmsd_all;    /* weighted RMSD of all pairs after the first fit, before any is dropped */
  double rmsd;        /* weighted RMSD of the kept pairs after the last fit */
  int nkept;          /* pairs used in the last fit */
  int cycles;         /* rejection cycles that dropped pairs and fitted again */
} pair_fit;

/* Fits a onto b (n pairs, weights w, NULL for all 1), then up to `cycles`
 * times drops every kept pair whose distance after the fit is above
 * `cutoff` and fits the rest again. It stops early when no pair is above
 * the cutoff, and keeps the fit before a cycle that would leave fewer than
 * 4 pairs or pairs in a plane. Pairs of weight 0 take part like the others.
 * kept: NULL, or the caller's n bytes, set to 1 for the pairs of the final
 * fit and 0 for those dropped. With cycles 0 this is supermac on all pairs.
 * a and b are not changed.
 *
 * Returns 0 and fills *out; -1 with "? fit_pairs(): Invalid arguments\n"
 * (out, a or b NULL, n below 1, cycles below 0, cutoff not above 0 or not a
 * number), "? fit_pairs(): Out of memory\n", or, when all n pairs lie in a
 * plane or on a line, the rank message of best_rot; *out is then zeroed. */
PROTKIT_API int fit_pairs(const double *a, const double *b, const double *w, int n, int cycles,
                          double cutoff, unsigned char *kept, pair_fit *out);

/* d[k] = |R (a_k - centre_a) + centre_b - b_k| for the n pairs, into the
 * caller's n doubles d. Does nothing when a pointer is NULL. */
PROTKIT_API void pair_distances(const pair_fit *fit, const double *a, const double *b, int n,
                                double *d);

/* Moves the n points of xyz (3n doubles, in place) by the fit: x' = R (x -
 * centre_a) + centre_b. Does nothing when fit or xyz is NULL. */
PROTKIT_API void move_points(const pair_fit *fit, double *xyz, int n);

#ifdef __cplusplus
}
#endif

#endif
