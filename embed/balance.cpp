// Triangle inequality balancing of a metric matrix, and the balancing passes
// that the drivers run before each projection step.
#include <cmath>

#include "core.h"
#include "embed_core.h"

namespace protkit::embed {

float trieq_bal(double** g, int n, float* shift) {
  double lowest = 0.0;
  bool negative = false;
  for (int i = 0; i < n; ++i) {
    if (g[i][i] < lowest) {
      lowest = g[i][i];
      negative = true;
    }
  }
  if (negative) {
    lowest = lowest + lowest;
    for (int i = 0; i < n; ++i) g[i][i] -= lowest;
  }
  // The violation sum is single precision; each addition is rounded to it.
  float violation = 0.0f;
  for (int i = 1; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      const double bound = std::sqrt(g[i][i] * g[j][j]);
      if (g[i][j] < -bound) {
        violation = static_cast<float>(violation + (-g[i][j] / bound));
        g[i][j] = -0.95 * bound;
      } else if (g[i][j] > bound) {
        violation = static_cast<float>(violation + g[i][j] / bound);
        g[i][j] = 0.95 * bound;
      }
    }
  }
  *shift = static_cast<float>(lowest);
  // Counted in 64 bits, so that no number of points overflows it.
  const long long pairs = static_cast<long long>(n) * (n - 1) / 2;
  // A single point has no pair to violate anything.
  if (pairs == 0) return 0.0f;
  return violation / static_cast<float>(pairs);
}

float balance_passes(double** d, double** g, double* cdist, int n) {
  float repaired = 0.0f;
  float shift = 0.0f;
  for (int pass = 0;;) {
    // After a pass that repaired pairs, the repaired matrix, lifted diagonal
    // and all, gives the distances of the next pass.
    if (repaired > 0.0f) metric_dist(g, d, n);
    const int negative = centre_dist(d, n, cdist);
    dist_metric(d, g, cdist, n);
    repaired = trieq_bal(g, n, &shift);
    ++pass;
    if (!(pass < MAX_TRINEQ && (repaired > 0.0f || negative != 0))) break;
  }
  // The projection takes the metric matrix of the final distances; the
  // shift stands for the last pass's lift of the diagonal.
  dist_metric(d, g, cdist, n);
  return shift;
}

}  // namespace protkit::embed

extern "C" PROTKIT_EMBED_EXPORT float trieq_bal(double** g, int n, float* shift) {
  return protkit::embed::trieq_bal(g, n, shift);
}
