// protkit sasa --interface: the residues that two groups of chains bury in
// each other, as the library's surface job computes them, and the three
// ways of writing them.
#ifndef PROTKIT_CLI_SASA_INTERFACE_H
#define PROTKIT_CLI_SASA_INTERFACE_H

#include <cstdio>
#include <string>
#include <vector>

#include <protkit/sasa_job.h>

namespace protkit::cli::sasa {

// "" for an --interface value the job takes, else what is wrong with it.
std::string interface_problem(const std::string& text);

// Text: per interface, a table of the residues buried by more than
// min_buried, their count, the buried area of each group, and last the line
// "buried surface area A:B 1280.54".
void write_interfaces_text(const std::vector<SasaJobInterface>& interfaces, double min_buried,
                           std::FILE* out);
// CSV: chain,resnum,icode,resname,area_alone,area_complex,buried for every
// residue of both groups; with several interfaces a last column "interface".
void write_interfaces_csv(const std::vector<SasaJobInterface>& interfaces, std::FILE* out);
// The "interfaces" member of the JSON report, starting ",\n".
std::string interfaces_json(const std::vector<SasaJobInterface>& interfaces, double min_buried);

}  // namespace protkit::cli::sasa

#endif
