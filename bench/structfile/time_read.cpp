// structfile_time_read FILE REPS [THREADS]: reads FILE with get_pdb REPS
// times and prints the best time in seconds and the atom count ("0.012345
// 49061"); with THREADS, with get_structure and that many threads (the same
// selection).  bench/compare_peers.py runs it beside the peer readers,
// bench/thread_scaling on 1 and many threads.
#include <protkit/structfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: structfile_time_read FILE REPS [THREADS]\n");
    return 2;
  }
  structure_options options = structure_defaults;
  if (argc == 4) options.threads = std::atoi(argv[3]);
  const int reps = std::atoi(argv[2]);
  double best = 1e30;
  int atoms = 0;
  for (int r = 0; r < (reps > 0 ? reps : 1); ++r) {
    const auto start = std::chrono::steady_clock::now();
    pdb_entry* e = argc == 4 ? get_structure(argv[1], &options) : get_pdb(argv[1], 0, 0);
    const auto stop = std::chrono::steady_clock::now();
    if (e == nullptr) return 1;
    atoms = 0;
    for (int i = 0; i < e->nchains; ++i) atoms += e->chains[i].natoms;
    free_pdb(e);
    const double seconds = std::chrono::duration<double>(stop - start).count();
    if (seconds < best) best = seconds;
  }
  std::printf("%.6f %d\n", best, atoms);
  return 0;
}
