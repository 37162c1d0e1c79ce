// embed_eigen_timer N FILE [REPEATS]: writes the metric matrix of the noisy
// synthetic chain of N points to FILE (N x N doubles, row-major, native byte
// order) and prints the best time of metric_project on it, in seconds, as
// "metric_project N SECONDS K ONE_THREAD": K is the dimension kept and
// ONE_THREAD the time of the same decomposition (all eigenvalues, K
// eigenvectors) on one thread. bench/compare_eigen.py times numpy on FILE.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <protkit/matrix.h>
#include <protkit/matrix_partial.h>
#include <protkit/stepembed.h>

#include "bench_inputs.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: embed_eigen_timer N FILE [REPEATS]\n");
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
  if (n < 4 || repeats < 1) {
    std::fprintf(stderr, "embed_eigen_timer: N must be at least 4, REPEATS at least 1\n");
    return 2;
  }
  const embed_bench::Matrix g = embed_bench::noisy_metric(n);
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "embed_eigen_timer: cannot write %s\n", argv[2]);
    return 1;
  }
  std::vector<double> row(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) row[j] = j <= i ? g[i][j] : g[j][i];
    std::fwrite(row.data(), sizeof(double), n, f);
  }
  if (std::fclose(f) != 0) return 1;

  embed_bench::Matrix x = embed_bench::Matrix::square(n);
  double best = 1e300;
  int k = 0;
  float quality = 0.0f;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    k = metric_project(g.get(), n, x.get(), 0.0f, 0.99f, n, &quality);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  if (k < 1) return 1;

  double one_thread = 1e300;
  std::vector<double> values(n);
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    eigen_reduction* red = eigen_reduce(g.get(), n, values.data());
    const int failed = red == nullptr || eigen_leading(red, k, x.get(), 1) != 0;
    free_eigen_reduction(red);
    if (failed) return 1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < one_thread) one_thread = took.count();
  }
  std::printf("metric_project %d %.4f %d %.4f\n", n, best, k, one_thread);
  return 0;
}
