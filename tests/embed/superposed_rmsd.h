// The RMSD of two point sets after the best proper rotation of one onto the
// other (supermac of the superpose library), for the accuracy tests.
#ifndef PROTKIT_TESTS_EMBED_SUPERPOSED_RMSD_H
#define PROTKIT_TESTS_EMBED_SUPERPOSED_RMSD_H

#include <vector>

#include <protkit/matrix.h>
#include <protkit/superpose.h>

#include "embed_fixtures.h"

namespace embed_test {

inline double superposed_rmsd(const std::vector<Point>& a, const std::vector<Point>& b) {
  const int n = static_cast<int>(a.size());
  Matrix x = Matrix::square(n < 3 ? 3 : n), y = Matrix::square(n < 3 ? 3 : n);
  Matrix r = Matrix::square(3);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      x[i][k] = a[i][k];
      y[i][k] = b[i][k];
    }
  const std::vector<double> weights(n, 1.0);
  return supermac(weights.data(), x.get(), y.get(), static_cast<unsigned>(n), nullptr, nullptr,
                  r.get());
}

}  // namespace embed_test

#endif
