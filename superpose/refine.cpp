// Superposition of paired points with outlier rejection: fit, drop the pairs
// that stay far apart, fit the rest again.
#include "superpose_refine.h"

#include <protkit/matrix.h>

#include "superpose.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

// Lets unique_ptr own the rotation matrix, so it is freed on the failure return too; the 3 must
// match the size given to alloc_sqmat.
struct MatrixRelease {
  void operator()(double** m) const { free_matrix(m, 3); }
};

// Fits the pairs listed in `use` with supermac, on copies (supermac centres
// in place). False when they lie in a plane or on a line (best_rot has said
// so on standard error).
bool fit_subset(const double* a, const double* b, const double* w, const std::vector<int>& use,
                pair_fit& fit) {
  const std::size_t n = use.size();
  // The row pointers set below point into xa and xb, so neither vector may be resized before
  // supermac returns.
  std::vector<std::array<double, 3>> xa(n), xb(n);
  std::vector<double*> rows_a(n), rows_b(n);
  std::vector<double> weights(n, 1.0);
  for (std::size_t k = 0; k < n; ++k) {
    const int i = use[k];
    for (int c = 0; c < 3; ++c) {
      xa[k][c] = a[3 * i + c];
      xb[k][c] = b[3 * i + c];
    }
    rows_a[k] = xa[k].data();
    rows_b[k] = xb[k].data();
    // Weights are looked up by the original pair index i, not by k, so each stays with its pair
    // after others are dropped. Without w every pair counts 1.
    if (w != nullptr) weights[k] = w[i];
  }
  std::unique_ptr<double*[], MatrixRelease> r(alloc_sqmat(3));
  if (!r) throw std::bad_alloc();
  const double rmsd = supermac(weights.data(), rows_a.data(), rows_b.data(),
                               static_cast<unsigned int>(n), fit.centre_a, fit.centre_b, r.get());
  // Weights that sum to 0 give a deviation that is not a number; it is not below 0, so it passes
  // as a fit.
  if (rmsd < 0) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) fit.rotation[3 * i + j] = r[i][j];
  fit.rmsd = rmsd;
  fit.nkept = static_cast<int>(n);
  return true;
}

// The point p moved by the fit: R (p - centre_a) + centre_b.
void move_point(const pair_fit& fit, const double* p, double moved[3]) {
  double x[3];
  for (int c = 0; c < 3; ++c) x[c] = p[c] - fit.centre_a[c];
  for (int i = 0; i < 3; ++i)
    moved[i] = fit.rotation[3 * i] * x[0] + fit.rotation[3 * i + 1] * x[1] +
               fit.rotation[3 * i + 2] * x[2] + fit.centre_b[i];
}

double distance_after(const pair_fit& fit, const double* p, const double* q) {
  double moved[3], e = 0.0;
  move_point(fit, p, moved);
  for (int i = 0; i < 3; ++i) e += (moved[i] - q[i]) * (moved[i] - q[i]);
  return std::sqrt(e);
}

// Fewer points than this always lie in a plane.
constexpr std::size_t kFewestPairs = 4;

// Starts from all n pairs and, for up to `cycles` rounds, refits those within cutoff of the
// current fit. With 10 pairs of which 8 are near, the 8 are refitted; if only 3 of those are near
// next, the fit on 8 stands. Returns -1 only when the first fit fails, before kept is written.
int fit_rejecting(const double* a, const double* b, const double* w, int n, int cycles,
                  double cutoff, unsigned char* kept, pair_fit& out) {
  std::vector<int> use(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) use[k] = k;
  if (!fit_subset(a, b, w, use, out)) return -1;
  out.rmsd_all = out.rmsd;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    std::vector<int> near;
    // Only pairs still in use are tested, so a rejected pair never comes back, even if a later fit
    // would bring it near.
    for (const int k : use)
      if (distance_after(out, a + 3 * k, b + 3 * k) <= cutoff) near.push_back(k);
    if (near.size() == use.size() || near.size() < kFewestPairs) break;
    // Fitted in a copy, because fit_subset writes the centres even when it fails. The copy also
    // carries rmsd_all and the cycle count forward.
    pair_fit next = out;
    if (!fit_subset(a, b, w, near, next)) break;
    out = next;
    ++out.cycles;
    use = std::move(near);
  }
  // use changes only together with out, so these flags name exactly the pairs behind the returned
  // fit.
  if (kept != nullptr) {
    for (int k = 0; k < n; ++k) kept[k] = 0;
    for (const int k : use) kept[k] = 1;
  }
  return 0;
}

}  // namespace

extern "C" {

int fit_pairs(const double* a, const double* b, const double* w, int n, int cycles, double cutoff,
              unsigned char* kept, pair_fit* out) {
  if (out != nullptr) *out = pair_fit{};
  // Written as !(cutoff > 0) so that a cutoff that is not a number is refused too.
  if (out == nullptr || a == nullptr || b == nullptr || n < 1 || cycles < 0 || !(cutoff > 0)) {
    std::fputs("? fit_pairs(): Invalid arguments\n", stderr);
    return -1;
  }
  try {
    if (fit_rejecting(a, b, w, n, cycles, cutoff, kept, *out) == 0) return 0;
  } catch (const std::bad_alloc&) {
    std::fputs("? fit_pairs(): Out of memory\n", stderr);
  }
  *out = pair_fit{};
  return -1;
}

// Covers all n pairs, rejected ones included, and ignores weights.
void pair_distances(const pair_fit* fit, const double* a, const double* b, int n, double* d) {
  if (fit == nullptr || a == nullptr || b == nullptr || d == nullptr) return;
  for (int k = 0; k < n; ++k) d[k] = distance_after(*fit, a + 3 * k, b + 3 * k);
}

void move_points(const pair_fit* fit, double* xyz, int n) {
  if (fit == nullptr || xyz == nullptr) return;
  for (int k = 0; k < n; ++k) {
    double* p = xyz + 3 * k;
    double moved[3];
    move_point(*fit, p, moved);
    for (int i = 0; i < 3; ++i) p[i] = moved[i];
  }
}

}  // extern "C"
