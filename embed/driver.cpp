// The embedding driver behind grad_proj and drag_proj: projection steps from
// n dimensions down to three, then the final refinement. The two entries
// differ only by their settings record.
#include <cstdio>
#include <vector>

#include "core.h"

namespace protkit::embed {
namespace {

// Bundles what every step of one embedding works on: the caller's
// matrices, its own distances and steric store, and where the listing goes.
struct Embedding {
  double** dw;
  double** w;
  int n;
  double** x;
  double** d;
  const EmbedSettings& settings;
  std::FILE* out;  // NULL: no listing
  StericStore& steric;

  void report() const { report_deviation(d, dw, w, n, settings, out); }

  // D = distances of X over dim coordinates, and a report.
  void measure(int dim) const {
    new_distmat(x, n, dim, d);
    report();
  }

  void scale_third(double factor) const {
    for (int i = 0; i < n; ++i) x[i][2] *= factor;
  }

  // Up to `passes` correction passes in dim dimensions, each followed by
  // `after` (the shrinking of the third coordinate) and a new measure; ends
  // early at the first pass that corrects nothing.
  template <typename After>
  void refine(int dim, bool numbered, After&& after) const {
    for (int pass = 0; pass < settings.refine_passes; ++pass) {
      if (numbered && out != nullptr) std::fprintf(out, "%d\n", pass);
      if (steric_xyz(steric, d, x, dw, w, n, dim) == 0) return;
      after();
      measure(dim);
    }
  }
};

int embed(double** dw, double** w, int n, double** x, int mode, const EmbedSettings& settings,
          std::FILE* out) {
  TriMatrix d(n), g(n);
  std::vector<double> cdist(n, 0.0);
  StericStore steric;
  const Embedding job{dw, w, n, x, d.get(), settings, out, steric};

  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      if (settings.list_input && out != nullptr)
        std::fprintf(out, "Dij  %5d %5d     %f %f\n", i, j, dw[i][j], w[i][j]);
      dw[i][j] *= dw[i][j];
      job.d[i][j] = dw[i][j];
    }
  }

  int dim = n;
  int steps = 1;
  while (dim > 3) {
    const float shift = balance_passes(job.d, g.get(), cdist.data(), n);
    float quality = 0.0f;
    const int k = metric_project(g.get(), n, x, shift, 0.99f, dim, &quality);
    if (out != nullptr)
      std::fprintf(out, "Projection dimension = %3d  (quality = %f)\n", k, quality);
    job.measure(k);
    steric_xyz(steric, job.d, x, dw, w, n, k);
    job.measure(k);
    // Pairs of weight 1 go back to the wanted distance, pairs of weight 0
    // keep the embedded one.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) job.d[i][j] = dw[i][j] * w[i][j] + job.d[i][j] * (1.0 - w[i][j]);
    ++steps;
    dim = k;
  }

  if (mode == 0) return 0;
  if (mode == 3) {
    job.refine(3, settings.number_passes, [] {});
  } else {
    job.refine(3, false, [&] { job.scale_third(0.9); });
    job.refine(2, false, [&] { job.scale_third(0.5); });
  }
  return steps;
}

}  // namespace

int project_driver(double** dw, double** w, int n, double** x, int mode,
                   const EmbedSettings& settings, std::FILE* listing, const char* name) noexcept {
  if (dw == nullptr || w == nullptr || x == nullptr || n < 1) {
    std::fprintf(stderr, "? %s(): Invalid arguments (n=%d)\n", name, n);
    return -1;
  }
  return guarded(name, -1, [&] { return embed(dw, w, n, x, mode, settings, listing); });
}

}  // namespace protkit::embed
