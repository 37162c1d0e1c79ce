// The rows of `protkit sasa` and the three ways of writing them.
#ifndef PROTKIT_CLI_SASA_REPORT_H
#define PROTKIT_CLI_SASA_REPORT_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace protkit::cli::sasa {

struct AtomRow {
  std::string name;
  int serial;
  double area;
};

struct ResidueRow {
  char chain;
  int resnum;
  char icode;
  std::string resname;
  double area;
  double relative;  // NaN when the table lacks the residue type
  std::vector<AtomRow> atoms;
};

struct Report {
  std::string file;
  int depth;
  std::string radii;
  std::string relative_table;  // empty: no relative areas
  bool per_atom;
  bool separate_chains;
  std::vector<ResidueRow> residues;
};

// A CSV field: as it is, or in double quotes (inner quotes doubled) when it
// holds a comma, a quote or a line end.
std::string csv_field(std::string_view s);

void write_csv(const Report& report, std::FILE* out);
void write_text(const Report& report, std::FILE* out);
void write_json(const Report& report, std::FILE* out);

}  // namespace protkit::cli::sasa

#endif
