// rebuild_accuracy: how close the rebuilt N, C, O and CB come to the real
// atoms, for every full-atom structure given (files, or the files of a
// folder; by default the test data). Each structure's first chain is
// reduced to its C-alpha trace, rebuilt, and compared atom kind by kind.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "rebuild_accuracy.h"

namespace fs = std::filesystem;
using namespace chainbuild_test;

namespace {

// Consecutive C-alphas lie 3.8 apart; a longer step than this is a jump.
constexpr double kLongestStep = 10.0;

std::vector<std::string> structure_files(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) args.push_back(PROTKIT_TEST_DATA);
  std::vector<std::string> files;
  for (const auto& arg : args) {
    if (!fs::is_directory(arg)) {
      files.push_back(arg);
      continue;
    }
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(arg)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".pdb" || ext == ".ent"))
        found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

void print_row(const std::string& name, int residues, const Deviation* all,
               const Deviation* inner) {
  std::printf("%-28s %8d", name.c_str(), residues);
  for (int k = 0; k < kKinds; ++k) std::printf(" %6.3f", all[k].rmsd());
  std::printf("   ");
  for (int k = 0; k < kKinds; ++k) std::printf(" %6.3f", inner[k].rmsd());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::printf(
      "Rebuilt against real atoms: RMSD in angstrom, first chain of each full-atom structure\n");
  std::printf("%-28s %8s %6s %6s %6s %6s    %6s %6s %6s %6s\n", "structure", "residues", "N", "C",
              "O", "CB", "N", "C", "O", "CB");
  std::printf("%-28s %8s %27s    %27s\n", "", "", "(all residues)", "(without the two chain ends)");
  Deviation pooled_all[kKinds], pooled_inner[kKinds];
  int pooled_residues = 0, structures = 0, failures = 0, jumping = 0;
  for (const auto& file : structure_files(argc, argv)) {
    const RebuildAccuracy acc = measure_rebuild(file);
    const std::string name = fs::path(file).filename();
    if (!acc.error.empty()) {
      std::printf("%-28s %s\n", name.c_str(), acc.error.c_str());
      ++failures;
      continue;
    }
    if (!acc.full_atom) continue;  // C-alpha traces and non-protein first chains
    // A trace that jumps (a chain cut by a periodic box, say) is shown but
    // kept out of the pooled figures.
    const bool jumps = acc.longest_step > kLongestStep;
    print_row(name + (jumps ? " *" : ""), acc.residues, acc.all, acc.inner);
    if (jumps) {
      ++jumping;
      continue;
    }
    ++structures;
    pooled_residues += acc.residues;
    for (int k = 0; k < kKinds; ++k) {
      pooled_all[k].sum_sq += acc.all[k].sum_sq;
      pooled_all[k].count += acc.all[k].count;
      pooled_inner[k].sum_sq += acc.inner[k].sum_sq;
      pooled_inner[k].count += acc.inner[k].count;
    }
  }
  if (structures > 1) {
    print_row("all " + std::to_string(structures) + " structures", pooled_residues, pooled_all,
              pooled_inner);
  }
  if (jumping > 0) {
    std::printf("* a C-alpha to C-alpha step over %.0f angstrom; not in the pooled row\n",
                kLongestStep);
  }
  return failures == 0 ? 0 : 1;
}
