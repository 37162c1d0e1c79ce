// protkit sasa: the solvent-accessible surface of every residue (or atom) of
// a protein, with totals per chain and overall.
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/spherearea.h>
#include <protkit/structfile.h>
#include <protkit/surface_analysis.h>
#include <protkit/surfacetables.h>

#include "batch.h"
#include "batch_formats.h"
#include "command.h"
#include "file_work.h"
#include "files.h"
#include "ordered_output.h"
#include "worker_pool.h"
#include "plot.h"
#include "sasa_interface.h"
#include "sasa_plot.h"
#include "sasa_report.h"
#include "structure_flags.h"
#include "structure_input.h"
#include "sasa_rsa.h"

namespace protkit::cli::sasa {
namespace {

// Structures this large take long enough to deserve a progress bar.
constexpr int kProgressAtoms = 50000;
// Fewer rows cost more to hand to a thread than they take to fill.
constexpr size_t kRowsPerThread = 256;

struct Options {
  std::string file;  // the file at work
  BatchOptions batch;
  int depth = 3;
  std::vector<std::string> chains;
  bool separate_chains = false;
  std::string radii = "element";
  std::string relative;
  bool per_atom = false;
  std::string format = "text";
  int threads = 1;
  std::vector<std::string> interfaces;  // as given: "A:B", "A,C:B"
  double min_buried = 1.0;
  std::string plot;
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
  const int filled =
      total > 0 ? static_cast<int>(static_cast<long long>(width) * done / total) : width;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(width - filled, ' ').c_str(), total > 0 ? 100 * done / total : 100);
  if (done >= total) std::fputs("\n", stderr);
  std::fflush(stderr);
}

// A radius set's answers, each residue and atom name asked once: the set's
// own look-up builds two names and searches two tables for every atom.
struct KnownRadii {
  std::string set;
  std::unordered_map<std::string, double> radii;

