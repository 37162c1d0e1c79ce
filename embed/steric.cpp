// The steric correction pass: pairs that are off their wanted distance
// propose new positions for their two points, and every point moves to the
// weighted mean of its proposals.
//
// A pair at distance 0 has no factor (have - want) / 2 have. When it wants a
// distance above 0 it proposes what the factor tends to as the distance goes
// to 0: the midpoint plus and minus a quarter of the wanted distance along
// the line through the two points, or along the first axis when they
// coincide, so the two points end up half the wanted distance apart, as any
// other pair closes half its gap. A pair at 0 that wants 0 is where it
// should be. D is taken as 0 when it is not positive, so a stray negative
// value cannot turn into a not-a-number either.
//
// The accumulator store belongs to the caller of the pass (the driver keeps
// one per embedding), so separate embeddings can run at the same time.
#include <cmath>
#include <vector>

#include "core.h"
#include "embed_core.h"

namespace protkit::embed {
namespace {

// Adds the weighted proposals of the pair (i, j) whose factor is f.
void propose(StericStore& store, double** x, int i, int j, int dim, float f, double weight) {
  const double keep = 1.0 - f;
  double* pi = store.pos(i);
  double* pj = store.pos(j);
  for (int k = 0; k < dim; ++k) {
    const double shared = (x[i][k] + x[j][k]) * f / 2.0;
    pi[k] += (keep * x[i][k] + shared) * weight;
    pj[k] += (keep * x[j][k] + shared) * weight;
  }
}

// Adds the proposals of a pair at distance 0 that wants the distance want.
void propose_apart(StericStore& store, double** x, int i, int j, int dim, float want,
                   double weight) {
  const double length = std::sqrt(sq_dist(x[i], x[j], dim));
  const double reach = want / 4.0;
  double* pi = store.pos(i);
  double* pj = store.pos(j);
  for (int k = 0; k < dim; ++k) {
    double unit = k == 0 ? 1.0 : 0.0;
    if (length > 0.0) unit = (x[i][k] - x[j][k]) / length;
    const double middle = (x[i][k] + x[j][k]) / 2.0;
    pi[k] += (middle + reach * unit) * weight;
    pj[k] += (middle - reach * unit) * weight;
  }
}

}  // namespace

void StericStore::reset(int n, int dim) {
  const std::size_t points = n > 0 ? static_cast<std::size_t>(n) : 0;
  dim_ = dim > 0 ? static_cast<std::size_t>(dim) : 0;
  weights_.assign(points, 0.0f);
  positions_.assign(points * dim_, 0.0);
}

int steric_xyz(double** d, double** x, double** dw, double** w, int n, int dim) {
  StericStore store;
  return steric_xyz(store, d, x, dw, w, n, dim);
}

int steric_xyz(StericStore& store, double** d, double** x, double** dw, double** w, int n,
               int dim) {
  if (d == nullptr || x == nullptr || dw == nullptr || w == nullptr)
    throw std::invalid_argument("Missing matrix");
  store.reset(n, dim);
  int corrected = 0;
  // Pairs by increasing separation of their indices.
  for (int sep = 1; sep < n; ++sep) {
    for (int i = sep; i < n; ++i) {
      const int j = i - sep;
      const float have = d[i][j] > 0.0 ? static_cast<float>(std::sqrt(d[i][j])) : 0.0f;
      const float want = static_cast<float>(std::sqrt(dw[i][j]));
      if (have > 0.0f) {
        const float f = static_cast<float>((have - want) * 0.5 / have);
        // Within two per cent: the pair neither proposes nor weighs.
        if (f > -0.01f && f < 0.01f) continue;
        propose(store, x, i, j, dim, f, w[i][j]);
      } else {
        if (!(want > 0.0f)) continue;
        propose_apart(store, x, i, j, dim, want, w[i][j]);
      }
      store.weight(i) = static_cast<float>(store.weight(i) + w[i][j]);
      store.weight(j) = static_cast<float>(store.weight(j) + w[i][j]);
      ++corrected;
    }
  }
  if (corrected == 0) return 0;
  // All points move together, so no proposal saw a move of this pass.
  for (int p = 0; p < n; ++p) {
    const float total = store.weight(p);
    if (total > 0.0f)
      for (int k = 0; k < dim; ++k) x[p][k] = store.pos(p)[k] / total;
  }
  for (int i = 1; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      if (store.weight(i) != 0.0f || store.weight(j) != 0.0f) d[i][j] = sq_dist(x[i], x[j], dim);
    }
  }
  return corrected;
}

}  // namespace protkit::embed

extern "C" PROTKIT_EMBED_EXPORT int steric_xyz(double** d, double** x, double** dw, double** w,
                                               int n, int dim) {
  return protkit::embed::guarded("steric_xyz", -1,
                                 [&] { return protkit::embed::steric_xyz(d, x, dw, w, n, dim); });
}
