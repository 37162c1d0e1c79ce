/*
 * Euclidean length and distance in three dimensions, computed without shared state.
 */
#include "vector.h"

#include <cmath>

extern "C" double Norm(double v[3], double *length) {
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length != nullptr) *length = len;
  // A zero vector stays zero instead of turning into NaNs.
  if (len > 0.0) {
    // Divides by the saved len, so (3, 4, 0) becomes (0.6, 0.8, 0).
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
  }
  return len;
}

extern "C" double Distance(const double a[3], const double b[3]) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  // Squaring drops the signs, so swapping a and b changes nothing.
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
