/* superpose_ensemble: the models of an ensemble (an NMR entry, frames of a
 * trajectory) fitted onto one reference, and how much each point moves
 * among them.
 *
 * Models: nmodels sets of the same npoints points in the same order, as
 * nmodels * npoints * 3 doubles, model m's point k at 3 (m npoints + k).
 * Each model is fitted onto the reference with supermac
 * (<protkit/superpose.h>), all points taking part with the weights w.
 * Reference: the first model, or, with to_mean, the mean of the fitted
 * models, found again and again (each round fits every model onto the last
 * mean) until no point of the mean moves by tolerance or more.
 * RMSF of point k: sqrt((1/M) sum over the M models of |x'_mk - mean_k|^2),
 * the fitted positions x' around their mean, as MDAnalysis' rms.RMSF after
 * align.AlignTraj computes it.
 *
 * No state outside a call: calls on different data may run at the same time.
 */
#ifndef PROTKIT_SUPERPOSE_ENSEMBLE_H
#define PROTKIT_SUPERPOSE_ENSEMBLE_H

#include <protkit/protkit_api.h>
#include <protkit/superpose_refine.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The fitted ensemble. The arrays come from malloc and belong to the
 * caller, who releases them with free_model_fit. */
typedef struct model_fit {
  int nmodels;
  int npoints;
  double *xyz;    /* nmodels * npoints * 3: every model moved onto the reference */
  double *mean;   /* npoints * 3: the mean of the fitted models */
  double *rmsd;   /* nmodels: weighted RMSD of each fitted model from the reference */
  double *rmsf;   /* npoints: the RMSF of each point */
  pair_fit *fits; /* nmodels: how each model was moved (move_points applies it to all its atoms) */
  int iterations; /* rounds of fitting onto the mean; 0 when the reference is the first model */
  int converged;  /* 1 when the mean came to rest (always 1 without to_mean) */
} model_fit;

/* Fits every model onto the reference (above) and fills *out. w: npoints
 * weights, NULL for all 1. to_mean 0: the first model is the reference;
 * otherwise the mean is, with at most max_iterations rounds (converged 0
 * when they were not enough). xyz is not changed.
 *
 * Returns 0; -1 with *out zeroed and "? fit_models(): Invalid arguments\n"
 * (out or xyz NULL, nmodels below 1, npoints below 1, tolerance not above
 * 0, max_iterations below 1 with to_mean), "? fit_models(): Out of
 * memory\n", or the rank message of best_rot when the points lie in a
 * plane or on a line. */
PROTKIT_API int fit_models(const double *xyz, int nmodels, int npoints, const double *w,
                           int to_mean, double tolerance, int max_iterations, model_fit *out);

/* Releases the arrays of *fit and zeroes it; NULL, or a zeroed record, does nothing. */
PROTKIT_API void free_model_fit(model_fit *fit);

#ifdef __cplusplus
}
#endif

#endif
