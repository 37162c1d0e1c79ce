// Metric projection: coordinates from the leading eigenvectors of the metric
// matrix, with the rule that chooses how many dimensions to keep.
//
// Every eigenvalue is needed for the rule and the quality, but eigenvectors
// only for the k dimensions kept, so the decomposition runs in two steps
// (matrix_partial.h): all eigenvalues, then the k leading eigenvectors.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <protkit/matrix_partial.h>

#include "core.h"
#include "embed_core.h"

namespace protkit::embed {
namespace {

struct ReductionDeleter {
  void operator()(eigen_reduction* r) const { free_eigen_reduction(r); }
};

// The dimension to keep, from the (shifted) eigenvalues e, largest first.
// The tests run in this order; a value that is not a number fails each of
// them.
int choose_dimension(const std::vector<double>& e, float frac, int dim) {
  int k;
  if (e[dim - 1] <= 0.0) {
    // Keep the positive ones among the first dim - 1, at least one.
    k = dim - 1;
    while (k > 0 && e[k - 1] <= 0.0) --k;
    if (k == 0) k = 1;
  } else {
    std::vector<double> cumulative(dim);
    cumulative[0] = e[0];
    for (int i = 1; i < dim; ++i) cumulative[i] = cumulative[i - 1] + e[i];
    const float target = static_cast<float>(static_cast<double>(frac) * cumulative[dim - 1]);
    k = dim + 1;
    for (int i = 1; i <= dim; ++i) {
      if (cumulative[i - 1] >= static_cast<double>(target)) {
        k = i;
        break;
      }
    }
  }
  // Every step loses a dimension, and the third goes only when its
  // eigenvalue is negative.
  if (k >= dim) k = dim - 1;
  if (k <= 2 && e[2] >= 0.0) k = 3;
  return k;
}

// A metric matrix always has the eigenvalue 0 (its rows sum to 0), and a
// point set in three dimensions has n - 3 of them; the decomposition gives
// them as rounding noise of either sign. The rule for k asks whether an
// eigenvalue is above or below 0, so noise would decide it: a real set of
// five points would keep a fourth dimension whenever a noise value came out
// positive. Values within the rounding of the decomposition
// (n * machine epsilon * the largest magnitude) are therefore taken as 0.
void snap_rounding_noise(std::vector<double>& e) {
  const double largest = std::max(std::fabs(e.front()), std::fabs(e.back()));
  const double noise =
      static_cast<double>(e.size()) * std::numeric_limits<double>::epsilon() * largest;
  for (double& v : e)
    if (std::fabs(v) <= noise) v = 0.0;
}

}  // namespace

int metric_project(double** g, int n, double** x, float shift, float frac, int dim,
                   float* quality) {
  if (g == nullptr || x == nullptr || quality == nullptr)
    throw std::invalid_argument("Missing matrix");
  if (n < 3 || dim < 2 || dim > n) throw std::invalid_argument("Invalid dimension");
  std::vector<double> e(n);
  std::unique_ptr<eigen_reduction, ReductionDeleter> reduction(eigen_reduce(g, n, e.data()));
  if (!reduction) throw NumericFailure("Eigen decomposition failed");
  snap_rounding_noise(e);
  for (int j = 0; j < dim; ++j) e[j] -= static_cast<double>(shift);

  const int k = choose_dimension(e, frac, dim);

  const auto nn = static_cast<std::size_t>(n);
  std::vector<double> vectors(static_cast<std::size_t>(k) * nn);
  std::vector<double*> rows(k);
  for (int j = 0; j < k; ++j) rows[j] = vectors.data() + static_cast<std::size_t>(j) * nn;
  if (eigen_leading(reduction.get(), k, rows.data(), 0) != 0)
    throw NumericFailure("Eigen decomposition failed");
  for (int j = 0; j < k; ++j) {
    // Only the floor of three dimensions, or a spectrum with nothing
    // positive, keeps an eigenvalue that is not positive; its axis is 0
    // rather than the not-a-number of a negative root.
    const double root = e[j] > 0.0 ? std::sqrt(e[j]) : 0.0;
    for (int i = 0; i < n; ++i) x[i][j] = rows[j][i] * root;
  }

  double kept = 0.0, all = 0.0;
  for (int i = 0; i < n; ++i) {
    all += std::fabs(e[i]);
    if (i < k) kept += std::fabs(e[i]);
  }
  *quality = static_cast<float>(kept / all);
  return k;
}

}  // namespace protkit::embed

extern "C" PROTKIT_EMBED_EXPORT int metric_project(double** g, int n, double** x, float shift,
                                                   float frac, int dim, float* quality) {
  return protkit::embed::guarded("metric_project", 0, [&] {
    return protkit::embed::metric_project(g, n, x, shift, frac, dim, quality);
  });
}
