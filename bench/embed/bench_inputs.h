// Inputs of the embedding benchmarks: C-alpha distances of real structures
// for the small sizes, a synthetic folded chain for the large ones.
#ifndef PROTKIT_BENCH_EMBED_INPUTS_H
#define PROTKIT_BENCH_EMBED_INPUTS_H

#include <random>
#include <string>
#include <vector>

#include <protkit/embed_core.h>

#include "embed_fixtures.h"

namespace embed_bench {

using embed_test::Matrix;
using embed_test::Point;

// n C-alpha positions: the first n of 1ubq (76) or 1lzh (258), or the
// synthetic chain beyond that; `source` says which.
inline std::vector<Point> chain_points(int n, std::string& source) {
  for (const char* file : {"1ubq.pdb", "1lzh.pdb"}) {
    std::vector<Point> ca = embed_test::read_calpha(std::string(PROTKIT_TEST_DATA "/") + file);
    if (static_cast<int>(ca.size()) >= n) {
      ca.resize(n);
      source = std::string(file) + ", first " + std::to_string(n) + " C-alpha atoms";
      return ca;
    }
  }
  source = "synthetic folded chain of " + std::to_string(n) + " points";
  return embed_test::folded_chain(n);
}

// The metric matrix that a projection step decomposes: from the chain's
// distances with 5% noise, as measured distances carry, so it has full rank
// like the blended distances of the later steps.
inline Matrix noisy_metric(int n) {
  const std::vector<Point> p = embed_test::folded_chain(n);
  Matrix d = embed_test::distances(p, false), g = Matrix::triangular(n);
  std::mt19937 random(99);
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      const double v = d[i][j] * (1.0 + noise(random));
      d[i][j] = v * v;
    }
  std::vector<double> c(n);
  centre_dist(d.get(), n, c.data());
  dist_metric(d.get(), g.get(), c.data(), n);
  return g;
}

}  // namespace embed_bench

#endif
