/* spherearea: the accessible area of one atom's sphere among its neighbours.
 *
 * The sphere is sampled on 20 x 4^depth weighted points: the faces of an
 * icosahedron split into four again and again, one point at the centre of
 * every small triangle, its weight the triangle's area, the weights scaled
 * so that they add up to 12.56637 (the unit sphere's area). A point counts
 * as accessible when no neighbour sphere holds it strictly inside.
 *
 * Use, for each centre atom:
 *   CASResetAtoms(c);
 *   CASSetCenterAtom(c, x, y, z, R);
 *   CASAddNeigbourAtom(c, nx, ny, nz, r, dsq);   for every neighbour
 *   area = CASSurface(c);
 * and, with c->keeppoints set before CASSurface, walk the accessible points:
 *   CASNResetNextPoint(c);
 *   while (CASGetNextPoint(c, &px, &py, &pz, &parea)) ...
 *
 * Separate calculators share nothing and may serve separate threads; one
 * calculator must not be used by two threads at once.
 */
#ifndef PROTKIT_SPHEREAREA_H
#define PROTKIT_SPHEREAREA_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The largest depth CASCreate accepts: 20 x 4^10 = 20,971,520 points, about
 * 700 MB of sphere. Deeper spheres are refused (the point count soon stops
 * fitting in memory, and past depth 13 in an int). */
#define CAS_MAX_DEPTH 10

/* The tessellated unit sphere, owned by its calculator. */
typedef struct Polyeder {
  double (*points)[3]; /* npoints unit vectors */
  double *weights;     /* npoints shares of the sphere's area, sum 12.56637 */
  char *marks;         /* npoints marks: 1 = found accessible since last cleared */
  int npoints;         /* 20 x 4^depth */
  int nextpoint;       /* position of the point walk (CASGetNextPoint) */
} Polyeder;

/* A surface calculator. Its fields may be read; keeppoints may be set. */
typedef struct CAS {
  Polyeder *polyeder;      /* the sphere, built once by CASCreate */
  double center[3];        /* centre atom position */
  double radius;           /* centre atom radius R (must be positive) */
  double (*neighbours)[4]; /* per neighbour: position minus center, plane value w */
  int nneighbours;         /* entries in use */
  int maxneighbours;       /* entries allocated: 256, doubled when full */
  int keeppoints;          /* non-zero: CASSurface clears the marks first, and
                              the point walk is enabled */
} CAS;

/* A new calculator whose sphere has 20 x 4^depth points (depth 0 or less:
 * 20), room for 256 neighbours, keeppoints 0. Release with CASDelete.
 * Returns NULL, after a message on standard error starting "? CASCreate(): ",
 * when depth exceeds CAS_MAX_DEPTH or memory runs out. */
PROTKIT_API CAS *CASCreate(int depth);

/* Releases the calculator, its sphere and its neighbour array; NULL is fine.
 * The other functions take a NULL calculator too and then do nothing
 * (CASSurface returns 0, CASGetNextPoint 0). */
PROTKIT_API void CASDelete(CAS *cas);

/* Empties the neighbour list; the array keeps its size. */
PROTKIT_API void CASResetAtoms(CAS *cas);

/* Sets the centre atom; the neighbour list is not touched, so set the centre
 * before adding the neighbours (they are stored relative to it). */
PROTKIT_API void CASSetCenterAtom(CAS *cas, double x, double y, double z, double r);

/* Adds a neighbour of radius r at (x, y, z); dsq is the caller's squared
 * distance between its centre and the centre atom's. A neighbour with
 * dsq <= 0.00001 (the centre atom itself, say) is dropped. Entry 0 always
 * holds the smallest plane value. When the array cannot grow, prints
 * "? CASAddNeigbourAtom(): Out of memory for %d neighbours" and drops the
 * neighbour; nneighbours then shows it was not added. */
PROTKIT_API void CASAddNeigbourAtom(CAS *cas, double x, double y, double z, double r, double dsq);

/* Adds n neighbours at once, the same entries in the same order as n calls
 * of CASAddNeigbourAtom(cas, x[i], y[i], z[i], r[i], dsq[i]) would. Returns
 * the number of calls that would have added their neighbour, or -1 when the
 * array could not grow (after the message of CASAddNeigbourAtom; the
 * neighbours before that one are added). */
PROTKIT_API int CASAddNeigbourAtoms(CAS *cas, int n, const double *x, const double *y,
                                    const double *z, const double *r, const double *dsq);

/* Room for n more entries behind the nneighbours there, growing the array
 * as needed: the first of them, or NULL when the array cannot grow (nothing
 * is printed then and nothing changes). A caller that works out the entries
 * itself writes each as CASAddNeigbourAtom would: x - center[0], y -
 * center[1], z - center[2], then (R * R - r * r + dsq) / (2.0 * R), and
 * hands the first m of them over with CASTakeNeighbourEntries. */
PROTKIT_API double (*CASNeighbourRoom(CAS *cas, int n))[4];

/* Adds the m entries written behind the nneighbours there (0 <= m, and no
 * more than CASNeighbourRoom made room for), moving entries as m calls of
 * CASAddNeigbourAtom would have, so that entry 0 holds the smallest plane
 * value. */
PROTKIT_API void CASTakeNeighbourEntries(CAS *cas, int m);

/* Returns the accessible area of the centre atom's sphere, R*R times the
 * weights of the points that no neighbour holds strictly inside, and marks
 * those points (with keeppoints set, after clearing all marks). */
PROTKIT_API double CASSurface(CAS *cas);

/* Starts the walk over the points marked accessible: with keeppoints set it
 * begins at the first point, otherwise the walk is empty. */
PROTKIT_API void CASNResetNextPoint(CAS *cas);

/* Writes the next marked point, placed on the centre atom's sphere, to *x,
 * *y, *z and its area R*R*weight to *area (each output that is not NULL);
 * returns 1.
 * Returns 0, leaving the outputs alone, when no marked point is left. */
PROTKIT_API int CASGetNextPoint(CAS *cas, double *x, double *y, double *z, double *area);

#ifdef __cplusplus
}
#endif

#endif
