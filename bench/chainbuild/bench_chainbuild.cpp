// Speed of reading a trace and writing the rebuilt chain, on a real file.
#include <protkit/chainbuild.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string load(const char* name) {
  std::ifstream in(std::string(PROTKIT_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The whole of 1ubq.pdb: every line is scanned, its 76 C-alphas are built.
void BM_Atomg1ubq(benchmark::State& state) {
  std::string text = load("1ubq.pdb");
  state.SetLabel(std::to_string(text.size()) + " bytes");
  for (auto _ : state) {
    std::FILE* in = fmemopen(text.data(), text.size(), "r");
    benchmark::DoNotOptimize(tryatomgfile(in, "1ubq.pdb", nullptr, 0));
    std::fclose(in);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Atomg1ubq);

void BM_Caord1ubq(benchmark::State& state) {
  std::string text = load("1ubq.pdb");
  std::FILE* in = fmemopen(text.data(), text.size(), "r");
  tryatomgfile(in, "1ubq.pdb", nullptr, 0);
  std::fclose(in);
  std::FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state) benchmark::DoNotOptimize(trycaordfile(out, nullptr, 0));
  std::fclose(out);
  state.SetItemsProcessed(int64_t(state.iterations()) * cas.nres);
}
BENCHMARK(BM_Caord1ubq);

}  // namespace

BENCHMARK_MAIN();
