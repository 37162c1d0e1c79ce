// Timing of the two embedding drivers for n = 50, 200, 1000 and 2000 points
// (real C-alpha distances for the small sizes, a synthetic folded chain for
// the large ones), and of metric_project alone. The drivers' listing and
// reports are written, as always, but to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <protkit/matrix.h>

#include "bench_inputs.h"

// Which driver: both libraries export the same core, so each benchmark
// program links one of them.
#if defined(EMBED_BENCH_DRAG)
#include <protkit/pullembed.h>
#define EMBED_DRIVER drag_proj_to
#else
#include <protkit/stepembed.h>
#define EMBED_DRIVER grad_proj_to
#endif

namespace {

using embed_bench::Matrix;

void BM_Driver(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string source;
  const auto points = embed_bench::chain_points(n, source);
  state.SetLabel(source);
  int steps = 0;
  std::FILE* null = std::fopen("/dev/null", "w");
  if (null == nullptr) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Matrix dw = embed_test::distances(points, false), w = embed_test::filled_triangular(n, 1.0);
    Matrix x = Matrix::square(n);
    state.ResumeTiming();
    steps = EMBED_DRIVER(dw.get(), w.get(), n, x.get(), 3, null);
  }
  std::fclose(null);
  state.counters["steps"] = steps;
}
BENCHMARK(BM_Driver)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

void BM_MetricProject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Matrix g = embed_bench::noisy_metric(n);
  Matrix x = Matrix::square(n);
  state.SetLabel("metric matrix of a noisy synthetic chain of " + std::to_string(n) + " points");
  int k = 0;
  float quality = 0.0f;
  for (auto _ : state) k = metric_project(g.get(), n, x.get(), 0.0f, 0.99f, n, &quality);
  state.counters["k"] = k;
}
BENCHMARK(BM_MetricProject)->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
