// The distance of each C-alpha pair after the fit, drawn along A's chains.
#include "superpose_plot.h"

#include <protkit/superpose.h>
#include <protkit/vector.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "command.h"
#include "plot.h"

namespace protkit::cli {
namespace {

struct Residue {
  char chain;
  int resnum;
  char icode;
};

struct CAlpha {
  Residue residue;
  double xyz[3];
};

std::vector<CAlpha> calphas_of(const pdb_entry& e) {
  std::vector<CAlpha> out;
  for (int c = 0; c < e.nchains; ++c)
    for (int i = 0; i < e.chains[c].natoms; ++i) {
      const pdb_atom& a = e.chains[c].atoms[i];
      if (std::strcmp(a.name, "CA") == 0)
        out.push_back({{e.chains[c].chain_id, a.res_num, a.ins_code}, {a.x, a.y, a.z}});
    }
  return out;
}

// The residue of A's C-alpha atom at p (within rounding): the pairs follow
// A's atoms in order, so the search goes on from the last one found, and
// starts over when that fails.
bool residue_at(const std::vector<CAlpha>& atoms, const double p[3], std::size_t& from,
                Residue& out) {
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = pass == 0 ? from : 0; i < atoms.size(); ++i)
      if (Distance(atoms[i].xyz, p) < 1e-3) {
        from = i + 1;
        out = atoms[i].residue;
        return true;
      }
  }
  return false;
}

}  // namespace

void plot_superposition(const std::string& path, const pdb_entry& a,
                        const std::vector<std::array<double, 3>>& a_centred,
                        const std::vector<std::array<double, 3>>& b_centred, double** r,
                        const double* centre_a, double rmsd) {
  if (plot::format_of(path).empty())
    return fail_work("the plot " + path + " must end in .svg or .png");
  const std::vector<CAlpha> atoms = calphas_of(a);
  std::vector<std::array<double, 3>> moved = a_centred;
  std::vector<double*> rows;
  for (auto& p : moved) rows.push_back(p.data());
  transform_vectors(rows.data(), static_cast<unsigned int>(rows.size()), nullptr, r, nullptr);

  char title[128];
  std::snprintf(title, sizeof title,
                "C-alpha distance after superposition (%zu pairs, RMSD %.3f \u00c5)",
                a_centred.size(), rmsd);
  plot::Figure figure;
  figure.title = title;
  figure.y_label = "distance (\u00c5)";
  std::size_t from = 0;
  for (std::size_t k = 0; k < a_centred.size(); ++k) {
    const double original[3] = {a_centred[k][0] + centre_a[0], a_centred[k][1] + centre_a[1],
                                a_centred[k][2] + centre_a[2]};
    Residue res{' ', static_cast<int>(k + 1), ' '};
    const bool named = residue_at(atoms, original, from, res);
    const std::string panel =
        named ? (res.chain == ' ' ? std::string("chain (blank) of the moved file")
                                  : std::string("chain ") + res.chain + " of the moved file")
              : std::string("pairs");
    if (figure.panels.empty() || figure.panels.back().title != panel)
      figure.panels.push_back({panel, {}, {}});
    figure.panels.back().bars.push_back(
        {res.resnum, res.icode, Distance(moved[k].data(), b_centred[k].data()), false});
  }
  if (figure.panels.size() > plot::kMaxPanels)
    return fail_work("the plot " + path + " would need " + std::to_string(figure.panels.size()) +
                     " panels, one per chain, and at most " + std::to_string(plot::kMaxPanels) +
                     " fit: choose chains with --chain-a");
  if (const int error = plot::write_figure(figure, path); error != 0)
    fail_file("write", path, error);
}

}  // namespace protkit::cli
