// Weighted centring and the best proper rotation of one point set onto
// another, from the singular value decomposition of their correlation.
#include "superpose.h"

#include <protkit/matrix.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Singular values below this fraction of the largest count as zero: ten
// times the double-precision machine epsilon.
constexpr double kRankTolerance = 2.220446049250313e-15;

// The work matrices of one best_rot call, released on every path out.
struct RotationWork {
  double** a = nullptr;
  double** u = nullptr;
  double* s = nullptr;
  double** v = nullptr;
  RotationWork() = default;
  RotationWork(const RotationWork&) = delete;
  RotationWork& operator=(const RotationWork&) = delete;
  ~RotationWork() {
    free_siva(3, 3, u, s, v);
    free_matrix(a, 3);
  }
};

}  // namespace

extern "C" {

double* center_vectors(double** v, double* c, const double* w, unsigned int n) {
  if (n == 0) return nullptr;
  if (v == nullptr || w == nullptr) {
    std::fputs("? center_vectors(): Invalid arguments\n", stderr);
    return nullptr;
  }
  double* centre = c;
  if (centre == nullptr) {
    centre = static_cast<double*>(std::malloc(3 * sizeof(double)));
    if (centre == nullptr) {
      std::fputs("? center_vectors(): Out of memory\n", stderr);
      return nullptr;
    }
  }
  // Sums in locals, all three axes in one pass over the points (each axis
  // still sums in point order): through the row pointers the compiler must
  // assume that the centre shares memory with the points and would store
  // and reload it in every step.
  double s = 0.0, sum[3] = {0.0, 0.0, 0.0};
  for (unsigned int k = 0; k < n; ++k) {
    const double* p = v[k];
    s += w[k];
    for (int a = 0; a < 3; ++a) sum[a] += w[k] * p[a];
  }
  double mean[3];
  for (int a = 0; a < 3; ++a) mean[a] = centre[a] = sum[a] / s;
  for (unsigned int k = 0; k < n; ++k)
    for (int a = 0; a < 3; ++a) v[k][a] -= mean[a];
  return centre;
}

double best_rot(double** x, double** y, const double* w, unsigned int n, double** r) {
  if (r == nullptr || (n > 0 && (x == nullptr || y == nullptr || w == nullptr))) {
    std::fputs("? best_rot(): Invalid arguments\n", stderr);
    return -1.0;
  }
  RotationWork work;
  work.a = alloc_sqmat(3);
  if (work.a == nullptr) return -1.0;
  // The correlation is summed in locals for the same reason.
  double sum[3][3] = {};
  for (unsigned int k = 0; k < n; ++k) {
    const double* p = x[k];
    const double* q = y[k];
    for (int i = 0; i < 3; ++i) {
      const double xw = p[i] * w[k];
      for (int j = 0; j < 3; ++j) sum[i][j] += xw * q[j];
    }
  }
  double** a = work.a;
  bool finite = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      a[i][j] = sum[i][j];
      finite = finite && std::isfinite(sum[i][j]);
    }
  // Weights that sum to 0 leave the centred sets, and so the correlation,
  // without numbers; no rotation can be found, and the deviation is then not
  // a number either (it is no rank failure, so no message and not -1).
  if (!finite) {
    const double nan = std::nan("");
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = nan;
    return nan;
  }

  if (siva_setup(3, 3, &work.u, &work.s, &work.v) != 0) return -1.0;
  if (siva_decomp(a, 3, 3, work.u, work.s, work.v) != 0) return -1.0;
  const int rank = rank_cond(work.s, 3, 0, kRankTolerance);
  if (rank < 3) {
    std::fprintf(stderr, "? best_rot(): Rank %d<%d\n", rank, 3);
    return -1.0;
  }

  // Only the sign of the determinant counts. For coordinates near 1e-60 the
  // determinant of the correlation underflows to 0, which would read as a
  // reflection. A correlation whose largest element lies outside 2^-200 to
  // 2^200 is scaled by a power of two to a largest element in [1, 2): its
  // determinant has the same sign, a double can hold it, and the
  // elimination is otherwise the same step for step.
  double largest = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) largest = std::fmax(largest, std::fabs(a[i][j]));
  const int exponent = largest > 0.0 ? std::ilogb(largest) : 0;
  if (exponent < -200 || exponent > 200)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = std::scalbn(a[i][j], -exponent);
  const int p = lu_decomp(a, 3, 0);
  const double t = lu_det(a, p, 3) > 0.0 ? 1.0 : -1.0;
  double** u = work.u;
  double** v = work.v;
  double rot[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      rot[i][j] = v[i][0] * u[j][0] + v[i][1] * u[j][1] + t * v[i][2] * u[j][2];
      r[i][j] = rot[i][j];
    }

  double deviation = 0.0, weight = 0.0;
  for (unsigned int k = 0; k < n; ++k) {
    const double* p = x[k];
    const double* q = y[k];
    double e = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double d = rot[i][0] * p[0] + rot[i][1] * p[1] + rot[i][2] * p[2] - q[i];
      e += d * d;
    }
    deviation += w[k] * e;
    weight += w[k];
  }
  return std::sqrt(deviation / weight);
}

double supermac(const double* w, double** x, double** y, unsigned int n, double* cx, double* cy,
                double** r) {
  // A centre the caller does not want back lives here for the call.
  double own_cx[3], own_cy[3];
  center_vectors(x, cx != nullptr ? cx : own_cx, w, n);
  center_vectors(y, cy != nullptr ? cy : own_cy, w, n);
  return best_rot(x, y, w, n, r);
}

void transform_vectors(double** v, unsigned int n, const double* c_from, double** r,
                       const double* c_to) {
  if (v == nullptr || r == nullptr) return;
  const double zero[3] = {0.0, 0.0, 0.0};
  const double* from = c_from != nullptr ? c_from : zero;
  const double* to = c_to != nullptr ? c_to : zero;
  for (unsigned int k = 0; k < n; ++k) {
    const double p[3] = {v[k][0] - from[0], v[k][1] - from[1], v[k][2] - from[2]};
    for (int i = 0; i < 3; ++i) v[k][i] = r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2] + to[i];
  }
}

}  // extern "C"
