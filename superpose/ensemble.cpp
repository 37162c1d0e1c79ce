// The models of an ensemble fitted onto the first one or onto their mean,
// with the RMSD of each model and the RMSF of each point.
#include "superpose_ensemble.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

template <typename T>
T* heap_array(std::size_t n) {
  T* p = static_cast<T*>(std::calloc(n, sizeof(T)));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Fits every model onto `reference` (npoints * 3) and writes the moved
// models and their mean. False on a rank failure.
bool fit_all(const double* xyz, const double* reference, const double* w, model_fit& out) {
  const std::size_t per_model = static_cast<std::size_t>(out.npoints) * 3;
  for (int m = 0; m < out.nmodels; ++m) {
    const double* model = xyz + m * per_model;
    // With no rejection cycles the cutoff plays no part.
    if (fit_pairs(model, reference, w, out.npoints, 0, 1.0, nullptr, &out.fits[m]) != 0)
      return false;
    double* moved = out.xyz + m * per_model;
    std::memcpy(moved, model, per_model * sizeof(double));
    move_points(&out.fits[m], moved, out.npoints);
    out.rmsd[m] = out.fits[m].rmsd;
  }
  for (std::size_t i = 0; i < per_model; ++i) {
    double sum = 0.0;
    for (int m = 0; m < out.nmodels; ++m) sum += out.xyz[m * per_model + i];
    out.mean[i] = sum / out.nmodels;
  }
  return true;
}

// How far the point of `a` that moved most lies from its place in `b`.
double largest_shift(const double* a, const double* b, int npoints) {
  double most = 0.0;
  for (int k = 0; k < npoints; ++k) {
    double e = 0.0;
    for (int c = 0; c < 3; ++c) e += (a[3 * k + c] - b[3 * k + c]) * (a[3 * k + c] - b[3 * k + c]);
    if (e > most) most = e;
  }
  return std::sqrt(most);
}

bool fit(const double* xyz, const double* w, int to_mean, double tolerance, int max_iterations,
         model_fit& out) {
  const std::size_t per_model = static_cast<std::size_t>(out.npoints) * 3;
  out.xyz = heap_array<double>(per_model * out.nmodels);
  out.mean = heap_array<double>(per_model);
  out.rmsd = heap_array<double>(out.nmodels);
  out.rmsf = heap_array<double>(out.npoints);
  out.fits = heap_array<pair_fit>(out.nmodels);
  out.converged = 1;
  if (!fit_all(xyz, xyz, w, out)) return false;
  if (to_mean) {
    out.converged = 0;
    std::vector<double> reference(per_model);
    while (out.iterations < max_iterations) {
      std::memcpy(reference.data(), out.mean, per_model * sizeof(double));
      if (!fit_all(xyz, reference.data(), w, out)) return false;
      ++out.iterations;
      if (largest_shift(out.mean, reference.data(), out.npoints) < tolerance) {
        out.converged = 1;
        break;
      }
    }
  }
  for (int k = 0; k < out.npoints; ++k) {
    double sum = 0.0;
    for (int m = 0; m < out.nmodels; ++m)
      for (int c = 0; c < 3; ++c) {
        const double d = out.xyz[m * per_model + 3 * k + c] - out.mean[3 * k + c];
        sum += d * d;
      }
    out.rmsf[k] = std::sqrt(sum / out.nmodels);
  }
  return true;
}

}  // namespace

extern "C" {

int fit_models(const double* xyz, int nmodels, int npoints, const double* w, int to_mean,
               double tolerance, int max_iterations, model_fit* out) {
  if (out != nullptr) *out = model_fit{};
  if (out == nullptr || xyz == nullptr || nmodels < 1 || npoints < 1 || !(tolerance > 0) ||
      (to_mean && max_iterations < 1)) {
    std::fputs("? fit_models(): Invalid arguments\n", stderr);
    return -1;
  }
  out->nmodels = nmodels;
  out->npoints = npoints;
  try {
    if (fit(xyz, w, to_mean, tolerance, max_iterations, *out)) return 0;
  } catch (const std::bad_alloc&) {
    std::fputs("? fit_models(): Out of memory\n", stderr);
  }
  free_model_fit(out);
  return -1;
}

void free_model_fit(model_fit* fit) {
  if (fit == nullptr) return;
  std::free(fit->xyz);
  std::free(fit->mean);
  std::free(fit->rmsd);
  std::free(fit->rmsf);
  std::free(fit->fits);
  *fit = model_fit{};
}

}  // extern "C"
