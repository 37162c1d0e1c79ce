// The serial work around the surface computation of a large structure:
// filling the residue model from the parsed file (by 1 and 8 threads) and
// the areas by atom class read off it afterwards.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <protkit/residue_model.h>
#include <protkit/structfile.h>
#include <protkit/surface_analysis.h>
#include <protkit/surfacetables.h>

#include <vector>

namespace {

// Lets unique_ptr release the parsed entry through free_pdb on every way out of a benchmark, the
// early return included.
struct EntryDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

// The result is empty when get_pdb returns null, so callers test it before use.
std::unique_ptr<pdb_entry, EntryDeleter> read(const char* file) {
  const std::string path = std::string(PROTKIT_TEST_DATA "/") + file;
  return std::unique_ptr<pdb_entry, EntryDeleter>(get_pdb(path.c_str(), 0, 0));
}

// The loader's notes on residues without all main-chain atoms go here.
std::FILE* quiet() {
  // Opened once, on the first call, and shared by every later run; callers must not close it.
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

// The file is parsed before the timed loop, so a pass measures building the model and deleting it
// again.
void BM_ModelRead(benchmark::State& state) {
  const auto entry = read("2btv.pdb");
  if (!entry) return state.SkipWithError("cannot read the structure");
  ModelLoadOptions o = ModelLoadDefaults;
  o.messages = quiet();
  o.threads = static_cast<int>(state.range(0));
  if (state.range(1) != 0) {
    o.radii = MODEL_RADII_FUNCTION;
    o.radius = SurfaceRadiusFunction;
    // The cast drops const from a string literal, so nothing may write through this pointer.
    o.radius_data = const_cast<char*>("protor");
  }
  int atoms = 0;
  for (auto _ : state) {
    ResidueModel* m = ResidueModelRead(entry.get(), &o);
    // Counts four main-chain slots per residue, filled or not: 100 residues with 400 side-chain
    // atoms give 800.
    atoms = m->nsidechain + 4 * m->nresidues;
    ResidueModelDelete(m);
  }
  state.counters["atoms/s"] = benchmark::Counter(static_cast<double>(atoms) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ModelRead)
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->ArgNames({"threads", "protor"})
    ->Unit(benchmark::kMillisecond);

void BM_ClassAreas(benchmark::State& state) {
  const auto entry = read("2btv.pdb");
  if (!entry) return state.SkipWithError("cannot read the structure");
  ModelLoadOptions o = ModelLoadDefaults;
  o.messages = quiet();
  ResidueModel* m = ResidueModelRead(entry.get(), &o);
  // Residues are numbered from 1, so the extra element makes index nresidues valid.
  std::vector<ResidueClassAreas> out(static_cast<size_t>(m->nresidues) + 1);
  const char* set = state.range(0) != 0 ? "protor" : "element";
  for (auto _ : state) benchmark::DoNotOptimize(ResidueModelClassAreas(m, set, out.data()));
  ResidueModelDelete(m);
}

BENCHMARK(BM_ClassAreas)->Arg(0)->Arg(1)->ArgName("protor")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
