// Reading and writing the largest real structure of the test data (2btv:
// bluetongue virus core, 49,061 atoms in 15 chains, 4 MB), and a synthetic
// one of 60,000 atoms with CONECT pairs.
#include <benchmark/benchmark.h>
#include <protkit/structfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string kLarge = std::string(PROTKIT_TEST_DATA) + "/2btv.pdb";

// The process id in the name keeps two runs at the same time from sharing a file.
std::string scratch(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name + std::to_string(getpid()) +
         ".pdb";
}

// Gives 0 for a file that cannot be opened, so a byte rate computed from it comes out as 0.
long file_size(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

int atom_count(const pdb_entry* e) {
  int n = 0;
  for (int i = 0; i < e->nchains; ++i) n += e->chains[i].natoms;
  return n;
}

// Counting the atoms and freeing the tree happen inside the timed loop, so the figure covers a
// whole read-and-release cycle.
void read_file(benchmark::State& state, const std::string& path) {
  int atoms = 0;
  for (auto _ : state) {
    pdb_entry* e = get_pdb(path.c_str(), 0, 0);
    if (e == nullptr) {
      state.SkipWithError("cannot read the file");
      return;
    }
    atoms = atom_count(e);
    free_pdb(e);
  }
  state.SetBytesProcessed(state.iterations() * file_size(path));
  state.counters["atoms"] = atoms;
}

// The one read comes before the loop and is not timed. Each pass writes to the same path, so the
// size taken afterwards is that of one output; it has to be taken before the file is removed.
void write_file(benchmark::State& state, const std::string& path) {
  pdb_entry* e = get_pdb(path.c_str(), 0, 0);
  if (e == nullptr) {
    state.SkipWithError("cannot read the file");
    return;
  }
  const std::string out = scratch("bench_structfile_out");
  for (auto _ : state) put_pdb(out.c_str(), e, nullptr, 0);
  state.SetBytesProcessed(state.iterations() * file_size(out));
  state.counters["atoms"] = atom_count(e);
  std::remove(out.c_str());
  free_pdb(e);
}

// 60,000 atoms in 4 chains of 15,000, each atom bonded to its successor.
const std::string& synthetic() {
  // The static's initializer writes the file on the first call only; later calls return the same
  // path. The benchmarks call this before entering their timed loops, so building the file is
  // never measured.
  static const std::string path = [] {
    const std::string p = scratch("bench_structfile_synthetic");
    std::FILE* f = std::fopen(p.c_str(), "w");
    const char* names[] = {"N", "CA", "C", "O", "CB"};
    int serial = 1;
    for (int chain = 0; chain < 4; ++chain) {
      for (int i = 0; i < 15000; ++i, ++serial) {
        // Five atoms share a residue number: i = 14999 gives 1 + 2999 = 3000, so the wrap at 9999
        // is not reached. Serials run on across chains, the second starting at 15001.
        std::fprintf(f, "ATOM  %5d  %-3s ALA %c%4d    %8.3f%8.3f%8.3f  1.00 20.00           C\n",
                     serial % 100000, names[i % 5], 'A' + chain, 1 + i / 5 % 9999, (i % 97) * 1.5,
                     (i % 89) * -1.25, chain * 10.0 + i * 0.01);
      }
      std::fprintf(f, "TER\n");
    }
    for (int s = 1; s < 2000; ++s) std::fprintf(f, "CONECT%5d%20s%5d\n", s, "", s + 1);
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_ReadLargest(benchmark::State& state) { read_file(state, kLarge); }
void BM_WriteLargest(benchmark::State& state) { write_file(state, kLarge); }
void BM_ReadSynthetic60k(benchmark::State& state) { read_file(state, synthetic()); }
void BM_WriteSynthetic60k(benchmark::State& state) { write_file(state, synthetic()); }

BENCHMARK(BM_ReadLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSynthetic60k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSynthetic60k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::printf("largest real file: %s, %ld bytes\n", kLarge.c_str(), file_size(kLarge));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // If a filter skipped both synthetic benchmarks, this call creates the file just to remove it.
  std::remove(synthetic().c_str());
  return 0;
}
