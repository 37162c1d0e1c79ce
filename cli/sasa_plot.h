// protkit sasa --plot: the area (or relative area) of every residue along
// the sequence, a panel per chain, with the file's helices and strands and
// the interface residues marked.
#ifndef PROTKIT_CLI_SASA_PLOT_H
#define PROTKIT_CLI_SASA_PLOT_H

#include <string>
#include <vector>

#include <protkit/structfile.h>

#include "sasa_interface.h"
#include "sasa_report.h"

namespace protkit::cli::sasa {

// A helix or strand of the file's HELIX and SHEET records.
struct SecondaryRange {
  char chain;
  int init_num, end_num;
  char init_ins, end_ins;
  bool helix;
};

// The helices and strands of the entry, once per chain identifier.
std::vector<SecondaryRange> read_secondary(const pdb_entry& entry);

// Draws the report's residues into `path` (.svg or .png): relative areas
// when the report has a relative table, else areas; residues buried by more
// than min_buried in any of the interfaces are marked. Returns 0, an errno
// value when the file cannot be written, or -1 with `problem` set when the
// figure cannot be drawn (more chains than panels fit).
int write_sasa_plot(const std::string& path, const Report& report,
                    const std::vector<SecondaryRange>& secondary,
                    const std::vector<SasaJobInterface>& interfaces, double min_buried,
                    std::string& problem);

}  // namespace protkit::cli::sasa

#endif
