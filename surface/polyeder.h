// The tessellated unit sphere and the small vector routines behind it.
// Private to the spherearea library: nothing here is exported.
#ifndef PROTKIT_SURFACE_POLYEDER_H
#define PROTKIT_SURFACE_POLYEDER_H

#include "spherearea.h"

#define PROTKIT_HIDDEN __attribute__((visibility("hidden")))

namespace protkit::surface {

// A new sphere of 20 x 4^depth points (depth 0 or less: 20), filled by
// PolyederInit, with nextpoint = npoints so that a walk yields nothing.
// Returns nullptr when memory runs out or depth exceeds CAS_MAX_DEPTH;
// prints nothing (the calculator reports it).
PROTKIT_HIDDEN Polyeder* PolyederCreate(int depth);

// Fills points and weights of a record made for this depth, clears marks.
PROTKIT_HIDDEN void PolyederInit(int depth, Polyeder* p);

// Sets every mark to 0.
PROTKIT_HIDDEN void PolyederReset(Polyeder* p);

// Frees the three arrays and the record; nullptr does nothing.
PROTKIT_HIDDEN void PolyederDelete(Polyeder* p);

// Appends the points of the spherical triangle c1 c2 c3 split depth times.
PROTKIT_HIDDEN void Triangle(Polyeder* p, const double c1[3], const double c2[3],
                             const double c3[3], int depth);

// The number of points of a sphere of this depth (depth <= 0: 20).
PROTKIT_HIDDEN long long PolyederPointCount(int depth);

inline double Distsq(const double a[3], const double b[3]) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}
inline void Diff(const double a[3], const double b[3], double out[3]) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}
inline double Dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - b[1] * a[2];
  out[1] = a[2] * b[0] - b[2] * a[0];
  out[2] = a[0] * b[1] - b[0] * a[1];
}

}  // namespace protkit::surface

#endif
