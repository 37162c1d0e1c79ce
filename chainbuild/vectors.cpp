// cross, dist3, addcb, addcg: the vector routines and the two side-chain
// placement rules.
#include <cmath>
#include <cstdlib>

#include "chainbuild.h"
#include "geometry.h"

namespace chainbuild {

bool nonzero(const float v[3]) noexcept { return v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f; }

void perpendicular(const float v[3], float out[3]) noexcept {
  if (!nonzero(v)) {
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
    return;
  }
  int axis = 0;
  for (int k = 1; k < 3; ++k) {
    if (std::fabs(v[k]) < std::fabs(v[axis])) axis = k;
  }
  float e[3] = {0.0f, 0.0f, 0.0f};
  e[axis] = 1.0f;
  float w[3];
  cross(v, e, w);
  // Scaled by hand in double so that tiny or huge v still give a unit vector.
  const double len = std::sqrt(double(w[0]) * w[0] + double(w[1]) * w[1] + double(w[2]) * w[2]);
  for (int k = 0; k < 3; ++k) out[k] = float(w[k] / len);
}

}  // namespace chainbuild

extern "C" {

void cross(const float a[3], const float b[3], float out[3]) {
  out[0] = float(double(a[1]) * b[2] - double(b[1]) * a[2]);
  out[1] = float(double(b[0]) * a[2] - double(a[0]) * b[2]);
  out[2] = float(double(a[0]) * b[1] - double(b[0]) * a[1]);
}

float dist3(const float v[3]) {
  return float(std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]));
}

void addcb(const float a[3], const float b[3], const float c[3], float out[3], float len) {
  // The tilt off the bisector, about 52.3 degrees, with its sine and cosine
  // rounded to float as the rest of the module's factors are.
  const float theta = 0.9128f;
  const float cos_theta = float(std::cos(double(theta)));
  const float sin_theta = float(std::sin(double(theta)));

  const float centre[3] = {b[0], b[1], b[2]};
  float t1[3], t2[3], t3[3], q[3];
  for (int k = 0; k < 3; ++k) {
    t1[k] = b[k] - a[k];
    t2[k] = b[k] - c[k];
    t3[k] = t1[k] + t2[k];
  }
  cross(t1, t2, q);

  float k3 = 0.0f;
  const float t3_len = dist3(t3);
  if (t3_len > 0.0f) k3 = float(cos_theta * double(len) / t3_len);
  if (!(t3_len > 0.0f) || !std::isfinite(k3)) {
    // b at the midpoint of a and c: no outer side; take a perpendicular of
    // the bond to a as the bisector, and the tilt normal to both.
    chainbuild::perpendicular(chainbuild::nonzero(t1) ? t1 : t2, t3);
    k3 = float(cos_theta * double(len));
    cross(t1, t3, q);
  }
  float k4 = 0.0f;
  const float q_len = dist3(q);
  if (q_len > 0.0f) k4 = float(sin_theta * double(len) / q_len);
  if (!(q_len > 0.0f) || !std::isfinite(k4)) {
    // a, b, c collinear: no plane, tilt along a fixed perpendicular.
    chainbuild::perpendicular(t3, q);
    k4 = float(sin_theta * double(len));
  }
  for (int k = 0; k < 3; ++k) out[k] = float(centre[k] + double(k3) * t3[k] + double(k4) * q[k]);
}

void addcg(const float a[3], const float b[3], const float c[3], const float d[3], float out[3]) {
  const float push = 0.2f;
  float r[3];
  for (int k = 0; k < 3; ++k) {
    r[k] =
        float(0.5 * (double(b[k]) + d[k]) + push * ((double(b[k]) - a[k]) + (double(d[k]) - c[k])));
  }
  for (int k = 0; k < 3; ++k) out[k] = r[k];
}

}  // extern "C"
