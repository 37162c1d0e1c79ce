// protkit sasa --interface: the residues that two groups of chains bury in
// each other, computed by ResidueModelInterface, and the three ways of
// writing them.
#ifndef PROTKIT_CLI_SASA_INTERFACE_H
#define PROTKIT_CLI_SASA_INTERFACE_H

#include <cstdio>
#include <string>
#include <vector>

#include <protkit/residue_model.h>
#include <protkit/residuearea.h>

namespace protkit::cli::sasa {

// "A:B" or "A,C:B,D": two groups of one-character chain identifiers.
struct InterfaceGroups {
  std::string text;            // as given, for the output
  std::string a, b;            // the identifiers of each group, without the commas
  std::string a_text, b_text;  // each group as given ("A,C")
};

// Reads an --interface value; returns "" or what is wrong with it.
std::string parse_interface(const std::string& text, InterfaceGroups& groups);

struct InterfaceRow {
  char chain;
  int resnum;
  char icode;
  std::string resname;
  double alone, complex, buried;
};

struct InterfaceResult {
  InterfaceGroups groups;
  double area_a, area_b, area_ab, buried_a, buried_b, buried;
  std::vector<InterfaceRow> rows;  // every residue of both groups, in model order
};

// Computes one interface over the model (its flags are restored after). The
// library has said what went wrong when it returns false.
bool compute_interface(ResidueModel& model, const SurfaceOptions& options,
                       const InterfaceGroups& groups, InterfaceResult& result);

// Text: per interface, a table of the residues buried by more than
// min_buried, their count, the buried area of each group, and last the line
// "buried surface area A:B 1280.54".
void write_interfaces_text(const std::vector<InterfaceResult>& interfaces, double min_buried,
                           std::FILE* out);
// CSV: chain,resnum,icode,resname,area_alone,area_complex,buried for every
// residue of both groups; with several interfaces a last column "interface".
void write_interfaces_csv(const std::vector<InterfaceResult>& interfaces, std::FILE* out);
// The "interfaces" member of the JSON report, starting ",\n".
std::string interfaces_json(const std::vector<InterfaceResult>& interfaces, double min_buried);

}  // namespace protkit::cli::sasa

#endif
