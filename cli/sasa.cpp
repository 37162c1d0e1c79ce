// protkit sasa: the solvent-accessible surface of every residue (or atom) of
// a protein, with totals per chain and overall.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/spherearea.h>
#include <protkit/structfile.h>
#include <protkit/surfacetables.h>

#include "command.h"
#include "files.h"
#include "sasa_report.h"
#include "structure_flags.h"
#include "structure_input.h"

namespace protkit::cli::sasa {
namespace {

// Structures this large take long enough to deserve a progress bar.
constexpr int kProgressAtoms = 50000;

struct Options {
  std::string file;
  int depth = 3;
  std::vector<std::string> chains;
  bool separate_chains = false;
  std::string radii = "element";
  std::string relative;
  bool relative_given = false;
  bool per_atom = false;
  std::string format = "text";
  int threads = 1;
  RecordFlags records;
  bool hydrogens = false;  // hydrogen and deuterium atoms take part
};

struct PdbDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

struct ModelDeleter {
  void operator()(ResidueModel* m) const { ResidueModelDelete(m); }
};

// The atoms of the residues that take part in the computation.
int atom_count(const ResidueModel& m) {
  int n = 0;
  for (int i = 1; i <= m.nresidues; ++i) {
    const ModelResidue& r = m.residues[i];
    if (r.flag == '!') continue;
    n += r.nside;
    for (char present : r.present) n += present ? 1 : 0;
  }
  return n;
}

void draw_progress(int done, int total, void*) {
  const int width = 40;
  const int filled = total > 0 ? static_cast<int>(static_cast<long long>(width) * done / total) : width;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(width - filled, ' ').c_str(), total > 0 ? 100 * done / total : 100);
  if (done >= total) std::fputs("\n", stderr);
  std::fflush(stderr);
}

ModelLoadOptions load_options(const Options& o) {
  ModelLoadOptions lo = ModelLoadDefaults;
  if (o.radii == "occupancy") {
    lo.radii = MODEL_RADII_OCCUPANCY;
  } else if (o.radii == "bfactor") {
    lo.radii = MODEL_RADII_BFACTOR;
  } else if (o.radii != "element") {
    lo.radii = MODEL_RADII_FUNCTION;
    lo.radius = SurfaceRadiusFunction;
    lo.radius_data = const_cast<char*>(o.radii.c_str());
  }
  return lo;
}

// Computes the residues of the chains `ids` (all when empty) as if the
// model held nothing else: the others are flagged '!', which makes them
// cover nothing. Appends the computed residues to the report.
bool compute_into(const Options& o, ResidueModel& model, const std::string& ids, Report& report) {
  auto chosen = [&](const ModelResidue& r) { return ids.empty() || ids.find(r.chain_id) != std::string::npos; };
  for (int i = 1; i <= model.nresidues; ++i) model.residues[i].flag = chosen(model.residues[i]) ? ' ' : '!';
  SurfaceOptions so = SurfaceDefaults;
  so.depth = o.depth;
  so.threads = o.threads;
  if (atom_count(model) > kProgressAtoms && isatty(STDERR_FILENO)) so.progress = draw_progress;
  if (ResidueModelSurface(&model, &so) != 0) return false;

  for (int i = 1; i <= model.nresidues; ++i) {
    const ModelResidue& res = model.residues[i];
    if (!chosen(res)) continue;
    ResidueRow row{res.chain_id, res.res_num, res.ins_code, res.name, res.area,
                   std::numeric_limits<double>::quiet_NaN(), {}};
    if (!o.relative.empty()) {
      const double max = MaxResidueArea(o.relative.c_str(), res.name);
      if (max > 0) row.relative = res.area / max;
    }
    if (o.per_atom) {
      for (int k = 0; k < 4; ++k)
        if (res.present[k]) row.atoms.push_back({res.mainlabel[k].name, res.mainlabel[k].serial, res.mainarea[k]});
      for (int j = 0; j < res.nside; ++j) {
        const int a = res.firstside + j;
        row.atoms.push_back({model.sidelabel[a].name, model.sidelabel[a].serial, model.sidearea[a]});
      }
    }
    report.residues.push_back(std::move(row));
  }
  return true;
}

// The PDB_UNREAD_ fields that the surface needs: the coordinates, and the
// column the radii come from.
int fields_in_use(const Options& o) {
  if (o.radii == "occupancy") return PDB_UNREAD_COORDINATES | PDB_UNREAD_OCCUPANCY;
  if (o.radii == "bfactor") return PDB_UNREAD_COORDINATES | PDB_UNREAD_BFACTOR;
  return PDB_UNREAD_COORDINATES;
}

std::string unread_what(const Options& o) {
  if (o.radii == "occupancy") return "coordinates or occupancy (the radii)";
  if (o.radii == "bfactor") return "coordinates or B-factors (the radii)";
  return "coordinates";
}

// How many atoms of the chains the surface is computed for (those of the
// first model, of the wanted identifiers) have a field it needs unread:
// such an atom would sit at 0 instead of its place.
int unreadable_in_use(const pdb_entry& entry, const std::vector<pdb_unread>& unread, const Options& o,
                      const std::string& wanted) {
  const std::set<const pdb_atom*> bad = unread_atoms(entry, unread, fields_in_use(o));
  if (bad.empty()) return 0;
  int count = 0;
  for (int c : first_model_chains(entry)) {
    const pdb_chain& ch = entry.chains[c];
    if (!wanted.empty() && wanted.find(ch.chain_id) == std::string::npos) continue;
    for (int a = 0; a < ch.natoms; ++a) count += bad.count(&ch.atoms[a]) > 0 ? 1 : 0;
  }
  return count;
}

// The chain identifiers of the model, in order.
std::string model_chain_ids(const ResidueModel& m) {
  std::string ids;
  for (int i = 1; i <= m.nresidues; ++i)
    if (ids.find(m.residues[i].chain_id) == std::string::npos) ids += m.residues[i].chain_id;
  return ids;
}

void run(const Options& o) {
  std::vector<pdb_unread> unread;
  // Hydrogens are left out unless asked for, as FreeSASA and NACCESS do.
  structure_options read = read_options(0, 0, o.records);
  read.hydrogens = o.hydrogens ? 1 : 0;
  std::unique_ptr<pdb_entry, PdbDeleter> entry(read_structure(o.file, read, unread));
  if (!entry) return;

  std::string wanted;
  for (const auto& c : o.chains) wanted += c;
  // The model is read once, with every chain of the first model; a run over
  // some chains leaves the others out of the computation.
  const ModelLoadOptions lo = load_options(o);
  std::unique_ptr<ResidueModel, ModelDeleter> model(ResidueModelRead(entry.get(), &lo));
  if (!model) return fail_work("cannot hold the structure of " + o.file);
  const std::string present = model_chain_ids(*model);
  if (present.empty()) return fail_work("no atoms in " + o.file);
  for (char c : wanted)
    if (present.find(c) == std::string::npos)
      return fail_work(std::string("no chain '") + c + "' in the first model of " + o.file);
  std::string left_out;
  if (!wanted.empty())
    for (char c : present)
      if (wanted.find(c) == std::string::npos) left_out += c;
  note_left_out(*entry, left_out);
  const int unplaced = unreadable_in_use(*entry, unread, o, wanted);
  if (unplaced > 0) {
    return fail_work("cannot compute the surface: " + std::to_string(unplaced) + " atom" + (unplaced == 1 ? "" : "s") +
                     " of " + o.file + (unplaced == 1 ? " has unreadable " : " have unreadable ") +
                     unread_what(o));
  }
  entry.reset();

  Report report{o.file, o.depth, o.radii, o.relative, o.per_atom, o.separate_chains, {}};
  const std::string selected = wanted.empty() ? present : wanted;
  // One run over the chosen chains together, or one run per chain.
  std::vector<std::string> runs;
  if (o.separate_chains) {
    for (char c : present)
      if (selected.find(c) != std::string::npos) runs.emplace_back(1, c);
  } else {
    runs.push_back(wanted);  // empty: all chains
  }
  for (const auto& ids : runs)
    if (!compute_into(o, *model, ids, report)) return fail_work("the surface computation ran out of memory");

  if (o.format == "csv")
    write_csv(report, stdout);
  else if (o.format == "json")
    write_json(report, stdout);
  else
    write_text(report, stdout);
}

}  // namespace

