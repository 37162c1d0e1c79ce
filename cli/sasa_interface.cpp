// protkit sasa --interface: reading the groups, running the library's
// interface computation and writing what it found.
#include "sasa_interface.h"

#include <protkit/surface_analysis.h>

#include <string_view>

#include "text_fields.h"

namespace protkit::cli::sasa {
namespace {

// "A,C" -> "AC", or "" when a part is not one character.
std::string group_ids(std::string_view group) {
  std::string ids;
  while (true) {
    const auto comma = group.find(',');
    const std::string_view part = group.substr(0, comma);
    if (part.size() != 1) return {};
    ids += part[0];
    if (comma == std::string_view::npos) return ids;
    group.remove_prefix(comma + 1);
  }
}

std::string fixed(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

std::string parse_interface(const std::string& text, InterfaceGroups& groups) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
    return "an interface is two groups of chains, as A:B or A,C:B, not '" + text + "'";
  groups.text = text;
  groups.a_text = text.substr(0, colon);
  groups.b_text = text.substr(colon + 1);
  groups.a = group_ids(groups.a_text);
  groups.b = group_ids(groups.b_text);
  if (groups.a.empty() || groups.b.empty())
    return "the groups of an interface are chain identifiers of one character separated by commas, "
           "as A:B or A,C:B, not '" +
           text + "'";
  for (char c : groups.a)
    if (groups.b.find(c) != std::string::npos)
      return std::string("chain '") + c + "' is on both sides of the interface '" + text + "'";
  return {};
}

bool compute_interface(ResidueModel& model, const SurfaceOptions& options,
                       const InterfaceGroups& groups, InterfaceResult& result) {
  SurfaceInterface iface{};
  if (ResidueModelInterface(&model, groups.a.c_str(), groups.b.c_str(), &options, &iface) != 0)
    return false;
  result = InterfaceResult{groups,         iface.area_a,   iface.area_b, iface.area_ab,
                           iface.buried_a, iface.buried_b, iface.buried, {}};
  for (int i = 1; i <= model.nresidues; ++i) {
    if (iface.group[i] == 0) continue;
    const ModelResidue& r = model.residues[i];
    result.rows.push_back({r.chain_id, r.res_num, r.ins_code, r.name, iface.area_alone[i],
                           iface.area_complex[i], iface.area_alone[i] - iface.area_complex[i]});
  }
  SurfaceInterfaceRelease(&iface);
  return true;
}

void write_interfaces_text(const std::vector<InterfaceResult>& interfaces, double min_buried,
                           std::FILE* out) {
  bool first = true;
  for (const auto& f : interfaces) {
    if (!first) std::fputs("\n", out);
    first = false;
    std::fprintf(out, "interface %s: residues buried by more than %.2f\n", f.groups.text.c_str(),
                 min_buried);
    std::fprintf(out, "%-5s %7s %-5s %-4s %10s %12s %10s\n", "chain", "resnum", "icode", "res",
                 "area_alone", "area_complex", "buried");
    int count_a = 0, count_b = 0;
    for (const auto& r : f.rows) {
      if (!(r.buried > min_buried)) continue;
      (f.groups.a.find(r.chain) != std::string::npos ? count_a : count_b) += 1;
      std::fprintf(out, "%-5s %7d %-5s %-4s %10.2f %12.2f %10.2f\n", code_text(r.chain).c_str(),
                   r.resnum, code_text(r.icode).c_str(), r.resname.c_str(), r.alone, r.complex,
                   r.buried);
    }
    std::fprintf(out, "interface residues %s %d, %s %d\n", f.groups.a_text.c_str(), count_a,
                 f.groups.b_text.c_str(), count_b);
    std::fprintf(out, "buried area %s %.2f\n", f.groups.a_text.c_str(), f.buried_a);
    std::fprintf(out, "buried area %s %.2f\n", f.groups.b_text.c_str(), f.buried_b);
    std::fprintf(out, "buried surface area %s %.2f\n", f.groups.text.c_str(), f.buried);
  }
}

void write_interfaces_csv(const std::vector<InterfaceResult>& interfaces, std::FILE* out) {
  const bool several = interfaces.size() > 1;
  std::fputs(several ? "chain,resnum,icode,resname,area_alone,area_complex,buried,interface\n"
                     : "chain,resnum,icode,resname,area_alone,area_complex,buried\n",
             out);
  for (const auto& f : interfaces)
    for (const auto& r : f.rows) {
      std::fprintf(out, "%s,%d,%s,%s,%.2f,%.2f,%.2f", csv_field(code_text(r.chain)).c_str(),
                   r.resnum, csv_field(code_text(r.icode)).c_str(), csv_field(r.resname).c_str(),
                   r.alone, r.complex, r.buried);
      if (several) std::fprintf(out, ",%s", csv_field(f.groups.text).c_str());
      std::fputs("\n", out);
    }
}

std::string interfaces_json(const std::vector<InterfaceResult>& interfaces, double min_buried) {
  std::string s = ",\n  \"interfaces\": [";
  bool first = true;
  for (const auto& f : interfaces) {
    s += first ? "\n    {" : ",\n    {";
    first = false;
    s += "\"interface\": " + json_string(f.groups.text) + ", \"groups\": [" +
         json_string(f.groups.a_text) + ", " + json_string(f.groups.b_text) +
         "], \"min_buried\": " + fixed(min_buried) + ", \"area_alone\": [" + fixed(f.area_a) +
         ", " + fixed(f.area_b) + "], \"area_complex\": " + fixed(f.area_ab) +
         ", \"buried_groups\": [" + fixed(f.buried_a) + ", " + fixed(f.buried_b) +
         "], \"buried\": " + fixed(f.buried) + ", \"residues\": [";
    bool first_row = true;
    for (const auto& r : f.rows) {
      s += first_row ? "\n      {" : ",\n      {";
      first_row = false;
      s += "\"chain\": " + json_string(code_text(r.chain)) +
           ", \"resnum\": " + std::to_string(r.resnum) +
           ", \"icode\": " + json_string(code_text(r.icode)) +
           ", \"resname\": " + json_string(r.resname) + ", \"area_alone\": " + fixed(r.alone) +
           ", \"area_complex\": " + fixed(r.complex) + ", \"buried\": " + fixed(r.buried) +
           ", \"interface\": " + (r.buried > min_buried ? "true" : "false") + "}";
    }
    s += "\n    ]}";
  }
  return s + "\n  ]";
}

}  // namespace protkit::cli::sasa
