// structfile_time_write FILE OUT REPS: reads FILE once with get_pdb, writes
// the tree to OUT with put_pdb REPS times and prints the best time of one
// write in seconds and the atom count ("0.012345 49061").
// bench/compare_peers.py runs it beside the peer writers.
#include <protkit/structfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: structfile_time_write FILE OUT REPS\n");
    return 2;
  }
  pdb_entry* e = get_pdb(argv[1], 0, 0);
  if (e == nullptr) return 1;
  int atoms = 0;
  for (int i = 0; i < e->nchains; ++i) atoms += e->chains[i].natoms;
  const int reps = std::atoi(argv[3]);
  double best = 1e30;
  for (int r = 0; r < (reps > 0 ? reps : 1); ++r) {
    const auto start = std::chrono::steady_clock::now();
    const int status = put_pdb_checked(argv[2], e, nullptr, 0);
    const auto stop = std::chrono::steady_clock::now();
    if (status != 0) return 1;
    const double seconds = std::chrono::duration<double>(stop - start).count();
    if (seconds < best) best = seconds;
  }
  free_pdb(e);
  std::printf("%.6f %d\n", best, atoms);
  return 0;
}
