// From the rows of protkit sasa to the panels of a figure.
#include "sasa_plot.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "plot.h"

namespace protkit::cli::sasa {
namespace {

using Key = std::tuple<std::string, int, char>;  // chain, residue number, insertion code

std::string chain_title(const std::string& chain) {
  return chain == " " ? std::string("chain (blank)") : "chain " + chain;
}

}  // namespace

std::vector<SecondaryRange> read_secondary(const pdb_entry& entry) {
  std::vector<SecondaryRange> out;
  std::set<char> seen;
  for (int c = 0; c < entry.nchains; ++c) {
    const pdb_chain& chain = entry.chains[c];
    // Every model's chains carry the same records.
    if (!seen.insert(chain.chain_id).second) continue;
    for (int i = 0; i < chain.nsecstr; ++i) {
      const pdb_secstr& s = chain.secstr[i];
      if (s.type != 0 && s.type != 1) continue;
      out.push_back({chain.chain_id, s.init_num, s.end_num, s.init_ins, s.end_ins, s.type == 0});
    }
  }
  return out;
}

int write_sasa_plot(const std::string& path, const Report& report,
                    const std::vector<SecondaryRange>& secondary,
                    const std::vector<SasaJobInterface>& interfaces, double min_buried,
                    std::string& problem) {
  const bool relative = !report.relative_table.empty();
  std::set<Key> marked;
  for (const auto& f : interfaces)
    for (int k = 0; k < f.nresidues; ++k) {
      const SasaJobInterfaceResidue& r = f.residues[k];
      if (r.buried > min_buried) marked.insert({std::string(r.chain), r.resnum, r.icode});
    }

  plot::Figure figure;
  // The file's own name: a long folder path would crowd out the title.
  figure.title =
      "Accessible surface per residue: " + report.file.substr(report.file.find_last_of('/') + 1);
  figure.y_label =
      relative ? "relative area (" + report.relative_table + ")" : "area (\u00c5\u00b2)";
  figure.y_min_top = relative ? 1.0 : 0.0;
  if (!interfaces.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "interface (buried > %.2f \u00c5\u00b2)", min_buried);
    figure.mark_label = buf;
  }
  // A panel per run of residues of one chain, as the report has them.
  const SasaJobResult& res = *report.result;
  for (int i = 0; i < res.nresidues; ++i) {
    const SasaJobResidue& r = res.residues[i];
    const std::string c = r.chain;
    if (figure.panels.empty() || figure.panels.back().title != chain_title(c))
      figure.panels.push_back({chain_title(c), {}, {}});
    plot::Panel& p = figure.panels.back();
    p.bars.push_back({r.resnum, r.icode, relative ? r.relative : r.area,
                      marked.count({c, r.resnum, r.icode}) > 0});
  }
  // Helices and strands whose two ends are among the panel's residues.
  for (auto& p : figure.panels) {
    std::map<std::pair<int, char>, std::size_t> at;
    // Helix and strand records name chains by one character: a panel of a
    // longer name takes none.
    char chain = 0;
    for (std::size_t i = 0; i < p.bars.size(); ++i) at[{p.bars[i].resnum, p.bars[i].icode}] = i;
    for (int i = 0; i < res.nresidues; ++i)
      if (chain_title(res.residues[i].chain) == p.title) {
        if (std::strlen(res.residues[i].chain) == 1) chain = res.residues[i].chain[0];
        break;
      }
    for (const auto& s : secondary) {
      if (s.chain != chain) continue;
      const auto first = at.find({s.init_num, s.init_ins});
      const auto last = at.find({s.end_num, s.end_ins});
      if (first == at.end() || last == at.end() || last->second < first->second) continue;
      p.segments.push_back({first->second, last->second, s.helix});
    }
  }
  if (figure.panels.size() > plot::kMaxPanels) {
    problem = "the plot " + path + " would need " + std::to_string(figure.panels.size()) +
              " panels, one per chain, and at most " + std::to_string(plot::kMaxPanels) +
              " fit: choose chains with --chain";
    return -1;
  }
  return plot::write_figure(figure, path);
}

}  // namespace protkit::cli::sasa
