// The first model of a PDB text, and mmCIF C-alpha atoms as a trace.
#include "trace_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "reader.h"
#include "structure_input.h"

namespace protkit::cli {

ModelCut keep_first_model(std::string& text) {
  ModelCut cut;
  std::string out;
  enum { before, inside, after } where = before;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    const bool has_end = end != std::string::npos;
    if (!has_end) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    const bool model = line.substr(0, 5) == "MODEL";
    if (model) {
      ++cut.models;
      if (where == before) {
        // The number as the structure reader takes it: an integer after the
        // record name, blanks skipped; 1 when there is none.
        const std::string number(line.substr(5));
        char* stop = nullptr;
        const long n = std::strtol(number.c_str(), &stop, 10);
        if (stop != number.c_str() && n >= -2147483647L - 1 && n <= 2147483647L)
          cut.first = static_cast<int>(n);
      }
    }
    const bool ends_model = model || line.substr(0, 6) == "ENDMDL";
    if (where == inside && ends_model) where = after;
    if (where == inside) out += line;
    if (where == before && model) where = inside;
    if (has_end) out += '\n';
    start = end + 1;
  }
  if (cut.models > 0) text = std::move(out);
  return cut;
}

namespace {

struct EntryRelease {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

// "FILE: C-alpha 12 (GLY 2A)".
std::string atom_named(const pdb_atom& a, const std::string& label) {
  const bool ins = a.ins_code != ' ' && a.ins_code != 0;
  return label + ": C-alpha " + std::to_string(a.serial) + " (" + a.res_name + " " +
         std::to_string(a.res_num) + (ins ? std::string(1, a.ins_code) : "") + ")";
}

}  // namespace

MmcifTrace mmcif_trace(std::string& text, const std::string& label) {
  MmcifTrace result;
  std::string_view view = text;
  if (view.size() >= 3 && view.compare(0, 3, "\xEF\xBB\xBF") == 0) view.remove_prefix(3);
  if (!structfile::is_mmcif(view)) return result;
  result.mmcif = true;
  std::vector<pdb_unread> unread;
  const std::unique_ptr<pdb_entry, EntryRelease> entry(
      structfile::read_text(view, label.c_str(), structfile::ReadOptions{}, &unread));
  // The reader has said why on standard error.
  if (!entry) {
    result.error = "cannot read " + label;
    return result;
  }
  const pdb_entry& e = *entry;
  result.cut.models = model_count(e) > 1 ? model_count(e) : 0;
  result.cut.first = e.nchains > 0 ? e.chains[0].model : 1;
  std::set<const pdb_atom*> unreadable;
  for (const pdb_unread& u : unread)
    if ((u.fields & PDB_UNREAD_COORDINATES) != 0 && u.chain == 0 && e.nchains > 0 &&
        u.atom >= 0 && u.atom < e.chains[0].natoms)
      unreadable.insert(&e.chains[0].atoms[u.atom]);
  std::string trace;
  const pdb_chain* chain = e.nchains > 0 ? &e.chains[0] : nullptr;
  // The rebuilt model is PDB records, whose column 22 holds one character:
  // a longer name is refused rather than cut to its first.
  if (chain != nullptr && !pdb_chain_fits_pdb(chain)) {
    result.error = label + ": chain '" + pdb_chain_label(chain) +
                   "' has a name longer than the one character that the rebuilt PDB records "
                   "hold; nothing written";
    return result;
  }
  for (int i = 0; chain != nullptr && i < chain->natoms; ++i) {
    const pdb_atom& a = chain->atoms[i];
    if (std::strcmp(a.name, "CA") != 0) continue;
    if (unreadable.count(&a) != 0) {
      result.error = atom_named(a, label) + " has coordinates that cannot be read";
      return result;
    }
    for (const float v : {a.x, a.y, a.z})
      if (!(v > -999.9995f && v < 9999.9995f)) {
        result.error = atom_named(a, label) +
                       " has a coordinate outside -999.999 to 9999.999, which a trace cannot hold";
        return result;
      }
    if (a.res_num < -999 || a.res_num > 9999) {
      result.error = atom_named(a, label) + ": its residue number does not fit a trace's 4 columns";
      return result;
    }
    char line[96];
    std::snprintf(line, sizeof line, "ATOM  %5d  CA  %-3.3s %c%4d%c   %8.3f%8.3f%8.3f\n",
                  a.serial % 100000, a.res_name, chain->chain_id ? chain->chain_id : ' ', a.res_num,
                  a.ins_code ? a.ins_code : ' ', a.x, a.y, a.z);
    trace += line;
  }
  // The next chain of the first model, in the words the trace reader uses
  // for a PDB file.
  if (e.nchains > 1 && e.chains[1].model == e.chains[0].model)
    result.warning = label + ": chain '" + e.chains[1].name + "' begins after chain '" +
                     e.chains[0].name + "'; only the first chain was rebuilt";
  text = std::move(trace);
  return result;
}

}  // namespace protkit::cli
