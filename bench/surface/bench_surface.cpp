// Flagaccess on a small protein and on the largest structure in tests/data/,
// at depths 1, 2 and 3 (80, 320 and 1280 points per atom).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/structfile.h>

namespace {

struct Sample {
  const char* file;
};
const Sample kSamples[] = {{"1ubq.pdb"}, {"3nig.pdb"}, {"2btv.pdb"}};

// Loads the structure into the residue model; returns its atom count.
int load(const char* file) {
  const std::string path = std::string(PROTKIT_TEST_DATA "/") + file;
  pdb_entry* e = get_pdb(path.c_str(), 0, 0);
  if (e == nullptr) return -1;
  // The loader's notes on residues without all main-chain atoms would
  // drown the table.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) dup2(devnull, STDERR_FILENO);
  ResidueModelLoad(e, nullptr);
  std::fflush(stderr);
  if (saved >= 0) dup2(saved, STDERR_FILENO);
  if (devnull >= 0) close(devnull);
  if (saved >= 0) close(saved);
  free_pdb(e);
  int atoms = nsidechain;
  for (int i = 1; i <= lchain; ++i)
    for (char p : chain[i].present) atoms += p;
  return atoms;
}

void BM_Flagaccess(benchmark::State& state) {
  const Sample& s = kSamples[state.range(0)];
  const int depth = static_cast<int>(state.range(1));
  const int atoms = load(s.file);
  if (atoms < 0) {
    state.SkipWithError("cannot read the structure");
    return;
  }
  struct stat st {};
  stat((std::string(PROTKIT_TEST_DATA "/") + s.file).c_str(), &st);
  for (auto _ : state) Flagaccess(depth);
  state.SetLabel(std::string(s.file) + " (" + std::to_string(st.st_size / 1024) + " KiB, " +
                 std::to_string(atoms) + " atoms, " + std::to_string(20 << (2 * depth)) +
                 " points)");
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(atoms) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  ResidueModelFree();
}

BENCHMARK(BM_Flagaccess)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3}})
    ->ArgNames({"file", "depth"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
