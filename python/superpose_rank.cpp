// The rank of a superposition's correlation, computed as best_rot computes it.
#include "superpose_rank.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include <protkit/matrix.h>
#include <protkit/superpose.h>

#include "errors.h"

namespace protkit::python {
namespace {

// The row count 3 is fixed here, so a Matrix3 may hold only what alloc_sqmat(3) returned;
// unique_ptr skips the call for a null pointer.
struct MatrixRelease {
  void operator()(double** m) const { free_matrix(m, 3); }
};
using Matrix3 = std::unique_ptr<double*[], MatrixRelease>;

}  // namespace

int correlation_rank(double** x, double** y, const double* w, unsigned n) {
  constexpr double kRankTolerance = 2.220446049250313e-15;  // as best_rot
  double sum[3][3] = {};
  for (unsigned k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) {
      // The weight enters once, through x: with w[k] = 2, x[k][0] = 3 and y[k][1] = 5, sum[0][1]
      // grows by 30.
      const double xw = x[k][i] * w[k];
      for (int j = 0; j < 3; ++j) sum[i][j] += xw * y[k][j];
    }
  Matrix3 a(alloc_sqmat(3));
  if (!a) throw std::bad_alloc();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Leaving here needs no cleanup by hand: a frees itself, and u, s and v are not allocated
      // yet.
      if (!std::isfinite(sum[i][j])) return -1;
      a[i][j] = sum[i][j];
    }
  double **u = nullptr, *s = nullptr, **v = nullptr;
  if (siva_setup(3, 3, &u, &s, &v) != 0) throw std::bad_alloc();
  const bool ok = siva_decomp(a.get(), 3, 3, u, s, v) == 0;
  // A failed decomposition is kept as -2, apart from the -1 above, so that free_siva runs before
  // the throw.
  const int rank = ok ? rank_cond(s, 3, 0, kRankTolerance) : -2;
  free_siva(3, 3, u, s, v);
  if (rank == -2) throw Error("the singular value decomposition of the correlation failed");
  return rank;
}

int pair_rank(const double* a, const double* b, std::size_t n) {
  std::vector<double> x(a, a + 3 * n), y(b, b + 3 * n), w(n, 1.0);
  std::vector<double*> rx(n), ry(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Row k starts at element 3k of the flat copy, so x and y must keep their size while these
    // pointers are in use.
    rx[k] = x.data() + 3 * k;
    ry[k] = y.data() + 3 * k;
  }
  double cx[3], cy[3];
  center_vectors(rx.data(), cx, w.data(), static_cast<unsigned>(n));
  center_vectors(ry.data(), cy, w.data(), static_cast<unsigned>(n));
  return correlation_rank(rx.data(), ry.data(), w.data(), static_cast<unsigned>(n));
}

void check_rank(int rank, std::size_t n, const std::string& what) {
  // Negative ranks go first, since -1 would also pass the test below and be reported as a rank.
  if (rank < 0)
    throw ValueError("the coordinates are too large: their correlation is not a finite number");
  if (rank < 3)
    throw ValueError("best_rot(): Rank " + std::to_string(rank) + "<3: the " + std::to_string(n) +
                     " " + what + " lie in a plane or on a line, so no rotation is defined");
}

}  // namespace protkit::python
