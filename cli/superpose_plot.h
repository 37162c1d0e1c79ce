// protkit superpose --plot: the distance between the paired C-alpha atoms
// after the fit, residue by residue, a panel per chain of A.
#ifndef PROTKIT_CLI_SUPERPOSE_PLOT_H
#define PROTKIT_CLI_SUPERPOSE_PLOT_H

#include <array>
#include <string>
#include <vector>

#include <protkit/structfile.h>

namespace protkit::cli {

// Draws the plot into `path` (.svg or .png) and says on standard error why
// when it cannot (the run then ends with status 1). a_centred and
// b_centred are the paired C-alpha positions as supermac left them
// (centred), r its rotation; pair k is A's C-alpha atoms_a[k] of the chain
// chains_a[k], which names its residue.
void plot_superposition(const std::string& path, const std::vector<std::string>& chains_a,
                        const std::vector<const pdb_atom*>& atoms_a,
                        const std::vector<std::array<double, 3>>& a_centred,
                        const std::vector<std::array<double, 3>>& b_centred, double** r,
                        double rmsd);

}  // namespace protkit::cli

#endif
