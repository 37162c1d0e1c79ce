// The distance of each C-alpha pair after the fit, drawn along A's chains.
#include "superpose_plot.h"

#include <protkit/superpose.h>
#include <protkit/vector.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "command.h"
#include "plot.h"

namespace protkit::cli {

// Applies the rotation to a copy of A's centred C-alphas, measures each one's distance to its
// partner in B, and draws the distances as bars grouped into chain panels. The vectors are
// parallel and a_centred sets the count, so the others must be at least as long. The file ending
// is checked before any work, and each failure is reported through fail_work or fail_file.
void plot_superposition(const std::string& path, const std::vector<std::string>& chains_a,
                        const std::vector<const pdb_atom*>& atoms_a,
                        const std::vector<std::array<double, 3>>& a_centred,
                        const std::vector<std::array<double, 3>>& b_centred, double** r,
                        double rmsd) {
  if (plot::format_of(path).empty())
    return fail_work("the plot " + path + " must end in .svg or .png");
  std::vector<std::array<double, 3>> moved = a_centred;
  std::vector<double*> rows;
  // The pointers lead into moved, which must not be resized from here on; the rotation changes its
  // coordinates through them.
  for (auto& p : moved) rows.push_back(p.data());
  transform_vectors(rows.data(), static_cast<unsigned int>(rows.size()), nullptr, r, nullptr);

  char title[128];
  std::snprintf(title, sizeof title,
                "C-alpha distance after superposition (%zu pairs, RMSD %.3f \u00c5)",
                a_centred.size(), rmsd);
  plot::Figure figure;
  figure.title = title;
  figure.y_label = "distance (\u00c5)";
  for (std::size_t k = 0; k < a_centred.size(); ++k) {
    const std::string& chain = chains_a[k];
    const std::string panel = chain == " " ? std::string("chain (blank) of the moved file")
                                           : "chain " + chain + " of the moved file";
    // Compares only with the last panel, so the pairs of a chain must be adjacent: A, A, B gives
    // two panels, A, B, A three.
    if (figure.panels.empty() || figure.panels.back().title != panel)
      figure.panels.push_back({panel, {}, {}});
    figure.panels.back().bars.push_back({atoms_a[k]->res_num, atoms_a[k]->ins_code,
                                         Distance(moved[k].data(), b_centred[k].data()), false});
  }
  if (figure.panels.size() > plot::kMaxPanels)
    return fail_work("the plot " + path + " would need " + std::to_string(figure.panels.size()) +
                     " panels, one per chain, and at most " + std::to_string(plot::kMaxPanels) +
                     " fit: choose chains with --chain-a");
  if (const int error = plot::write_figure(figure, path); error != 0)
    fail_file("write", path, error);
}

}  // namespace protkit::cli
