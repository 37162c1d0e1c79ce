// The rows of `protkit sasa` and the three ways of writing them (the rows
// of a long report formatted by the threads of report.pool at once).
#ifndef PROTKIT_CLI_SASA_REPORT_H
#define PROTKIT_CLI_SASA_REPORT_H

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <protkit/surface_analysis.h>

#include "worker_pool.h"

namespace protkit::cli::sasa {

using protkit::cli::WorkerPool;

struct AtomRow {
  std::string name;
  int serial;
  double area;
  // Where the atom is and its radius (without the probe), for per-atom files.
  double x = 0, y = 0, z = 0, radius = 0;
};

struct ResidueRow {
  char chain;
  int resnum;
  char icode;
  std::string resname;
  double area;
  double relative;  // NaN when the table lacks the residue type
  std::vector<AtomRow> atoms;
  ResidueClassAreas classes = {};  // the area by atom class (--format rsa)
};

struct Report {
  std::string file;
  int depth;
  std::string radii;
  std::string relative_table;  // empty: no relative areas
  bool per_atom;
  bool separate_chains;
  std::vector<ResidueRow> residues;
  // JSON members written after "total" (each line starting ",\n"); empty: none.
  std::string json_tail = {};
  // Threads that may format the rows (the bytes do not change); none: the
  // calling thread alone.
  WorkerPool* pool = nullptr;
};

void write_csv(const Report& report, std::FILE* out);
void write_text(const Report& report, std::FILE* out);
void write_json(const Report& report, std::FILE* out);

}  // namespace protkit::cli::sasa

#endif
