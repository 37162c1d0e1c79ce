// addmain, addmaic: the C, O of one residue and the N, H of the next, placed
// on fixed fractions of the C-alpha to C-alpha line and shifted off it.
#include <cmath>

#include "chainbuild.h"
#include "geometry.h"

namespace {

// The shift direction of a peptide: the plane normal u x v scaled to length
// `one`. Collinear C-alphas have no plane; the shift then goes along a fixed
// perpendicular of u (of v when u is zero), so no NaN reaches the outputs.
void plane_shift(const float u[3], const float v[3], float one, float p[3], float& f) {
  cross(u, v, p);
  const float len = dist3(p);
  f = len > 0.0f ? one / len : 0.0f;
  if (!(len > 0.0f) || !std::isfinite(f)) {
    chainbuild::perpendicular(chainbuild::nonzero(u) ? u : v, p);
    f = one;
  }
}

bool is_proline(const char name[3]) {
  return name != nullptr && name[0] == 'P' && name[1] == 'R' && name[2] == 'O';
}

// Copies so that outputs may share storage with inputs without harm.
struct Frame {
  float a1[3], a2[3], a3[3];
  float m[3], u[3], v[3];
};

Frame make_frame(const float a1[3], const float a2[3], const float a3[3], bool last) {
  Frame fr{};
  for (int k = 0; k < 3; ++k) {
    fr.a1[k] = a1[k];
    fr.a2[k] = a2[k];
    fr.a3[k] = a3[k];
    fr.m[k] = float(0.5 * (last ? double(a2[k]) + a3[k] : double(a1[k]) + a2[k]));
    fr.u[k] = a1[k] - a2[k];
    fr.v[k] = a3[k] - a2[k];
  }
  return fr;
}

}  // namespace

extern "C" {

void addmain(const float a1[3], const float a2[3], const float a3[3], float c[3], float n[3],
             float o[3], float h[3], float cb[3], float one, const char name[3]) {
  const Frame fr = make_frame(a1, a2, a3, false);
  float beta[3];
  addcb(fr.a1, fr.a2, fr.a3, beta, 1.5f);

  float p[3];
  float f;
  double g;
  if (is_proline(name)) {
    // A proline has no amide H: the shift follows its C-beta, and the slot
    // of the hydrogen takes the CD.
    for (int k = 0; k < 3; ++k) p[k] = beta[k] - fr.a2[k];
    f = one / 1.5f;
    g = 1.8;
  } else {
    plane_shift(fr.u, fr.v, one, p, f);
    g = 1.0;
  }
  for (int k = 0; k < 3; ++k) {
    const double m = fr.m[k], u = fr.u[k], fp = double(f) * p[k];
    n[k] = float(m - 0.125 * u + 0.25 * fp);
    c[k] = float(m + 0.125 * u - 0.5 * fp);
    o[k] = float(m - 1.8 * fp);
    h[k] = float(m + g * fp);
    cb[k] = beta[k];
  }
}

void addmaic(const float a1[3], const float a2[3], const float a3[3], float c[3], float n[3],
             float o[3], float h[3], float cb[3], float one) {
  const Frame fr = make_frame(a1, a2, a3, true);
  float w[3];
  for (int k = 0; k < 3; ++k) w[k] = fr.u[k] + fr.v[k];

  float p[3];
  float f;
  plane_shift(fr.u, fr.v, one, p, f);

  const float w_len = dist3(w);
  float s = w_len > 0.0f ? float(3.0 * one / (2.0 * w_len)) : 0.0f;
  if (!(w_len > 0.0f) || !std::isfinite(s)) {
    // a2 at the midpoint of its neighbours: no side points away from both.
    float fallback[3];
    chainbuild::perpendicular(chainbuild::nonzero(fr.u) ? fr.u : fr.v, fallback);
    for (int k = 0; k < 3; ++k) w[k] = fallback[k];
    s = 1.5f * one;
  }
  for (int k = 0; k < 3; ++k) {
    const double m = fr.m[k], v = fr.v[k], fp = double(f) * p[k];
    n[k] = float(m + 0.125 * v);
    c[k] = float(m - 0.125 * v + 0.5 * fp);
    o[k] = float(m + 2.0 * fp);
    h[k] = float(m - fp);
    cb[k] = float(fr.a2[k] - double(s) * w[k]);
  }
}

}  // extern "C"
