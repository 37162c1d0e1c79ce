// Writing the areas of `protkit sasa` as CSV, an aligned text table or JSON.
// Areas are printed in square angstrom with two decimals, relative areas
// (area over the largest area of the residue type) with three.
#include "sasa_report.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "ordered_output.h"
#include "text_fields.h"

namespace protkit::cli::sasa {
namespace {

using protkit::cli::code_text;
using protkit::cli::csv_field;
using protkit::cli::json_string;
using protkit::cli::write_ordered;

// Consecutive residues of one chain identifier form one chain's block.
template <typename Fn>
void for_each_chain(const Report& report, Fn&& fn) {
  size_t i = 0;
  while (i < report.residues.size()) {
    size_t j = i;
    double total = 0;
    while (j < report.residues.size() && report.residues[j].chain == report.residues[i].chain)
      total += report.residues[j++].area;
    fn(report.residues[i].chain, i, j, total);
    i = j;
  }
}

double overall(const Report& report) {
  double total = 0;
  for (const auto& r : report.residues) total += r.area;
  return total;
}

// Where each residue stands in its chain's block: the rows between a
// block's opening and its closing (with the block's total) can then be
// written by any thread.
struct ChainPlace {
  bool first;    // the block's first residue
  bool last;     // its last residue
  bool opening;  // the first block of the report
  double total;  // the block's area (set on its first and last residue)
};

std::vector<ChainPlace> chain_places(const Report& report) {
  std::vector<ChainPlace> places(report.residues.size());
  bool opening = true;
  for_each_chain(report, [&](char, size_t from, size_t to, double total) {
    places[from].first = true;
    places[from].opening = opening;
    places[from].total = total;
    places[to - 1].last = true;
    places[to - 1].total = total;
    opening = false;
  });
  return places;
}

}  // namespace

void write_csv(const Report& report, std::FILE* out) {
  const bool relative = !report.relative_table.empty() && !report.per_atom;
  if (report.per_atom)
    std::fputs("chain,resnum,icode,resname,atom,serial,area\n", out);
  else
    std::fputs(relative ? "chain,resnum,icode,resname,area,relative\n"
                        : "chain,resnum,icode,resname,area\n",
               out);
  write_ordered(out, report.residues.size(), report.pool, [&](size_t i, std::FILE* f) {
    const ResidueRow& r = report.residues[i];
    const std::string head = csv_field(code_text(r.chain)) + "," + std::to_string(r.resnum) + "," +
                             csv_field(code_text(r.icode)) + "," + csv_field(r.resname);
    if (report.per_atom) {
      for (const auto& a : r.atoms)
        std::fprintf(f, "%s,%s,%d,%.2f\n", head.c_str(), csv_field(a.name).c_str(), a.serial,
                     a.area);
      return;
    }
    std::fprintf(f, "%s,%.2f", head.c_str(), r.area);
    if (relative) {
      if (std::isnan(r.relative))
        std::fputs(",", f);
      else
        std::fprintf(f, ",%.3f", r.relative);
    }
    std::fputs("\n", f);
  });
}

void write_text(const Report& report, std::FILE* out) {
  const bool relative = !report.relative_table.empty() && !report.per_atom;
  if (report.per_atom)
    std::fprintf(out, "%-5s %7s %-5s %-4s %-4s %7s %10s\n", "chain", "resnum", "icode", "res",
                 "atom", "serial", "area");
  else
    std::fprintf(out, "%-5s %7s %-5s %-4s %10s%s\n", "chain", "resnum", "icode", "res", "area",
                 relative ? "  relative" : "");
  const std::vector<ChainPlace> places = chain_places(report);
  write_ordered(out, report.residues.size(), report.pool, [&](size_t i, std::FILE* f) {
    const ResidueRow& r = report.residues[i];
    const std::string c = code_text(r.chain);
    const std::string ic = code_text(r.icode);
    if (report.per_atom) {
      for (const auto& a : r.atoms)
        std::fprintf(f, "%-5s %7d %-5s %-4s %-4s %7d %10.2f\n", c.c_str(), r.resnum, ic.c_str(),
                     r.resname.c_str(), a.name.c_str(), a.serial, a.area);
    } else {
      std::fprintf(f, "%-5s %7d %-5s %-4s %10.2f", c.c_str(), r.resnum, ic.c_str(),
                   r.resname.c_str(), r.area);
      if (relative && !std::isnan(r.relative)) std::fprintf(f, " %9.3f", r.relative);
      std::fputs("\n", f);
    }
    if (places[i].last)
      std::fprintf(f, "chain %s total %.2f\n", c.empty() ? "\"\"" : c.c_str(), places[i].total);
  });
  std::fprintf(out, "total %.2f\n", overall(report));
}

void write_json(const Report& report, std::FILE* out) {
  const bool relative = !report.relative_table.empty();
  std::fprintf(
      out, "{\n  \"file\": %s,\n  \"depth\": %d,\n  \"radii\": %s,\n  \"separate_chains\": %s,\n",
      json_string(report.file).c_str(), report.depth, json_string(report.radii).c_str(),
      report.separate_chains ? "true" : "false");
  if (relative)
    std::fprintf(out, "  \"relative_table\": %s,\n", json_string(report.relative_table).c_str());
  std::fputs("  \"chains\": [", out);
  const std::vector<ChainPlace> places = chain_places(report);
  write_ordered(out, report.residues.size(), report.pool, [&](size_t i, std::FILE* f) {
    const ResidueRow& r = report.residues[i];
    const ChainPlace& place = places[i];
    if (place.first)
      std::fprintf(f, "%s\n    {\"chain\": %s, \"area\": %.2f, \"residues\": [",
                   place.opening ? "" : ",", json_string(code_text(r.chain)).c_str(), place.total);
    std::fprintf(f, "%s\n      {\"resnum\": %d, \"icode\": %s, \"resname\": %s, \"area\": %.2f",
                 place.first ? "" : ",", r.resnum, json_string(code_text(r.icode)).c_str(),
                 json_string(r.resname).c_str(), r.area);
    if (relative) {
      if (std::isnan(r.relative))
        std::fputs(", \"relative\": null", f);
      else
        std::fprintf(f, ", \"relative\": %.3f", r.relative);
    }
    if (report.per_atom) {
      std::fputs(", \"atoms\": [", f);
      for (size_t k = 0; k < r.atoms.size(); ++k)
        std::fprintf(f, "%s{\"atom\": %s, \"serial\": %d, \"area\": %.2f}", k == 0 ? "" : ", ",
                     json_string(r.atoms[k].name).c_str(), r.atoms[k].serial, r.atoms[k].area);
      std::fputs("]", f);
    }
    std::fputs("}", f);
    if (place.last) std::fputs("\n    ]}", f);
  });
  std::fprintf(out, "\n  ],\n  \"total\": %.2f", overall(report));
  std::fputs(report.json_tail.c_str(), out);
  std::fputs("\n}\n", out);
}

}  // namespace protkit::cli::sasa