  static double radius(const char* resname, const char* atomname, void* data) {
    auto& known = *static_cast<KnownRadii*>(data);
    std::string key(resname);
    key += ' ';
    key += atomname;
    const auto hit = known.radii.find(key);
    if (hit != known.radii.end()) return hit->second;
    const double r = SurfaceRadius(known.set.c_str(), resname, atomname);
    known.radii.emplace(std::move(key), r);
    return r;
  }
};

// The loader calls the radius function from the calling thread alone, so
// `known` needs no lock.
ModelLoadOptions load_options(const Options& o, FileWork& w, KnownRadii& known) {
  ModelLoadOptions lo = ModelLoadDefaults;
  lo.messages = w.messages;
  lo.threads = o.threads;
  if (o.radii == "occupancy") {
    lo.radii = MODEL_RADII_OCCUPANCY;
  } else if (o.radii == "bfactor") {
    lo.radii = MODEL_RADII_BFACTOR;
  } else if (o.radii != "element") {
    lo.radii = MODEL_RADII_FUNCTION;
    known.set = o.radii;
    lo.radius = KnownRadii::radius;
    lo.radius_data = &known;
  }
  return lo;
}

// Computes the residues of the chains `ids` (all when empty) as if the
// model held nothing else: the others are flagged '!', which makes them
// cover nothing. Appends the computed residues to the report.
bool compute_into(const Options& o, ResidueModel& model, const std::string& ids, Report& report,
                  const FileWork& w, WorkerPool& pool) {
  auto chosen = [&](const ModelResidue& r) {
    return ids.empty() || ids.find(r.chain_id) != std::string::npos;
  };
  for (int i = 1; i <= model.nresidues; ++i)
    model.residues[i].flag = chosen(model.residues[i]) ? ' ' : '!';
  SurfaceOptions so = SurfaceDefaults;
  so.depth = o.depth;
  so.threads = o.threads;
  if (w.progress && atom_count(model) > kProgressAtoms && isatty(STDERR_FILENO))
    so.progress = draw_progress;
  if (ResidueModelSurface(&model, &so) != 0) return false;
  const bool atoms = o.per_atom || o.format == "asa";

  std::vector<int> rows;  // the residues computed, in order
  rows.reserve(static_cast<size_t>(model.nresidues));
  for (int i = 1; i <= model.nresidues; ++i)
    if (chosen(model.residues[i])) rows.push_back(i);
  const size_t before = report.residues.size();
  report.residues.resize(before + rows.size());
  // A row takes a residue alone, so threads may fill rows apart.
  std::atomic<bool> failed{false};
  for_parts(rows.size(), &pool, kRowsPerThread, [&](size_t, size_t from, size_t to) {
    if (from == to) return;
    // The polar classes of the radius set when it has them (by element
    // otherwise), for the part's residues: the model seen from its first.
    ResidueModel view = model;
    view.residues = model.residues + (rows[from] - 1);
    view.nresidues = rows[to - 1] - rows[from] + 1;
    std::vector<ResidueClassAreas> classes(static_cast<size_t>(view.nresidues) + 1);
    if (ResidueModelClassAreas(&view, o.radii.c_str(), classes.data()) != 0) {
      failed = true;
      return;
    }
    for (size_t n = from; n < to; ++n) {
      const int i = rows[n];
      const ModelResidue& res = model.residues[i];
      ResidueRow& row = report.residues[before + n];
      row = ResidueRow{res.chain_id,
                       res.res_num,
                       res.ins_code,
                       res.name,
                       res.area,
                       std::numeric_limits<double>::quiet_NaN(),
                       {}};
      if (!o.relative.empty()) {
        const double max = MaxResidueArea(o.relative.c_str(), res.name);
        if (max > 0) row.relative = res.area / max;
      }
      row.classes = classes[static_cast<size_t>(i - rows[from] + 1)];
      if (!atoms) continue;
      row.atoms.reserve(static_cast<size_t>(res.nside) + 4);
      for (int k = 0; k < 4; ++k) {
        const ModelAtom& at = res.mainatom[k];
        if (res.present[k])
          row.atoms.push_back({res.mainlabel[k].name, res.mainlabel[k].serial, res.mainarea[k],
                               at.x, at.y, at.z, at.radius});
      }
      for (int j = 0; j < res.nside; ++j) {
        const int a = res.firstside + j;
        const ModelAtom& at = model.sidechain[a];
        row.atoms.push_back({model.sidelabel[a].name, model.sidelabel[a].serial, model.sidearea[a],
                             at.x, at.y, at.z, at.radius});
      }
    }
  });
  return !failed;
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
int unreadable_in_use(const pdb_entry& entry, const std::vector<pdb_unread>& unread,
                      const Options& o, const std::string& wanted) {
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

// The work on the file o.file: its messages and output go to `w`.
void run(const Options& o, FileWork& w) {
  // Started now, the threads for the rows are ready when the rows are.
  WorkerPool pool(o.threads);
  std::vector<pdb_unread> unread;
  // Hydrogens are left out unless asked for, as FreeSASA and NACCESS do.
  structure_options read = read_options(0, 0, o.records);
  read.hydrogens = o.hydrogens ? 1 : 0;
  std::unique_ptr<pdb_entry, PdbDeleter> entry(read_structure(o.file, read, unread, w));
  if (!entry) return;

  std::string wanted;
  for (const auto& c : o.chains) wanted += c;
  // The model is read once, with every chain of the first model; a run over
  // some chains leaves the others out of the computation.
  KnownRadii known;
  const ModelLoadOptions lo = load_options(o, w, known);
  std::unique_ptr<ResidueModel, ModelDeleter> model(ResidueModelRead(entry.get(), &lo));
  if (!model) return w.fail("cannot hold the structure of " + o.file);
  const std::vector<SecondaryRange> secondary =
      o.plot.empty() ? std::vector<SecondaryRange>{} : read_secondary(*entry);
  const std::string present = model_chain_ids(*model);
  if (present.empty()) return w.fail("no atoms in " + o.file);
  for (char c : wanted)
    if (present.find(c) == std::string::npos)
      return w.fail(std::string("no chain '") + c + "' in the first model of " + o.file);
  std::string left_out;
  if (!wanted.empty())
    for (char c : present)
      if (wanted.find(c) == std::string::npos) left_out += c;
  note_left_out(w.messages, *entry, left_out, w.file);
  const int unplaced = unreadable_in_use(*entry, unread, o, wanted);
  if (unplaced > 0) {
    return w.fail("cannot compute the surface: " + std::to_string(unplaced) + " atom" +
                  (unplaced == 1 ? "" : "s") + " of " + o.file +
                  (unplaced == 1 ? " has unreadable " : " have unreadable ") + unread_what(o));
  }
  entry.reset();
  std::vector<InterfaceGroups> asked(o.interfaces.size());
  for (size_t k = 0; k < asked.size(); ++k) {
    parse_interface(o.interfaces[k], asked[k]);  // checked with the options
    for (char c : asked[k].a + asked[k].b)
      if (present.find(c) == std::string::npos)
        return w.fail(std::string("no chain '") + c + "' in the first model of " + o.file);
  }

  Report report{o.file, o.depth, o.radii, o.relative, o.per_atom, o.separate_chains, {}};
  report.pool = &pool;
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
    if (!compute_into(o, *model, ids, report, w, pool))
      return w.fail("the surface computation ran out of memory" + w.named());

  std::vector<InterfaceResult> interfaces(asked.size());
  SurfaceOptions so = SurfaceDefaults;
  so.depth = o.depth;
  so.threads = o.threads;
  for (size_t k = 0; k < asked.size(); ++k)
    if (!compute_interface(*model, so, asked[k], interfaces[k]))
      return w.fail("the interface " + asked[k].text + " could not be computed" + w.named());
  if (!o.plot.empty()) {
    std::string problem;
    if (const int error =
            write_sasa_plot(o.plot, report, secondary, interfaces, o.min_buried, problem);
        error != 0)
      return error < 0 ? w.fail(problem) : w.fail_file("write", o.plot, error);
  }

  // The output is the helpers' last work.
  pool.retire();
  if (o.format == "csv" && !interfaces.empty()) {
    write_interfaces_csv(interfaces, w.out);
  } else if (o.format == "text" && !interfaces.empty()) {
    write_interfaces_text(interfaces, o.min_buried, w.out);
  } else if (o.format == "csv") {
    write_csv(report, w.out);
  } else if (o.format == "json") {
    if (!interfaces.empty()) report.json_tail = interfaces_json(interfaces, o.min_buried);
    write_json(report, w.out);
  } else if (o.format == "rsa") {
    write_rsa(report, w.out);
  } else if (o.format == "asa") {
    write_asa(report, w.out);
  } else {
    write_text(report, w.out);
  }
}

// --interface, --min-buried and --plot, and the formats rsa and asa.
void add_analysis_options(CLI::App& sub, Options& o) {
  sub.footer(sub.get_footer() +
             "\n--interface A:B: each group alone and both together; the areas alone, in the\n"
             "complex and buried (alone - complex) of every residue of both groups.\n"
             "Text: the residues buried by more than --min-buried, the buried area of each\n"
             "group, and the line \"buried surface area A:B AREA\" (area(A) + area(B) -\n"
             "area(AB)). CSV: chain,resnum,icode,resname,area_alone,area_complex,buried for\n"
             "every residue (a last column interface with several --interface). JSON: the\n"
             "report with \"interfaces\": [{\"interface\", \"groups\", \"min_buried\",\n"
             "\"area_alone\", \"area_complex\", \"buried_groups\", \"buried\", \"residues\":\n"
             "[{\"chain\", \"resnum\", \"icode\", \"resname\", \"area_alone\", \"area_complex\",\n"
             "\"buried\", \"interface\"}]}].\n"
             "rsa: the NACCESS layout; REL is the per cent of the residue type's largest area\n"
             "in the --relative table (Wilke when none is given) for every column; main chain\n"
             "is N, CA, C, O and OXT; polar atoms as the radius set classes them, else N, O.\n"
             "asa: one ATOM line per atom with its area (columns 55-62) and radius (63-68).\n"
             "--plot: relative areas with --relative, else areas; helices and strands from the\n"
             "file's HELIX and SHEET records; interface residues marked.");
  sub.add_option("--interface", o.interfaces,
                 "Report the area that two groups of chains bury in each other, as A:B or A,C:B "
                 "(repeatable)")
      ->check([](const std::string& v) {
        InterfaceGroups groups;
        return parse_interface(v, groups);
      });
  sub.add_option("--min-buried", o.min_buried,
                 "Interface residues are buried by more than this (A^2)")
      ->check(CLI::Range(0.0, 1e9))
      ->capture_default_str();
  sub.add_option("--plot", o.plot, "Draw the areas along the sequence into this .svg or .png file")
      ->check([](const std::string& v) {
        return plot::format_of(v).empty() ? "the plot file must end in .svg or .png: '" + v + "'"
                                          : std::string();
      });
}

// Combinations that would drop something without a word (exit status 2).
void check_analysis_options(const Options& o) {
  if (!(o.min_buried >= 0))
    throw CLI::ValidationError("--min-buried", "must be a number of at least 0");
  if (!o.interfaces.empty() && (o.format == "rsa" || o.format == "asa"))
    throw CLI::ValidationError("--interface",
                               "goes with --format text, csv or json, not " + o.format);
  if (o.format == "rsa" && o.per_atom)
    throw CLI::ValidationError("--per-atom",
                               "--format rsa is per residue; --format asa has the atoms");
  if (o.format == "asa" && !o.relative.empty())
    throw CLI::ValidationError("--relative", "--format asa has no relative areas");
}

// One file as it always was, or a batch of them into one stream.
void run_all(const Options& o) {
  const StreamPart part = o.format == "csv"    ? csv_with_file_column()
                          : o.format == "json" ? json_lines()
                                               : text_headings();
  run_files(
      o.batch, "FILE",
      [&o](const std::string& path, FileWork& w) {
        Options one = o;
        one.file = path;
        run(one, w);
      },
      part);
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
      "element column decides, else the atom name; ligand and ion elements of the column\n"
      "have their own: F 1.47, CL 1.75, BR 1.85, I 1.98, SE 1.90, NA 2.27, MG 1.73, K 2.75,\n"
      "CA 2.31, NI 1.63, CU 1.40, ZN 1.39), the occupancy or B-factor column, or the\n"
      "ProtOr, NACCESS or OONS sets (atoms they lack fall back to the element radius).\n"
      "CSV: chain,resnum,icode,resname,area[,relative], or with --per-atom\n"
      "chain,resnum,icode,resname,atom,serial,area; blank codes are empty fields.\n"
      "Text: an aligned table, a total line after each chain and an overall total.\n"
      "Several FILEs or --list: one stream in input order, whatever --jobs: CSV with a\n"
      "first column file, JSON Lines (one object per file), text with a heading\n"
      "\"==> FILE <==\" per file. A file that fails is named on standard error and\n"
      "left out; a summary line follows, and exit 1 when any file failed.\n"
      "--relative without a table name (Wilke) must not be followed by FILE; write\n"
      "--relative=Wilke there.\n"
      "JSON: {\"file\", \"depth\", \"radii\", \"separate_chains\", [\"relative_table\"],\n"
      "\"chains\": [{\"chain\", \"area\", \"residues\": [{\"resnum\", \"icode\", \"resname\",\n"
      "\"area\", [\"relative\" (null when the table lacks the type)], [\"atoms\": [{\"atom\",\n"
      "\"serial\", \"area\"}]]}]}], \"total\"}.");
  sub->add_option("FILE", o->batch.files, "PDB or mmCIF files");
  add_record_flags(*sub, o->records);
  sub->add_flag("--hydrogens", o->hydrogens,
                "Keep hydrogen and deuterium atoms (left out by default)");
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
  CLI::Option* per_atom =
      sub->add_flag("--per-atom", o->per_atom, "One row per atom instead of per residue");
  relative->excludes(per_atom);
  sub->add_option("--format", o->format, "Output format")
      ->check(CLI::IsMember({"text", "csv", "json", "rsa", "asa"}))
      ->capture_default_str();
  sub->add_option("--threads", o->threads, "Threads sharing the work (results do not change)")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  add_analysis_options(*sub, *o);
  add_batch_options(*sub, o->batch);
  sub->callback([o, relative] {
    Options opts = *o;
    if (relative->count() > 0 && opts.relative.empty()) opts.relative = "Wilke";
    check_analysis_options(opts);
    // One plot file cannot hold the plots of several structures.
    if (!opts.plot.empty() && is_batch(opts.batch))
      throw CLI::ValidationError("--plot", "draws one structure; name one FILE");
    run_all(opts);
  });
}

}  // namespace protkit::cli::sasa
