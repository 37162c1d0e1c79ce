/* Calls every function of the superposition module from C. */
#include <protkit/matrix.h>
#include <protkit/superpose.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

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
  if (failures == 0) printf("superpose C interface: all checks passed\n");
  return failures != 0;
}
