/* A program that links protkit_superpose alone (the matrix toolkit comes
 * with it): four points turned by 90 degrees about z come back with no
 * deviation. */
#include <protkit/matrix.h>
#include <protkit/superpose.h>

#include <stdio.h>

int main(void) {
  double xs[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
  double ys[4][3], *x[4], *y[4], w[4] = {1, 1, 1, 1}, cx[3], cy[3], rmsd;
  double **r = alloc_sqmat(3);
  int k;
  if (r == NULL) return 1;
  for (k = 0; k < 4; ++k) {
    ys[k][0] = -xs[k][1];
    ys[k][1] = xs[k][0];
    ys[k][2] = xs[k][2];
    x[k] = xs[k];
    y[k] = ys[k];
  }
  rmsd = supermac(w, x, y, 4, cx, cy, r);
  printf("rmsd %.6f\n", rmsd);
  free_matrix(r, 3);
  return rmsd < 1e-9 && rmsd > -1e-9 ? 0 : 1;
}
