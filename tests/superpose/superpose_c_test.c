/* Calls every function of the superposition module from C. */

#include <protkit/matrix.h>
#include <protkit/superpose.h>
#include <protkit/superpose_align.h>
#include <protkit/superpose_ensemble.h>
#include <protkit/superpose_refine.h>
#include <protkit/superpose_scores.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The alignment, outlier rejection, scores and ensemble fitting. */
static int check_additions(void) {
  double a[12] = {0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}, b[12], d[4], models[24];
  sequence_alignment al;
  pair_fit fit;
  model_fit ens;
  unsigned char kept[4];
  int k, failures = 0;
  if (align_sequences("MKTAYIAK", 8, "MKTYIAK", 7, &alignment_default_params, &al) != 0) return 1;
  if (al.npairs != 7 || strcmp(al.row_b, "MKT-YIAK") != 0) ++failures;
  free_sequence_alignment(&al);
  for (k = 0; k < 4; ++k) {
    b[3 * k] = -a[3 * k + 1] + 1;
    b[3 * k + 1] = a[3 * k] + 2;
    b[3 * k + 2] = a[3 * k + 2] + 3;
  }
  if (fit_pairs(a, b, NULL, 4, 5, 2.0, kept, &fit) != 0 || fit.nkept != 4 || fabs(fit.rmsd) > 1e-12) ++failures;
  pair_distances(&fit, a, b, 4, d);
  if (fabs(tm_score(d, 4, 4) - 1.0) > 1e-12) ++failures;
  for (k = 0; k < 12; ++k) {
    models[k] = a[k];
    models[12 + k] = b[k];
  }
  if (fit_models(models, 2, 4, NULL, 1, 1e-4, 10, &ens) != 0 || fabs(ens.rmsf[3]) > 1e-9) ++failures;
  move_points(&ens.fits[1], b, 4);
  if (fabs(b[11] - ens.xyz[23]) > 1e-9) ++failures;
  free_model_fit(&ens);
  {
    double ts = 0, ha = 0;
    if (gdt_scores(d, 4, 4, &ts, &ha) != 0 || fabs(ts - 1.0) > 1e-12 || fabs(ha - 1.0) > 1e-12) ++failures;
  }
  if (fabs(tm_score_d0(21) - 0.5) > 0) ++failures;
  return failures;
}

int main(void) {
  /* Four points not in one plane and a copy turned by 90 degrees about z
   * and shifted by (1, 2, 3). */
  double xs[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
  double ys[4][3];
  double *x[4], *y[4];
  double w[4] = {1, 1, 1, 1};
  double cx[3], cy[3];
  double **r = alloc_sqmat(3);
  double *c;
  double rmsd;
  int k, failures = 0;
  if (r == NULL) return 1;
  for (k = 0; k < 4; ++k) {
    ys[k][0] = -xs[k][1] + 1;
    ys[k][1] = xs[k][0] + 2;
    ys[k][2] = xs[k][2] + 3;
    x[k] = xs[k];
    y[k] = ys[k];
  }
  rmsd = supermac(w, x, y, 4, cx, cy, r);
  if (fabs(rmsd) > 1e-12 || fabs(r[0][1] + 1) > 1e-12 || fabs(r[1][0] - 1) > 1e-12) {
    fprintf(stderr, "FAILED: supermac gave %g\n", rmsd);
    ++failures;
  }
  /* The centred points moved back to the second frame land on y. */
  transform_vectors(x, 4, NULL, r, cy);
  for (k = 0; k < 4; ++k)
    if (fabs(x[k][0] - y[k][0] - cy[0]) > 1e-12) ++failures;

  c = center_vectors(y, NULL, w, 4);
  if (c == NULL || fabs(c[0]) > 1e-12) ++failures;
  free(c);
  if (best_rot(x, y, w, 4, r) < 0) ++failures;
  free_matrix(r, 3);
  failures += check_additions();
  if (failures == 0) printf("superpose C interface: all checks passed\n");
  return failures != 0;
}
