/* Calls every function of the matrix toolkit from C. */
#include <protkit/matrix.h>

#include <math.h>
#include <stdio.h>

/* Runs the matrix toolkit through its C interface on two small matrices with known answers,
   counting failed checks here so that one run can report several before main turns the count into
   the exit status. */
static int failures = 0;

static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

int main(void) {
  double **g = alloc_trimat(2);
  double **evec = alloc_sqmat(2);
  double eval[2];
  double **a = alloc_sqmat(3);
  double **u = NULL, *s = NULL, **v = NULL;
  int lu;
  check(g != NULL && evec != NULL && a != NULL, "allocation");
  /* The steps below write through these pointers. */
  if (failures) return 1;

  /* [[2 1] [1 2]] has the eigenvalues 3 and 1. */
  g[0][0] = 2.0;
  g[1][0] = 1.0;
  g[1][1] = 2.0;
  check(eigen_ql(g, 2, eval, evec) == 0, "eigen_ql status");
  check(fabs(eval[0] - 3.0) < 1e-12 && fabs(eval[1] - 1.0) < 1e-12, "eigenvalues");
  check(fabs(fabs(evec[0][0]) - sqrt(0.5)) < 1e-12, "eigenvector");

  /* diag(3, -2, 1): singular values 3, 2, 1 and determinant -6. */
  a[0][0] = 3.0;
  a[1][1] = -2.0;
  a[2][2] = 1.0;
  check(siva_setup(3, 3, &u, &s, &v) == 0, "siva_setup");
  check(siva_decomp(a, 3, 3, u, s, v) == 0, "siva_decomp");
  check(fabs(s[0] - 3.0) < 1e-12 && fabs(s[1] - 2.0) < 1e-12 && fabs(s[2] - 1.0) < 1e-12,
        "singular values");
  check(rank_cond(s, 3, 0, 2.220446049250313e-15) == 3, "rank_cond");
  free_siva(3, 3, u, s, v);

  /* This has to follow the singular value part, because the factors replace the contents of a. */
  lu = lu_decomp(a, 3, 0);
  check(lu != 0, "lu_decomp");
  check(fabs(lu_det(a, lu, 3) + 6.0) < 1e-12, "lu_det");

  free_matrix(a, 3);
  free_matrix(evec, 2);
  free_matrix(g, 2);
  free_matrix(NULL, 0);
  if (failures == 0) printf("matrix C interface: all checks passed\n");
  /* Reduced to 0 or 1, since an exit status may keep just the low bits of a larger count. */
  return failures != 0;
}
