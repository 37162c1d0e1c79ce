// One Lee-Richards computation of a structure file, as a whole program, so
// that bench/compare_lee_richards.sh can time it against freesasa's from
// start to exit: reads the file, fills the residue model (element radii, or
// the occupancy column with --occupancy), computes, and prints the total
// ("Total : AREA", as freesasa prints it) and, with --residues, one line per
// residue ("SEQ CHAIN NUM NAME : AREA", as freesasa's seq format).
//
//   lee_richards_run FILE [--slices N] [--threads N] [--occupancy] [--residues]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <protkit/leerichards.h>
#include <protkit/residue_model.h>
#include <protkit/structfile.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: lee_richards_run FILE [--slices N] [--threads N] [--occupancy] [--residues]\n",
               stderr);
    return 2;
  }
  LeeRichardsOptions lr = LeeRichardsDefaults;
  ModelLoadOptions lo = ModelLoadDefaults;
  lo.skip_hydrogens = 1;
  bool residues = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--slices" && i + 1 < argc) {
      lr.slices = std::atoi(argv[++i]);
    } else if (a == "--threads" && i + 1 < argc) {
      lr.threads = lo.threads = std::atoi(argv[++i]);
    } else if (a == "--occupancy") {
      lo.radii = MODEL_RADII_OCCUPANCY;
    } else if (a == "--residues") {
      residues = true;
    } else {
      std::fprintf(stderr, "lee_richards_run: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  pdb_entry* entry = get_pdb(argv[1], 0, 0);
  if (entry == nullptr) return 1;
  std::FILE* quiet = std::fopen("/dev/null", "w");
  lo.messages = quiet;
  ResidueModel* model = ResidueModelRead(entry, &lo);
  free_pdb(entry);
  if (model == nullptr || ResidueModelLeeRichards(model, &lr) != 0) return 1;
  double total = 0;
  for (int i = 1; i <= model->nresidues; ++i) {
    const ModelResidue& r = model->residues[i];
    total += r.area;
    if (residues)
      std::printf("SEQ %c %4d%c %s : %8.2f\n", r.chain_id, r.res_num, r.ins_code, r.name, r.area);
  }
  std::printf("Total : %.2f\n", total);
  ResidueModelDelete(model);
  if (quiet != nullptr) std::fclose(quiet);
  return 0;
}
