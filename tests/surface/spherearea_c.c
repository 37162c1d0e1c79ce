/* The spherearea header compiles as C and every function links. */
#include <protkit/spherearea.h>

#include <stdio.h>

/* Places a unit sphere one unit from another, adds a distant one through the bulk call, and
   returns 1 unless the exposed area and the sum over the walked points agree. */
int main(void) {
  CAS *cas = CASCreate(2);
  double x, y, z, area, total, walked = 0.0;
  if (cas == NULL) return 1;
  CASResetAtoms(cas);
  CASSetCenterAtom(cas, 0.0, 0.0, 0.0, 1.0);
  CASAddNeigbourAtom(cas, 1.0, 0.0, 0.0, 1.0, 1.0);
  {
    const double far = 10.0, r = 1.0, dsq = 100.0; /* covers nothing */
    const double zero = 0.0;
    if (CASAddNeigbourAtoms(cas, 1, &far, &zero, &zero, &r, &dsq) != 1) return 1;
  }
  cas->keeppoints = 1;
  total = CASSurface(cas);
  CASNResetNextPoint(cas);
  while (CASGetNextPoint(cas, &x, &y, &z, &area)) walked += area;
  CASDelete(cas);
  /* Exposed area is near 3 pi, about 9.42: the neighbour hides a cap of height 0.5. */
  if (total < 9.3 || total > 9.6 || walked < total - 1e-9 || walked > total + 1e-9) {
    fprintf(stderr, "unexpected area %f (walked %f)\n", total, walked);
    return 1;
  }
  return 0;
}
