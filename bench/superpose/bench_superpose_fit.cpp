// Speed of the pairing and fitting beside supermac: the global alignment of
// two chains' sequences (align_sequences, what protkit superpose --align
// adds), outlier rejection over 500 pairs, and fitting an NMR ensemble.
//
//   bench_superpose_fit [benchmark flags]
//
// The chains: B and D of 3nig (integrin beta-3, 466 and 472 C-alphas), and
// two 500-residue sequences made from one another by a fixed random
// generator (about 40% of the letters changed, a few short gaps).
#include <protkit/structfile.h>
#include <protkit/superpose_align.h>
#include <protkit/superpose_ensemble.h>
#include <protkit/superpose_refine.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string kData = PROTKIT_TEST_DATA;

// The one-letter codes of the C-alphas of a chain, and their coordinates.
struct Chain {
  std::string sequence;
  std::vector<double> xyz;
};

std::vector<Chain> chains_of(const std::string& file, const char* ids) {
  std::vector<Chain> out;
  pdb_entry* e = get_pdb((kData + "/" + file).c_str(), 0, 0);
  if (e == nullptr) return out;
  for (const char* id = ids; *id; ++id)
    for (int c = 0; c < e->nchains; ++c) {
      if (e->chains[c].chain_id != *id) continue;
      Chain ch;
      for (int i = 0; i < e->chains[c].natoms; ++i) {
        const pdb_atom& a = e->chains[c].atoms[i];
        if (std::strcmp(a.name, "CA") != 0) continue;
        ch.sequence += a.res_code;
        ch.xyz.insert(ch.xyz.end(), {a.x, a.y, a.z});
      }
      out.push_back(ch);
      break;
    }
  free_pdb(e);
  return out;
}

std::pair<std::string, std::string> related_sequences(std::size_t n) {
  static const char kLetters[] = "ACDEFGHIKLMNPQRSTVWY";
  std::mt19937 rng(20261218);
  std::uniform_int_distribution<int> letter(0, 19), percent(0, 99);
  std::string a, b;
  for (std::size_t k = 0; k < n; ++k) a += kLetters[letter(rng)];
  for (std::size_t k = 0; b.size() < n && k < n; ++k) {
    const int p = percent(rng);
    if (p < 2) continue;                         // a deletion
    if (p < 4) b += kLetters[letter(rng)];       // an insertion
    b += p < 44 ? kLetters[letter(rng)] : a[k];  // a change, or the same letter
  }
  while (b.size() < n) b += kLetters[letter(rng)];
  return {a, b};
}

void align(benchmark::State& state, const std::string& a, const std::string& b) {
  sequence_alignment al;
  for (auto _ : state) {
    if (align_sequences(a.data(), int(a.size()), b.data(), int(b.size()), nullptr, &al) != 0) {
      state.SkipWithError("align_sequences failed");
      return;
    }
    benchmark::DoNotOptimize(al.npairs);
    free_sequence_alignment(&al);
  }
  state.counters["residues"] = double(a.size() + b.size()) / 2;
}

void BM_AlignRelated500(benchmark::State& state) {
  static const auto seqs = related_sequences(500);
  align(state, seqs.first, seqs.second);
}
BENCHMARK(BM_AlignRelated500)->Unit(benchmark::kMillisecond);

void BM_Align3nigBD(benchmark::State& state) {
  static const auto chains = chains_of("3nig.pdb", "BD");
  if (chains.size() != 2) {
    state.SkipWithError("3nig.pdb chains B and D not found");
    return;
  }
  align(state, chains[0].sequence, chains[1].sequence);
}
BENCHMARK(BM_Align3nigBD)->Unit(benchmark::kMillisecond);

// Chain B of 3nig onto chain D by its alignment, with five rejection cycles.
void BM_FitPairs3nigBD(benchmark::State& state) {
  static const auto chains = chains_of("3nig.pdb", "BD");
  if (chains.size() != 2) {
    state.SkipWithError("3nig.pdb chains B and D not found");
    return;
  }
  sequence_alignment al;
  align_sequences(chains[0].sequence.data(), int(chains[0].sequence.size()),
                  chains[1].sequence.data(), int(chains[1].sequence.size()), nullptr, &al);
  std::vector<double> a, b;
  for (int k = 0; k < al.npairs; ++k) {
    a.insert(a.end(), &chains[0].xyz[3 * al.pos_a[k]], &chains[0].xyz[3 * al.pos_a[k]] + 3);
    b.insert(b.end(), &chains[1].xyz[3 * al.pos_b[k]], &chains[1].xyz[3 * al.pos_b[k]] + 3);
  }
  const int n = al.npairs;
  free_sequence_alignment(&al);
  pair_fit fit;
  for (auto _ : state) {
    fit_pairs(a.data(), b.data(), nullptr, n, 5, 2.0, nullptr, &fit);
    benchmark::DoNotOptimize(fit.rmsd);
  }
  state.counters["pairs"] = n;
  state.counters["kept"] = fit.nkept;
}
BENCHMARK(BM_FitPairs3nigBD)->Unit(benchmark::kMicrosecond);

// The ten models of 1d3z (76 C-alphas), onto the first and onto the mean.
void BM_FitModels1d3z(benchmark::State& state) {
  std::vector<double> xyz;
  pdb_entry* e = get_pdb((kData + "/1d3z.pdb").c_str(), 0, 0);
  int nmodels = 0, npoints = 0;
  for (int c = 0; e != nullptr && c < e->nchains; ++c) {
    int here = 0;
    for (int i = 0; i < e->chains[c].natoms; ++i) {
      const pdb_atom& a = e->chains[c].atoms[i];
      if (std::strcmp(a.name, "CA") != 0) continue;
      xyz.insert(xyz.end(), {a.x, a.y, a.z});
      ++here;
    }
    npoints = here;
    ++nmodels;
  }
  free_pdb(e);
  model_fit fit;
  for (auto _ : state) {
    fit_models(xyz.data(), nmodels, npoints, nullptr, int(state.range(0)), 1e-4, 1000, &fit);
    benchmark::DoNotOptimize(fit.rmsf);
    state.counters["rounds"] = fit.iterations;
    free_model_fit(&fit);
  }
}
BENCHMARK(BM_FitModels1d3z)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
