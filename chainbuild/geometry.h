// Small vector helpers shared by the placement routines (not exported).
#ifndef PROTKIT_CHAINBUILD_GEOMETRY_H
#define PROTKIT_CHAINBUILD_GEOMETRY_H

namespace chainbuild {

// A unit vector perpendicular to v: along v x e, with e the coordinate axis
// of v's smallest component (the first one on ties); the z axis when v is
// zero. It gives every degenerate construction a fixed direction.
void perpendicular(const float v[3], float out[3]) noexcept;

// True when v has a non-zero length.
bool nonzero(const float v[3]) noexcept;

}  // namespace chainbuild

#endif
