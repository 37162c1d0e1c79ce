/* Every exported name of an embedding library, called from C. Built once
 * against each library; LIBRARY_HEADER names the header to include. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <protkit/matrix.h>
#include <protkit/matrix_partial.h>
#include LIBRARY_HEADER

#define N 5

int main(void) {
  static const double points[N][3] = {
      {0.0, 0.0, 0.0}, {3.0, 0.0, 0.0}, {0.0, 4.0, 0.0}, {1.0, 1.0, 5.0}, {-2.0, 1.5, 0.5}};
  double **dw = alloc_trimat(N), **w = alloc_trimat(N), **d = alloc_trimat(N);
  double **g = alloc_trimat(N), **x = alloc_sqmat(N), **vec = alloc_sqmat(N);
  double c[N], values[N];
  float shift = 0.0f, quality = 0.0f;
  int i, j, k, failures = 0;
  eigen_reduction *red;

  if (!dw || !w || !d || !g || !x || !vec) return 1;
  for (i = 0; i < N; ++i) {
    for (k = 0; k < 3; ++k) x[i][k] = points[i][k];
    for (j = 0; j <= i; ++j) w[i][j] = 1.0;
  }
  new_distmat(x, N, 3, d);
  for (i = 0; i < N; ++i)
    for (j = 0; j <= i; ++j) dw[i][j] = d[i][j];
  if (centre_dist(d, N, c) != 0) ++failures;
  dist_metric(d, g, c, N);
  metric_dist(g, d, N);
  if (trieq_bal(g, N, &shift) != 0.0f || shift != 0.0f) ++failures;
  dist_metric(d, g, c, N);
  /* Three dimensions carry the set; a rounding-noise eigenvalue above 0
   * may keep a fourth. */
  k = metric_project(g, N, x, shift, 0.99f, N, &quality);
  if (k < 3 || k > 4) ++failures;
  new_distmat(x, N, k, d);
  if (steric_xyz(d, x, dw, w, N, k) != 0) ++failures;
  rmsdev_dist(d, dw, w, N);
  rmsdev_dist_to(d, dw, w, N, stderr);
  rmsdev_dist_to(d, dw, w, N, NULL);

  red = eigen_reduce(g, N, values);
  if (red == NULL || eigen_leading(red, 2, vec, 1) != 0) ++failures;
  free_eigen_reduction(red);

  /* The driver takes distances, not their squares. */
  for (i = 0; i < N; ++i)
    for (j = 0; j <= i; ++j) dw[i][j] = sqrt(dw[i][j]);
  if (LIBRARY_DRIVER(dw, w, N, x, 3) < 1) ++failures;
  /* dw now holds squares; their roots again for the stream variant, whose
   * listing is not wanted here. */
  for (i = 0; i < N; ++i)
    for (j = 0; j <= i; ++j) dw[i][j] = sqrt(dw[i][j]);
  if (LIBRARY_DRIVER_TO(dw, w, N, x, 3, NULL) < 1) ++failures;

  free_matrix(dw, N);
  free_matrix(w, N);
  free_matrix(d, N);
  free_matrix(g, N);
  free_matrix(x, N);
  free_matrix(vec, N);
  if (failures) fprintf(stderr, "%d failures\n", failures);
  return failures ? 1 : 0;
}
