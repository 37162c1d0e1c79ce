// The rows of `protkit sasa`, as the library's surface job hands them back,
// and the three ways of writing them (the rows of a long report formatted
// by the threads of report.pool at once).
#ifndef PROTKIT_CLI_SASA_REPORT_H
#define PROTKIT_CLI_SASA_REPORT_H

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include <protkit/sasa_job.h>

#include "worker_pool.h"

namespace protkit::cli::sasa {

using protkit::cli::WorkerPool;

// What a PDB record of an atom holds beyond the rows: its record name,
// alternate location and element, found by serial number.
struct AtomRecord {
  bool hetatm = false;
  char alt_loc = ' ';
  char element[3] = {0, 0, 0};
};
using AtomRecords = std::unordered_map<int, AtomRecord>;

// How deep a report goes: the total only, the chains' totals, or the rows
// (of residues, or of atoms with per_atom).
enum class ReportLevel { structure, chain, residue };

struct Report {
  std::string file;
  int depth;
  std::string radii;
  std::string relative_table;  // empty: no relative areas
  bool per_atom;
  bool separate_chains;
  const SasaJobResult* result;  // the rows, the runs of each chain, the total
  // JSON members written after "total" (each line starting ",\n"); empty: none.
  std::string json_tail = {};
  // Threads that may format the rows (the bytes do not change); none: the
  // calling thread alone.
  WorkerPool* pool = nullptr;
  // The model's number with --models (JSON "model"); 0: none said.
  int model = 0;
  // Every model computed as one structure (JSON "join_models": true).
  bool joined = false;
  // The atoms' records for --format pdb; none: ATOM records without
  // alternate locations or elements.
  const AtomRecords* records = nullptr;
  // --output-depth: the rows written by write_csv, write_text and
  // write_json (residue: per residue, or per atom with per_atom).
  ReportLevel level = ReportLevel::residue;
};

// A row's chain name as a field: empty for a blank chain, else the name.
inline std::string chain_field(const char* name) {
  return std::strcmp(name, " ") == 0 ? std::string() : std::string(name);
}

void write_csv(const Report& report, std::FILE* out);
void write_text(const Report& report, std::FILE* out);
void write_json(const Report& report, std::FILE* out);

}  // namespace protkit::cli::sasa

#endif
