// Speed of supermac (centring, correlation, SVD, rotation and deviation)
// for 10 to 10,000 points, and of its 3 x 3 singular value decomposition
// (siva_decomp, one-sided Jacobi) beside LAPACK's dgesvd on the same matrix.
//
//   bench_superpose [benchmark flags]
//       points from a fixed random generator: a chain-like cloud and a
//       rotated, shifted, jittered copy
//   bench_superpose --points=FILE [benchmark flags]
//       the point pairs of FILE: lines "x1 y1 z1 x2 y2 z2"; blocks of pairs
//       are separated by lines "n N" giving the size of the next block.
//       For each block the RMSD is printed first ("rmsd N %.17g"), so that
//       bench/compare_superpose.py can time its peers on the same input and
//       compare the results.
#include <protkit/matrix.h>
#include <protkit/superpose.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
                        const int* lda, double* s, double* u, const int* ldu, double* vt,
                        const int* ldvt, double* work, const int* lwork, int* info, std::size_t,
                        std::size_t);

namespace {

const double kSample3x3[3][3] = {{12.5, -3.1, 0.4}, {2.2, 8.9, -1.7}, {-0.6, 1.3, 5.8}};

struct PointPairs {
  std::vector<std::array<double, 3>> x, y;
};

PointPairs generated(std::size_t n) {
  std::mt19937 rng(20261218);
  std::normal_distribution<double> step(0.0, 2.2), jitter(0.0, 0.5);
  PointPairs p;
  std::array<double, 3> at{10, -5, 30};
  const double c = std::cos(0.7), s = std::sin(0.7);
  for (std::size_t k = 0; k < n; ++k) {
    for (auto& v : at) v += step(rng);
    p.x.push_back(at);
    p.y.push_back({c * at[0] - s * at[1] + 4 + jitter(rng), s * at[0] + c * at[1] - 2 + jitter(rng),
                   at[2] + 1 + jitter(rng)});
  }
  return p;
}

std::vector<PointPairs> read_blocks(const std::string& path) {
  std::ifstream in(path);
  std::vector<PointPairs> blocks;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    if (line.rfind("n ", 0) == 0) {
      blocks.emplace_back();
      continue;
    }
    std::array<double, 3> a{}, b{};
    if (blocks.empty() || !(fields >> a[0] >> a[1] >> a[2] >> b[0] >> b[1] >> b[2])) continue;
    blocks.back().x.push_back(a);
    blocks.back().y.push_back(b);
  }
  return blocks;
}

// Work copies of a pair of sets: supermac centres its input in place, so
// every call starts again from the originals (the copy is part of the cost,
// as it is for a caller that keeps its coordinates).
class Workspace {
 public:
  explicit Workspace(const PointPairs& p) : p_(p), x_(p.x), y_(p.y), w_(p.x.size(), 1.0) {
    for (std::size_t k = 0; k < x_.size(); ++k) {
      xr_.push_back(x_[k].data());
      yr_.push_back(y_[k].data());
    }
    r_ = alloc_sqmat(3);
  }
  ~Workspace() { free_matrix(r_, 3); }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  double run() {
    const std::size_t bytes = x_.size() * sizeof(x_[0]);
    std::memcpy(x_.data(), p_.x.data(), bytes);
    std::memcpy(y_.data(), p_.y.data(), bytes);
    return supermac(w_.data(), xr_.data(), yr_.data(), static_cast<unsigned int>(x_.size()), cx_,
                    cy_, r_);
  }

 private:
  const PointPairs& p_;
  std::vector<std::array<double, 3>> x_, y_;
  std::vector<double*> xr_, yr_;
  std::vector<double> w_;
  double cx_[3] = {}, cy_[3] = {};
  double** r_ = nullptr;
};

void run_supermac(benchmark::State& state, const PointPairs& pairs) {
  Workspace work(pairs);
  for (auto _ : state) benchmark::DoNotOptimize(work.run());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.x.size()));
}

void bm_siva_3x3(benchmark::State& state) {
  double** a = alloc_sqmat(3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = kSample3x3[i][j];
  double **u = nullptr, *s = nullptr, **v = nullptr;
  siva_setup(3, 3, &u, &s, &v);
  for (auto _ : state) {
    benchmark::DoNotOptimize(siva_decomp(a, 3, 3, u, s, v));
    benchmark::ClobberMemory();
  }
  free_siva(3, 3, u, s, v);
  free_matrix(a, 3);
}

// The same decomposition by LAPACK, column-major, with the work space given.
void bm_dgesvd_3x3(benchmark::State& state) {
  double a[9], s[3], u[9], vt[9], work[256];
  const int n = 3, lwork = 256;
  int info = 0;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[j * 3 + i] = kSample3x3[i][j];
    dgesvd_("A", "A", &n, &n, a, &n, s, u, &n, vt, &n, work, &lwork, &info, 1, 1);
    benchmark::DoNotOptimize(info);
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string points_file;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--points=", 9) == 0)
      points_file = argv[i] + 9;
    else
      args.push_back(argv[i]);
  }
  static std::vector<PointPairs> blocks;
  if (!points_file.empty()) {
    blocks = read_blocks(points_file);
    if (blocks.empty()) {
      std::fprintf(stderr, "bench_superpose: no points in %s\n", points_file.c_str());
      return 1;
    }
  } else {
    for (std::size_t n : {10, 100, 1000, 10000}) blocks.push_back(generated(n));
  }
  for (const auto& block : blocks) {
    Workspace once(block);
    std::printf("rmsd %zu %.17g\n", block.x.size(), once.run());
    benchmark::RegisterBenchmark(("supermac/" + std::to_string(block.x.size())).c_str(),
                                 [&block](benchmark::State& state) { run_supermac(state, block); });
  }
  std::fflush(stdout);
  benchmark::RegisterBenchmark("siva_decomp/3x3", bm_siva_3x3);
  benchmark::RegisterBenchmark("dgesvd/3x3", bm_dgesvd_3x3);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
