/* Calls every function of the statistics module from C. */
#include <protkit/twosample.h>

#include <math.h>
#include <stdio.h>

int main(void) {
  double f = 0.0, t = 0.0;
  int failures = 0;
  /* F is the larger variance over the smaller, 9.0 / 1.0, which is exact, so f needs no tolerance. */
  if (fabs(f_test(10, 10, &f, 1.0, 9.0) - 3.110428310385856e-03) > 1e-10 || f != 9.0) ++failures;
  if (fabs(t_test(10, 10, &t, 1.0, 2.0, 1.0, 1.0) - 0.038249614516113854) > 1e-10) ++failures;
  if (fabs(tu_test(10, 10, NULL, 1.0, 1.2, 1.0, 9.0) - 0.845138002969626) > 1e-10) ++failures;
  /* Only has to link and run; its printed report is not compared here. */
  twosample(20, 15, 5.0, 3.0, 4.0, 1.0);
  if (failures) fprintf(stderr, "FAILED: %d checks\n", failures);
  return failures != 0;
}
