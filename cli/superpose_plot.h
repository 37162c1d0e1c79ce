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
// (centred), r its rotation, centre_a the centre it took off A: the pairs
// are put back on A's C-alpha atoms (entry `a`, not yet moved) to name
// their residues.
void plot_superposition(const std::string& path, const pdb_entry& a,
                        const std::vector<std::array<double, 3>>& a_centred,
                        const std::vector<std::array<double, 3>>& b_centred, double** r,
                        const double* centre_a, double rmsd);

}  // namespace protkit::cli

#endif
