// protkit superpose ENSEMBLE.pdb --models: every model fitted onto the first
// (or, with --to-mean, onto their mean), the RMSD of each model, the RMSF of
// each residue, and with --out the superposed ensemble.
//
// Models: the reader gives every model chains of its own, the chains of each
// model following those of the model before, so the models are the shortest
// run of chain identifiers that repeats through the whole file (one model
// when none does). The C-alphas fitted are those whose chain identifier,
// residue number and insertion code every model has.
#include <protkit/superpose_ensemble.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "command.h"
#include "superpose_fit.h"
#include "superpose_residues.h"

namespace protkit::cli {

namespace {

// The number of chains in each model.
int chains_per_model(const pdb_entry& e) {
  for (int p = 1; p < e.nchains; ++p) {
    if (e.nchains % p != 0) continue;
    bool repeats = true;
    for (int k = p; k < e.nchains && repeats; ++k)
      repeats = e.chains[k].chain_id == e.chains[k % p].chain_id;
    if (repeats) return p;
  }
  return e.nchains;
}

using Key = std::tuple<char, int, char>;

Key key_of(const Residue& r) { return {r.chain, r.number, r.insertion}; }

// The residues of one model, in order.
std::vector<Residue> model_residues(const pdb_entry& e, const std::string& chain, int first,
                                    int count) {
  std::vector<Residue> out;
  for (const pdb_chain* c : chains_with_id(e, chain, first, count)) {
    const auto r = calphas(*c);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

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
  EntryPtr e(get_structure(in.file_a.c_str(), &read));
  if (!e) return fail_work("cannot read " + in.file_a);
  const int per_model = chains_per_model(*e);
  const int nmodels = per_model > 0 ? e->nchains / per_model : 0;

  // The C-alphas of the first model that every model has, and where.
  std::vector<std::map<Key, Residue>> by_key(static_cast<std::size_t>(nmodels));
  for (int m = 0; m < nmodels; ++m)
    for (const Residue& r : model_residues(*e, in.chain_a, m * per_model, per_model))
      by_key[m].emplace(key_of(r), r);
  std::vector<Residue> residues;
  const std::vector<Residue> first =
      nmodels > 0 ? model_residues(*e, in.chain_a, 0, per_model) : std::vector<Residue>{};
  for (const Residue& r : first) {
    bool everywhere = true;
    for (int m = 1; m < nmodels && everywhere; ++m) everywhere = by_key[m].count(key_of(r)) > 0;
    if (everywhere) residues.push_back(r);
  }
  if (residues.empty())
    return fail_work("the models of " + in.file_a + " have no C-alpha atoms in common");

  const std::size_t n = residues.size();
  std::vector<double> xyz;
  xyz.reserve(n * 3 * nmodels);
  for (int m = 0; m < nmodels; ++m)
    for (const Residue& r : residues) {
      const Residue& here = by_key[m].at(key_of(r));
      xyz.insert(xyz.end(), here.ca, here.ca + 3);
    }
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
    print_text(fit, o, first.size() - n);
  }

  if (!o.rmsf.empty()) {
    std::ofstream csv(o.rmsf, std::ios::binary);
    csv << rmsf_csv(residues, fit);
    csv.close();
    if (!csv) return fail_work("cannot write " + o.rmsf);
  }
  if (!in.out.empty()) {
    for (int m = 0; m < nmodels; ++m) move_chains(*e, fit.fits[m], m * per_model, per_model);
    const char* remarks[] = {"MODELS SUPERPOSED BY PROTKIT"};
    if (write_structure(in.out, in.out, *e, {remarks[0]}, in.stamped) != 0)
      return fail_work("cannot write " + in.out);
  }
}

}  // namespace protkit::cli
