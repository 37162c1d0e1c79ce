// protkit sasa --interface: writing what the library's surface job found.
#include "sasa_interface.h"

#include <cstdlib>

#include "sasa_report.h"
#include "text_fields.h"

namespace protkit::cli::sasa {

// Turns what the library's surface job found about interfaces into output, and passes on its
// verdict on an option value. The text, CSV and JSON writers each walk the same structs, residues
// of both groups in one array, and compute no areas themselves. The strict test against min_buried
// is made in the text and JSON writers and must stay the same in both; CSV writes rows unfiltered.
// The verdict string is the caller's to free, so it is copied first, and an empty result means
// accepted.
std::string interface_problem(const std::string& text) {
  char* why = SasaJobInterfaceProblem(text.c_str());
  if (why == nullptr) return {};
  std::string out = why;
  std::free(why);
  return out;
}

void write_interfaces_text(const std::vector<SasaJobInterface>& interfaces, double min_buried,
                           std::FILE* out) {
  bool first = true;
  for (const auto& f : interfaces) {
    if (!first) std::fputs("\n", out);
    first = false;
    std::fprintf(out, "interface %s: residues buried by more than %.2f\n", f.text, min_buried);
    std::fprintf(out, "%-5s %7s %-5s %-4s %10s %12s %10s\n", "chain", "resnum", "icode", "res",
                 "area_alone", "area_complex", "buried");
    // Group 1 counts towards count_a and any other group value towards count_b, after the
    // threshold test, so the counts match the rows printed.
    int count_a = 0, count_b = 0;
    for (int k = 0; k < f.nresidues; ++k) {
      const SasaJobInterfaceResidue& r = f.residues[k];
      // Compares the unrounded area, strictly: with a threshold of 0.50, a residue at 0.504 is
      // listed though it prints as 0.50, while one at exactly 0.50 is left out. The negated form
      // also drops a NaN.
      if (!(r.buried > min_buried)) continue;
      (r.group == 1 ? count_a : count_b) += 1;
      std::fprintf(out, "%-5s %7d %-5s %-4s %10.2f %12.2f %10.2f\n", chain_field(r.chain).c_str(),
                   r.resnum, code_text(r.icode).c_str(), r.resname, r.alone, r.complex, r.buried);
    }
    std::fprintf(out, "interface residues %s %d, %s %d\n", f.group_a, count_a, f.group_b, count_b);
    // The areas are the job's own totals, not sums of the rows above, so raising min_buried
    // shortens the table without changing them.
    std::fprintf(out, "buried area %s %.2f\n", f.group_a, f.buried_a);
    std::fprintf(out, "buried area %s %.2f\n", f.group_b, f.buried_b);
    std::fprintf(out, "buried surface area %s %.2f\n", f.text, f.buried);
  }
}

void write_interfaces_csv(const std::vector<SasaJobInterface>& interfaces, std::FILE* out) {
  // Decides both the extra heading and the extra cell of each row, which must agree to keep the
  // columns aligned.
  const bool several = interfaces.size() > 1;
  std::fputs(several ? "chain,resnum,icode,resname,area_alone,area_complex,buried,interface\n"
                     : "chain,resnum,icode,resname,area_alone,area_complex,buried\n",
             out);
  for (const auto& f : interfaces)
    for (int k = 0; k < f.nresidues; ++k) {
      const SasaJobInterfaceResidue& r = f.residues[k];
      std::fprintf(out, "%s,%d,%s,%s,%.2f,%.2f,%.2f", csv_field(chain_field(r.chain)).c_str(),
                   r.resnum, csv_field(code_text(r.icode)).c_str(), csv_field(r.resname).c_str(),
                   r.alone, r.complex, r.buried);
      if (several) std::fprintf(out, ",%s", csv_field(f.text).c_str());
      std::fputs("\n", out);
    }
}

// Returns a fragment, not a document: the leading comma needs an earlier member before it, and the
// caller closes the enclosing object. An empty vector still gives a valid empty array.
std::string interfaces_json(const std::vector<SasaJobInterface>& interfaces, double min_buried) {
  std::string s = ",\n  \"interfaces\": [";
  bool first = true;
  for (const auto& f : interfaces) {
    s += first ? "\n    {" : ",\n    {";
    first = false;
    s += "\"interface\": " + json_string(f.text) + ", \"groups\": [" + json_string(f.group_a) +
         ", " + json_string(f.group_b) + "], \"min_buried\": " + two_decimals(min_buried) +
         ", \"area_alone\": [" + two_decimals(f.area_a) + ", " + two_decimals(f.area_b) +
         "], \"area_complex\": " + two_decimals(f.area_ab) + ", \"buried_groups\": [" +
         two_decimals(f.buried_a) + ", " + two_decimals(f.buried_b) +
         "], \"buried\": " + two_decimals(f.buried) + ", \"residues\": [";
    bool first_row = true;
    for (int k = 0; k < f.nresidues; ++k) {
      const SasaJobInterfaceResidue& r = f.residues[k];
      s += first_row ? "\n      {" : ",\n      {";
      first_row = false;
      s += "\"chain\": " + json_string(chain_field(r.chain)) +
           ", \"resnum\": " + std::to_string(r.resnum) +
           ", \"icode\": " + json_string(code_text(r.icode)) +
           ", \"resname\": " + json_string(r.resname) +
           ", \"area_alone\": " + two_decimals(r.alone) +
           ", \"area_complex\": " + two_decimals(r.complex) +
           ", \"buried\": " + two_decimals(r.buried) +
           ", \"interface\": " + (r.buried > min_buried ? "true" : "false") + "}";
    }
    s += "\n    ]}";
  }
  return s + "\n  ]";
}

}  // namespace protkit::cli::sasa