void setup_sasa(CLI::App& root) {
  auto o = std::make_shared<Options>();
  CLI::App* sub = root.add_subcommand(
      "sasa",
      "Solvent-accessible surface of every residue: each atom's sphere, enlarged by a probe of "
      "1.4 A, sampled on 20 x 4^depth points. Areas in square angstrom.");
  sub->footer(
      "By default all chains of the first model are computed together, as in the complex;\n"
      "further models and chains left out are named on standard error. Atoms whose\n"
      "coordinates cannot be read are refused (exit 1), not placed at 0.\n"
      "ATOM records are read (HETATM with --hetatm, waters among them with --water);\n"
      "hydrogen and deuterium atoms are left out unless --hydrogens is given (the element\n"
      "column decides, else a name beginning with H or D). Residues lacking N,\n"
      "CA, C or O are named on standard error and computed with the atoms they have.\n"
      "Radii: element (C 1.70, N 1.55, O 1.52, S 1.80, P 1.80, H 1.10, others 1.80; the\n"
      "element column decides, else the atom name), the occupancy or B-factor column, or the\n"
      "ProtOr, NACCESS or OONS sets (atoms they lack fall back to the element radius).\n"
      "CSV: chain,resnum,icode,resname,area[,relative], or with --per-atom\n"
      "chain,resnum,icode,resname,atom,serial,area; blank codes are empty fields.\n"
      "Text: an aligned table, a total line after each chain and an overall total.\n"
      "--relative without a table name (Wilke) must not be followed by FILE; write\n"
      "--relative=Wilke there.\n"
      "JSON: {\"file\", \"depth\", \"radii\", \"separate_chains\", [\"relative_table\"],\n"
      "\"chains\": [{\"chain\", \"area\", \"residues\": [{\"resnum\", \"icode\", \"resname\",\n"
      "\"area\", [\"relative\" (null when the table lacks the type)], [\"atoms\": [{\"atom\",\n"
      "\"serial\", \"area\"}]]}]}], \"total\"}.");
  sub->add_option("FILE", o->file, "PDB or mmCIF file")->required();
  add_record_flags(*sub, o->records);
  sub->add_flag("--hydrogens", o->hydrogens, "Keep hydrogen and deuterium atoms (left out by default)");
  sub->add_option("--depth", o->depth, "Tessellation depth: 20 x 4^depth points per atom")
      ->check(CLI::Range(0, CAS_MAX_DEPTH))
      ->capture_default_str();
  sub->add_option("--chain", o->chains, "Keep only this chain (repeatable); a blank chain is ' '")
      ->check([](const std::string& v) {
        return v.size() == 1 ? std::string() : "a chain identifier is one character: '" + v + "'";
      });
  sub->add_flag("--separate-chains", o->separate_chains, "Compute each chain alone");
  sub->add_option("--radii", o->radii, "Atom radii")
      ->check(CLI::IsMember({"element", "occupancy", "bfactor", "protor", "naccess", "oons"}))
      ->capture_default_str();
  CLI::Option* relative =
      sub->add_option("--relative", o->relative,
                      "Add each residue's area relative to the largest area of its type in the "
                      "table Ahmad, Miller, Sander or Wilke (default Wilke)")
          ->expected(0, 1)
          ->check(CLI::IsMember({"Ahmad", "Miller", "Sander", "Wilke"}, CLI::ignore_case));
  CLI::Option* per_atom = sub->add_flag("--per-atom", o->per_atom, "One row per atom instead of per residue");
  relative->excludes(per_atom);
  sub->add_option("--format", o->format, "Output format")
      ->check(CLI::IsMember({"text", "csv", "json"}))
      ->capture_default_str();
  sub->add_option("--threads", o->threads, "Threads sharing the work (results do not change)")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  sub->callback([o, relative] {
    Options opts = *o;
    if (relative->count() > 0 && opts.relative.empty()) opts.relative = "Wilke";
    run(opts);
  });
}

}  // namespace protkit::cli::sasa
