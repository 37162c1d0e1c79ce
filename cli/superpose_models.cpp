// protkit superpose ENSEMBLE.pdb --models: every model fitted onto the first
// (or, with --to-mean, onto their mean), the RMSD of each model, the RMSF of
// each residue, and with --out the superposed ensemble.
//
// Models: the reader gives every model chains of its own, the chains of each
// model following those of the model before, so the models are the shortest
// run of chain identifiers that repeats through the whole file (one model
// when none does). The C-alphas fitted are those whose chain identifier,
// residue number and insertion code every model has (find_model_calphas of
// the superpose library finds both).
#include <protkit/superpose_calphas.h>
#include <protkit/superpose_ensemble.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "command.h"
#include "superpose_fit.h"
#include "structure_input.h"
#include "superpose_residues.h"

namespace protkit::cli {

namespace {

std::string rmsf_csv(const std::vector<Residue>& residues, const model_fit& fit) {
  std::string text = "chain,number,insertion,residue,rmsf\n";
  char buf[64];
  for (std::size_t k = 0; k < residues.size(); ++k) {
    const Residue& r = residues[k];
    std::snprintf(buf, sizeof buf, ",%d,", r.number);
    text += csv_field(code_field(r.chain)) + buf + csv_field(code_field(r.insertion)) + "," +
            residue_name(r.code);
    std::snprintf(buf, sizeof buf, ",%.4f\n", fit.rmsf[k]);
    text += buf;
  }
  return text;
}

void print_json(const std::vector<Residue>& residues, const model_fit& fit, const FitOptions& o) {
  std::printf("{\n  \"models\": %d,\n  \"calphas\": %d,\n  \"reference\": \"%s\",\n", fit.nmodels,
              fit.npoints, o.to_mean ? "mean" : "first");
  if (o.to_mean)
    std::printf("  \"iterations\": %d,\n  \"converged\": %s,\n", fit.iterations,
                fit.converged ? "true" : "false");
  std::printf("  \"rmsd\": [");
  for (int m = 0; m < fit.nmodels; ++m)
    std::printf("%s%s", m ? ", " : "", json_number(fit.rmsd[m], 6).c_str());
  std::printf("],\n  \"rmsf\": [");
  for (std::size_t k = 0; k < residues.size(); ++k) {
    const Residue& r = residues[k];
    std::printf(
        "%s\n    {\"chain\": %s, \"number\": %d, \"insertion\": %s, \"residue\": %s, \"rmsf\": %s}",
        k ? "," : "", json_string(code_field(r.chain)).c_str(), r.number,
        json_string(code_field(r.insertion)).c_str(), json_string(residue_name(r.code)).c_str(),
        json_number(fit.rmsf[k], 4).c_str());
  }
  std::printf("\n  ]\n}\n");
}

void print_text(const model_fit& fit, const FitOptions& o, std::size_t left_out) {
  std::printf("models: %d\n", fit.nmodels);
  std::printf("C-alphas per model: %d\n", fit.npoints);
  if (left_out > 0)
    std::printf("C-alphas of model 1 left out (not in every model): %zu\n", left_out);
  if (o.to_mean) {
    std::printf("reference: the mean structure (%s after %d rounds)\n",
                fit.converged ? "settled" : "not settled", fit.iterations);
  } else {
    std::printf("reference: model 1\n");
  }
  for (int m = 0; m < fit.nmodels; ++m) std::printf("model %d RMSD: %.6f\n", m + 1, fit.rmsd[m]);
}

}  // namespace

void run_models(const FitInputs& in, const FitOptions& o) {
  const structure_options read = read_options(0, 0, in.records);
  std::vector<pdb_unread> unread;
  EntryPtr e(read_structure(in.file_a, read, unread));
  if (!e) return;
  if (!calphas_readable(*e, unread, in.file_a) || !atoms_movable(*e, unread, in.file_a, in.out))
    return;
  model_calphas found;
  if (find_model_calphas(e.get(), in.chain_a.c_str(), &found) != 0)
    return fail_work("out of memory");
  struct FoundRelease {
    model_calphas* m;
    ~FoundRelease() { free_model_calphas(m); }
  } found_release{&found};
  if (found.npoints == 0)
    return fail_work("the models of " + in.file_a + " have no C-alpha atoms in common");
  const int nmodels = found.nmodels, per_model = found.chains_per_model;
  const std::size_t n = static_cast<std::size_t>(found.npoints);
  const std::vector<Residue> residues = residues_at(*e, found.atoms, found.npoints);
  std::vector<double> xyz(n * 3 * nmodels);
  calpha_coordinates(e.get(), found.atoms, found.npoints * nmodels, xyz.data());
  model_fit fit;
  if (fit_models(xyz.data(), nmodels, static_cast<int>(n), nullptr, o.to_mean, 1e-4, 1000, &fit) !=
      0)
    return fail_work("the " + std::to_string(n) +
                     " C-alphas of each model lie in a plane or on a line: no rotation is defined");
  struct FitRelease {
    model_fit* f;
    ~FitRelease() { free_model_fit(f); }
  } release{&fit};

  if (o.format == "csv") {
    std::fputs(rmsf_csv(residues, fit).c_str(), stdout);
  } else if (o.format == "json") {
    print_json(residues, fit, o);
  } else {
    print_text(fit, o, static_cast<std::size_t>(found.first_model - found.npoints));
  }

  if (!o.rmsf.empty()) {
    save_text(o.rmsf, rmsf_csv(residues, fit));
    if (work_status() != 0) return;
  }
  if (!in.out.empty()) {
    for (int m = 0; m < nmodels; ++m) move_chains(*e, fit.fits[m], m * per_model, per_model);
    save_structure(in.out, *e, {"MODELS SUPERPOSED BY PROTKIT"}, in.stamped, in.shorten_chains);
  }
}

}  // namespace protkit::cli
