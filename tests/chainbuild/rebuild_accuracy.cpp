/*
 * Measures how far a chain rebuilt from its C-alphas lies from the real atoms. The reader groups
 * ATOM records into residues, those without a C-alpha are dropped, and the remaining C-alpha lines
 * go to tryatomgfile through an in-memory stream. The result is read back from the global stores
 * cas and atoms, which each measurement overwrites. Entry i of the residue list must match entry i
 * of the stores, which holds because each kept residue gives exactly one trace line.
 */
#include "rebuild_accuracy.h"

#include <protkit/chainbuild.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

namespace chainbuild_test {

// Indexed by AtomKind, so the order must follow that enum.
const char* const kKindNames[kKinds] = {"N", "C", "O", "CB"};

// The count is of atoms, not coordinates: two atoms off by 3 and 4 give sqrt(25 / 2), about 3.54.
double Deviation::rmsd() const { return count > 0 ? std::sqrt(sum_sq / count) : 0.0; }

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Needs a line of at least 54 characters, since substr throws when its start lies past the end.
Position coordinates(const std::string& line) {
  return {std::atof(line.substr(30, 8).c_str()), std::atof(line.substr(38, 8).c_str()),
          std::atof(line.substr(46, 8).c_str())};
}

// The first chain of the first model, residue by residue.
std::vector<RealResidue> read_first_chain(std::ifstream& in) {
  std::vector<RealResidue> residues;
  // Zero means that no chain or alternate location has been met yet.
  char chain = 0, altloc = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool started = !residues.empty();
    if (started && (line.rfind("TER", 0) == 0 || line.rfind("ENDMDL", 0) == 0)) break;
    if (line.rfind("ATOM", 0) != 0 || line.size() < 54) continue;
    if (chain == 0) chain = line[21];
    if (line[21] != chain) break;
    // The first non-blank letter met is kept for the whole chain; atoms with a blank one always
    // pass.
    if (line[16] != ' ') {
      if (altloc == 0) altloc = line[16];
      if (line[16] != altloc) continue;
    }
    const std::string key = line.substr(17, 10);
    if (residues.empty() || residues.back().key != key) residues.push_back({key, "", {}, {}, {}});
    RealResidue& res = residues.back();
    const std::string name = trimmed(line.substr(12, 4));
    // A repeated C-alpha replaces the earlier line, which keeps one trace line per residue.
    if (line.compare(13, 3, "CA ") == 0) {  // the trace-line rule of atomg
      res.ca_line = line;
    } else {
      for (int k = 0; k < kKinds; ++k) {
        if (name == kKindNames[k]) res.atom[k] = coordinates(line);
      }
      if (name == "CD") res.cd = coordinates(line);
      if (name == "H") res.h = coordinates(line);
    }
  }
  return residues;
}

void add(Deviation& d, const float rebuilt[3], const Position& real) {
  for (int k = 0; k < 3; ++k) d.sum_sq += (rebuilt[k] - real[k]) * (rebuilt[k] - real[k]);
  ++d.count;
}

}  // namespace

bool read_real_chain(const std::string& path, std::vector<RealResidue>& residues) {
  residues.clear();
  std::ifstream in(path);
  if (!in) return false;
  for (RealResidue& r : read_first_chain(in)) {
    if (!r.ca_line.empty()) residues.push_back(std::move(r));
  }
  return true;
}

RebuildAccuracy measure_rebuild(const std::string& path) {
  RebuildAccuracy result;
  std::vector<RealResidue> residues;
  if (!read_real_chain(path, residues)) {
    result.error = "cannot open " + path;
    return result;
  }
  result.residues = static_cast<int>(residues.size());
  int with_main_chain = 0;
  std::string trace;
  for (const RealResidue& r : residues) {
    with_main_chain += r.atom[kN] && r.atom[kC] && r.atom[kO];
    trace += r.ca_line + "\n";
  }
  // A strict majority is needed: of 76 residues at least 39 must carry N, C and O.
  result.full_atom = result.residues >= 3 && 2 * with_main_chain > result.residues;
  if (!result.full_atom) return result;

  // The stream reads straight from the string, so trace must stay unchanged until fclose.
  std::FILE* text = fmemopen(trace.data(), trace.size(), "r");
  if (text == nullptr) {
    result.error = "cannot hold the trace in memory";
    return result;
  }
  char report[256];
  result.status = tryatomgfile(text, path.c_str(), report, sizeof report);
  std::fclose(text);
  if (result.status < 0) {
    result.error = report;
    return result;
  }
  for (int i = 1; i < cas.nres; ++i) {
    double sq = 0;
    for (int k = 0; k < 3; ++k)
      sq += (cas.xca[i][k] - cas.xca[i - 1][k]) * (cas.xca[i][k] - cas.xca[i - 1][k]);
    result.longest_step = std::max(result.longest_step, std::sqrt(sq));
  }
  // Same order as AtomKind, because k indexes both sides.
  const float(*rebuilt[kKinds])[3] = {atoms.xn, atoms.xc, atoms.xo, atoms.xcb};
  // Bounded by the store and not by the residue list, as a long chain is cut at the store limit.
  for (int i = 0; i < cas.nres; ++i) {
    for (int k = 0; k < kKinds; ++k) {
      if (!residues[i].atom[k]) continue;
      add(result.all[k], rebuilt[k][i], *residues[i].atom[k]);
      // The end residues get N or C and O from separate rules, so they are left out here.
      if (i > 0 && i < cas.nres - 1) add(result.inner[k], rebuilt[k][i], *residues[i].atom[k]);
    }
  }
  return result;
}

}  // namespace chainbuild_test
