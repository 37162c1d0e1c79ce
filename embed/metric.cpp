// Conversions between squared distances, the metric matrix and coordinates,
// and the weighted deviation report.
#include <cmath>
#include <cstdio>

#include <protkit/matrix.h>

#include "core.h"
#include "embed_core.h"

namespace protkit::embed {

TriMatrix::TriMatrix(int n) : rows_(alloc_trimat(n)), n_(n) {
  if (rows_ == nullptr) throw std::bad_alloc();
}

TriMatrix::~TriMatrix() { free_matrix(rows_, n_); }

double sq_dist(const double* a, const double* b, int dim) {
  double sum = 0.0;
  for (int k = 0; k < dim; ++k) {
    const double diff = a[k] - b[k];
    sum += diff * diff;
  }
  return sum;
}

void metric_dist(double** g, double** d, int n) {
  for (int i = 0; i < n; ++i) {
    d[i][i] = 0.0;
    for (int j = 0; j < i; ++j) d[i][j] = g[i][i] + g[j][j] - 2.0 * g[i][j];
  }
}

void dist_metric(double** d, double** g, double* cdist, int n) {
  // No points, no element 0 to write.
  if (n < 1) return;
  g[0][0] = cdist[0];
  for (int i = 1; i < n; ++i) {
    g[i][i] = cdist[i];
    for (int j = 0; j < i; ++j) g[i][j] = (cdist[i] + cdist[j] - d[i][j]) / 2.0;
  }
}

int centre_dist(double** d, int n, double* cdist) {
  // One pass over the rows gathers every point's sum of pair distances: a
  // point's own row comes first and the later rows' entries follow in row
  // order, the order in which a row-then-column walk would add them.
  double total = 0.0;
  for (int i = 0; i < n; ++i) cdist[i] = 0.0;
  for (int i = 1; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      total += d[i][j];
      cdist[i] += d[i][j];
      cdist[j] += d[i][j];
    }
  }
  // n times n in 64 bits: the same number, without overflow past 46340
  // points.
  const double mean = total / static_cast<double>(static_cast<long long>(n) * n);
  int negative = 0;
  for (int i = 0; i < n; ++i) {
    cdist[i] = cdist[i] / n - mean;
    if (cdist[i] < 0.0) {
      std::fprintf(stderr, "! centre_dist: Cdist2[%d]=%e\n", i, cdist[i]);
      ++negative;
    }
  }
  return negative;
}

void new_distmat(double** x, int n, int dim, double** d) {
  for (int i = 0; i < n; ++i) {
    d[i][i] = 0.0;
    const double* xi = x[i];
    int j = 0;
    // Four pairs at a time: each sum still runs over k in order, so every
    // value equals sq_dist's, but the four sums keep the processor busy.
    for (; j + 4 <= i; j += 4) {
      const double *a = x[j], *b = x[j + 1], *c = x[j + 2], *e = x[j + 3];
      double sa = 0.0, sb = 0.0, sc = 0.0, se = 0.0;
      for (int k = 0; k < dim; ++k) {
        const double da = xi[k] - a[k], db = xi[k] - b[k], dc = xi[k] - c[k], de = xi[k] - e[k];
        sa += da * da;
        sb += db * db;
        sc += dc * dc;
        se += de * de;
      }
      d[i][j] = sa;
      d[i][j + 1] = sb;
      d[i][j + 2] = sc;
      d[i][j + 3] = se;
    }
    for (; j < i; ++j) d[i][j] = sq_dist(xi, x[j], dim);
  }
}

void report_deviation(double** d, double** dw, double** w, int n, const EmbedSettings& settings,
                      std::FILE* out) {
  // The sums are kept in single precision, and the printed figures depend
  // on it.
  float deviation_sum = 0.0f;
  float weight_sum = 0.0f;
  for (int i = 1; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      const double have = std::sqrt(d[i][j]);
      const double want = std::sqrt(dw[i][j]);
      float e = static_cast<float>(have - want);
      e = e * e;
      e = static_cast<float>(e * w[i][j]);
      deviation_sum += e;
      if (dw[i][j] < settings.max_want && w[i][j] > settings.min_weight &&
          e > settings.min_deviation && out != nullptr)
        std::fprintf(out, "bad %d %d: have=%f, want=%f (weight=%f)\n", i, j, have, want, w[i][j]);
      weight_sum = static_cast<float>(weight_sum + w[i][j]);
    }
  }
  if (out == nullptr) return;
  if (settings.print_sums) std::fprintf(out, "%f %f\n", deviation_sum, weight_sum);
  const float quotient = deviation_sum / weight_sum;
  std::fprintf(out, "RMS dev.(have-want) = %f\n", static_cast<float>(std::sqrt(quotient)));
}

}  // namespace protkit::embed

namespace core = protkit::embed;

extern "C" PROTKIT_EMBED_EXPORT void metric_dist(double** g, double** d, int n) {
  core::metric_dist(g, d, n);
}

extern "C" PROTKIT_EMBED_EXPORT void dist_metric(double** d, double** g, double* cdist, int n) {
  core::dist_metric(d, g, cdist, n);
}

extern "C" PROTKIT_EMBED_EXPORT int centre_dist(double** d, int n, double* cdist) {
  return core::centre_dist(d, n, cdist);
}

extern "C" PROTKIT_EMBED_EXPORT void new_distmat(double** x, int n, int dim, double** d) {
  core::new_distmat(x, n, dim, d);
}
