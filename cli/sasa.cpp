// protkit sasa: the solvent-accessible surface of every residue (or atom) of
// a protein, with totals per chain and overall.
// --probe other than 1.4 A with relative areas (--relative, or the REL
// columns of --format rsa) computes them all the same and says on standard
// error that the tables of largest areas hold for a 1.4 A probe.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <protkit/sasa_job.h>
#include <protkit/leerichards.h>
#include <protkit/selection.h>
#include <protkit/spherearea.h>
#include <protkit/structfile.h>
#include <protkit/surfacetables.h>

#include "batch.h"
#include "batch_formats.h"
#include "command.h"
#include "file_work.h"
#include "files.h"
#include "memory_stream.h"
#include "ordered_output.h"
#include "worker_pool.h"
#include "plot.h"
#include "sasa_interface.h"
#include "sasa_models.h"
#include "sasa_plot.h"
#include "sasa_report.h"
#include "sasa_select.h"
#include "structure_flags.h"
#include "structure_input.h"
#include "sasa_rsa.h"

namespace protkit::cli::sasa {
namespace {

// Structures this large take long enough to deserve a progress bar.
constexpr int kProgressAtoms = 50000;

struct Options {
  std::string file;  // the file at work
  BatchOptions batch;
  int depth = 3;
  double probe = SasaJobRequestDefaults.probe;  // A, added to every radius
  std::vector<std::string> chains;
  bool separate_chains = false;
  std::string radii = "element";
  std::string radii_file;  // a radius table of the user's instead of `radii`
  std::string relative;
  bool per_atom = false;
  std::string format = "text";
  int threads = 1;
  std::vector<std::string> interfaces;  // as given: "A:B", "A,C:B"
  double min_buried = 1.0;
  std::string plot;
  RecordFlags records;
  bool hydrogens = false;  // hydrogen and deuterium atoms take part
  std::string algorithm = "sphere";
  int slices = LEE_RICHARDS_DEFAULT_SLICES;
  std::vector<std::string> selections;  // as given: "NAME, EXPRESSION"
  std::string unknown = "guess";         // atoms the radius set or file lacks
  std::string models;       // --models as given ("all", "1,3-5"); empty: the first model
  bool join_models = false;  // every model as one structure
  std::string output_depth;  // --output-depth as given; empty: residue (atom with --per-atom)
};

struct PdbDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

struct ResultDeleter {
  void operator()(SasaJobResult* r) const { SasaJobResultFree(r); }
};

void draw_progress(int done, int total, void*) {
  const int width = 40;
  const int filled =
      total > 0 ? static_cast<int>(static_cast<long long>(width) * done / total) : width;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(width - filled, ' ').c_str(), total > 0 ? 100 * done / total : 100);
  if (done >= total) std::fputs("\n", stderr);
  std::fflush(stderr);
}

// The chain names of the result, as the note on what is left out takes them.
std::vector<std::string> names_of(char* const* names, int n) {
  return std::vector<std::string>(names, names + n);
}

// The request for one model (0: the first, as always) of `entry`.
struct Request {
  std::vector<const char*> chains, interfaces, selections;
  SasaJobRequest q = SasaJobRequestDefaults;
};

void fill_request(const Options& o, FileWork& w, const std::vector<pdb_unread>& unread,
                  int model, Request& r) {
  for (const auto& c : o.chains) r.chains.push_back(c.c_str());
  for (const auto& f : o.interfaces) r.interfaces.push_back(f.c_str());
  for (const auto& s : o.selections) r.selections.push_back(s.c_str());
  SasaJobRequest& q = r.q;
  q.model = model;
  q.join_models = o.join_models ? 1 : 0;
  q.chains = r.chains.data();
  q.nchains = static_cast<int>(r.chains.size());
  q.radii = o.radii.c_str();
  q.radii_file = o.radii_file.empty() ? nullptr : o.radii_file.c_str();
  q.depth = o.depth;
  q.probe = o.probe;
  q.per_atom = o.per_atom || o.format == "asa" || o.format == "pdb" ? 1 : 0;
  q.classes = o.format == "rsa" ? 1 : 0;  // the columns of the .rsa layout
  q.relative = o.relative.c_str();
  q.separate_chains = o.separate_chains ? 1 : 0;
  q.interfaces = r.interfaces.data();
  q.ninterfaces = static_cast<int>(r.interfaces.size());
  q.hydrogens = o.hydrogens ? 1 : 0;
  q.threads = o.threads;
  // A bar only where the work is long (see kProgressAtoms).
  if (w.progress && isatty(STDERR_FILENO)) {
    q.progress = draw_progress;
    q.progress_atoms = kProgressAtoms;
  }
  q.messages = w.messages;
  q.label = o.file.c_str();
  q.unread = unread.data();
  q.nunread = static_cast<int>(unread.size());
  q.algorithm = o.algorithm == "lee-richards" ? SASA_ALGORITHM_LEE_RICHARDS : SASA_ALGORITHM_SPHERE;
  q.slices = o.slices;
  q.selections = r.selections.data();
  q.nselections = static_cast<int>(r.selections.size());
  q.unknown = o.unknown == "skip"   ? SASA_UNKNOWN_SKIP
              : o.unknown == "halt" ? SASA_UNKNOWN_HALT
                                    : SASA_UNKNOWN_GUESS;
}

// "leaving out chain 'B' of model 3": the note of a run over chosen models
// (or the joined ones), which says nothing of models left out.
void note_chains_left_out(FileWork& w, const SasaJobResult& result, const std::string& which) {
  if (result.nleft_out == 0) return;
  std::string note = result.nleft_out == 1 ? "leaving out chain " : "leaving out chains ";
  for (int k = 0; k < result.nleft_out; ++k)
    note += std::string(k == 0 ? "'" : ", '") + result.left_out[k] + "'";
  note += which;
  if (!w.file.empty()) note += " (" + w.file + ")";
  std::fprintf(w.messages, "protkit: %s\n", note.c_str());
}

// Computes one model of `entry` (0: the first) and writes its report to
// `out`; false after a failure (said on w.messages). The `last` run
// releases `entry` before the output (the rows need it no more) and makes
// the output the helpers' last work.
bool run_model(const Options& o, FileWork& w, std::unique_ptr<pdb_entry, PdbDeleter>& entry,
               const std::vector<pdb_unread>& unread,
               const std::vector<SecondaryRange>& secondary, int model, bool last,
               WorkerPool& pool, std::FILE* out) {
  Request request;
  fill_request(o, w, unread, model, request);
  request.q.team = &pool.team();  // the command's threads, started once
  std::unique_ptr<SasaJobResult, ResultDeleter> result(SasaJobRun(entry.get(), &request.q));
  if (!result) {
    w.fail("the surface computation ran out of memory" + w.named());
    return false;
  }
  if (result->selected) {
    if (model > 0)
      note_chains_left_out(w, *result, " of model " + std::to_string(model));
    else if (o.join_models)
      note_chains_left_out(w, *result, "");
    else
      note_left_out(w.messages, *entry, names_of(result->left_out, result->nleft_out), w.file);
  }
  switch (result->status) {
    case SASA_JOB_OK:
      break;
    case SASA_JOB_NO_ATOMS:
      w.fail("no atoms in " + (model > 0 ? "model " + std::to_string(model) + " of " : "") +
             o.file);
      return false;
    case SASA_JOB_OUT_OF_MEMORY:
    case SASA_JOB_INTERFACE_FAILED:
      w.fail(result->message + w.named());
      return false;
    default:
      w.fail(result->message);
      return false;
  }
  const AtomRecords records = o.format == "pdb" ? atom_records(*entry, result->model, o.join_models)
                                                : AtomRecords{};
  if (last) entry.reset();

  Report report{o.file,     o.depth,           o.radii_file.empty() ? o.radii : o.radii_file,
                o.relative, o.per_atom,        o.separate_chains,
                result.get()};
  report.pool = &pool;
  report.model = model;
  report.joined = o.join_models;
  report.records = &records;
  report.level = o.output_depth == "structure" ? ReportLevel::structure
                 : o.output_depth == "chain"   ? ReportLevel::chain
                                               : ReportLevel::residue;
  const std::vector<SasaJobInterface> found(result->interfaces,
                                            result->interfaces + result->ninterfaces);
  if (!o.plot.empty()) {
    std::string problem;
    if (const int error = write_sasa_plot(o.plot, report, secondary, found, o.min_buried, problem);
        error != 0) {
      if (error < 0)
        w.fail(problem);
      else
        w.fail_file("write", o.plot, error);
      return false;
    }
  }

  if (last) pool.retire();
  if (o.format == "csv" && !found.empty()) {
    write_interfaces_csv(found, out);
    write_selections_csv(*result, out);
  } else if (o.format == "text" && !found.empty()) {
    write_interfaces_text(found, o.min_buried, out);
    write_selections_text(*result, out);
  } else if (o.format == "csv") {
    write_csv(report, out);
    write_selections_csv(*result, out);
  } else if (o.format == "json") {
    if (!found.empty()) report.json_tail = interfaces_json(found, o.min_buried);
    report.json_tail += selections_json(*result);
    write_json(report, out);
  } else if (o.format == "rsa") {
    write_rsa(report, out);
  } else if (o.format == "asa") {
    write_asa(report, out);
  } else if (o.format == "pdb") {
    write_pdb_model(report, out);
  } else {
    write_text(report, out);
    write_selections_text(*result, out);
  }
  return true;
}

// The work on the file o.file: its messages and output go to `w`.
void run(const Options& o, FileWork& w) {
  // Started now, in the background, the threads serve every step: the
  // reading, the computation and the output.
  if (o.threads > 1) prepare_heap_for_workers();
  WorkerPool pool(o.threads);
  std::vector<pdb_unread> unread;
  // Hydrogens are left out unless asked for, as FreeSASA and NACCESS do.
  structure_options read = read_options(0, 0, o.records);
  read.hydrogens = o.hydrogens ? 1 : 0;
  read.threads = o.threads;  // a large file is read by as many threads as it is computed
  read.team = &pool.team();
  std::unique_ptr<pdb_entry, PdbDeleter> entry(read_structure(o.file, read, unread, w));
  if (!entry) return;
  const std::vector<SecondaryRange> secondary =
      o.plot.empty() ? std::vector<SecondaryRange>{} : read_secondary(*entry);

  if (o.models.empty()) {
    // One model, as it always was.
    if (o.format != "pdb") {
      run_model(o, w, entry, unread, secondary, 0, true, pool, w.out);
      return;
    }
    MemoryStream buffer;
    if (buffer.stream() == nullptr) return w.fail("out of memory" + w.named());
    const int first = entry->nchains > 0 && entry->chains != nullptr ? entry->chains[0].model : 1;
    if (!run_model(o, w, entry, unread, secondary, 0, true, pool, buffer.stream())) return;
    // (Joined models are one model, under the first one's number.)
    std::string records;
    if (!buffer.take(records)) return w.fail("out of memory" + w.named());
    write_pdb_file({{first, records}}, w.out);
    return;
  }

  // Each model alone, under its number; the output is written once all
  // have been computed, so a failing model leaves nothing half written.
  std::string problem;
  const std::vector<int> numbers = chosen_models(*entry, o.models, o.file, problem);
  if (!problem.empty()) return w.fail(problem);
  std::vector<std::pair<int, std::string>> outputs;
  for (int number : numbers) {
    MemoryStream buffer;
    if (buffer.stream() == nullptr) return w.fail("out of memory" + w.named());
    const bool last = number == numbers.back();
    if (!run_model(o, w, entry, unread, secondary, number, last, pool, buffer.stream())) return;
    std::string text;
    if (!buffer.take(text)) return w.fail("out of memory" + w.named());
    outputs.emplace_back(number, std::move(text));
  }
  write_models(o.format, outputs, w.out);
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
             "The interface tables of text and CSV are per residue and absolute: --per-atom\n"
             "goes with --format json there, --relative with json or --plot, and\n"
             "--separate-chains not at all (each is refused, exit 2).\n"
             "rsa: the NACCESS layout; REL is the per cent of the residue type's largest area\n"
             "in the --relative table (Wilke when none is given) for every column; main chain\n"
             "is N, CA, C, O and OXT; polar atoms as the radius set classes them, else N, O.\n"
             "asa: one ATOM line per atom with its area (columns 55-62) and radius (63-68).\n"
             "--plot: relative areas with --relative, else areas; helices and strands from the\n"
             "file's HELIX and SHEET records; interface residues marked.");
  sub.add_option("--interface", o.interfaces,
                 "Report the area that two groups of chains bury in each other, as A:B or A,C:B "
                 "(repeatable)")
      // One value per use, so that FILE may follow it.
      ->allow_extra_args(false)
      ->check([](const std::string& v) { return interface_problem(v); });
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
  // The interface tables of text and CSV are per residue, absolute areas;
  // JSON carries the whole report beside them, and a plot the relative areas.
  const bool tables = o.format == "text" || o.format == "csv";
  if (!o.interfaces.empty() && o.per_atom && tables)
    throw CLI::ValidationError(
        "--per-atom", "--interface writes per-residue tables in --format " + o.format +
                          "; --format json has the atoms beside the interfaces");
  if (!o.interfaces.empty() && !o.relative.empty() && tables && o.plot.empty())
    throw CLI::ValidationError(
        "--relative", "--interface writes absolute areas in --format " + o.format +
                          "; --format json or --plot has the relative areas beside them");
  if (!o.interfaces.empty() && o.separate_chains)
    throw CLI::ValidationError("--separate-chains",
                               "--interface computes each group alone and both together itself");
  if (o.format == "rsa" && o.per_atom)
    throw CLI::ValidationError("--per-atom",
                               "--format rsa is per residue; --format asa has the atoms");
  if (o.format == "asa" && !o.relative.empty())
    throw CLI::ValidationError("--relative", "--format asa has no relative areas");
  if (!o.output_depth.empty()) {
    const bool rows = o.output_depth == "residue" || o.output_depth == "atom";
    // The fixed layouts have their depth: rsa per residue, asa and pdb per atom.
    const bool fits = o.format == "text" || o.format == "csv" || o.format == "json" ||
                      (o.format == "rsa" && o.output_depth == "residue") ||
                      ((o.format == "asa" || o.format == "pdb") && o.output_depth == "atom");
    if (!fits)
      throw CLI::ValidationError("--output-depth", "--format " + o.format + " has no depth " +
                                                       o.output_depth);
    if (o.per_atom && o.output_depth != "atom")
      throw CLI::ValidationError("--per-atom",
                                 "is --output-depth atom, not --output-depth " + o.output_depth);
    if (o.output_depth != "residue" && !o.relative.empty())
      throw CLI::ValidationError(
          "--relative", "relative areas are per residue, not per " + o.output_depth);
    if (!rows && !o.interfaces.empty() && o.format != "json")
      throw CLI::ValidationError("--output-depth", "--interface writes per-residue tables in "
                                                   "--format " +
                                                       o.format);
  }
  if (!o.models.empty() && o.format == "rsa")
    throw CLI::ValidationError("--models",
                               "--format rsa holds one model; --format text, csv, json, asa or "
                               "pdb has each model under its number");
  if (!o.models.empty() && !o.plot.empty())
    throw CLI::ValidationError("--plot", "draws one model; --models computes several");
  if (o.format == "pdb" && !o.interfaces.empty())
    throw CLI::ValidationError("--interface", "goes with --format text, csv or json, not pdb");
  if (o.format == "pdb" && !o.relative.empty())
    throw CLI::ValidationError("--relative", "--format pdb has no relative areas");
}

// --format pdb of a batch: each file's PDB text (with its own models)
// after a line "REMARK   1 FILE: PATH" that names the file, without its
// END record, which would end the stream for a reader.
StreamPart pdb_with_file_remarks() {
  return [](std::size_t, const std::string& path, std::string& text) {
    if (text.empty()) return;
    const std::string end = "END\n";
    if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0)
      text.resize(text.size() - end.size());
    text = "REMARK   1 FILE: " + path + "\n" + text;
  };
}

// One file as it always was, or a batch of them into one stream.
void run_all(const Options& o) {
  const StreamPart part = o.format == "csv"    ? csv_with_file_column()
                          : o.format == "json" ? json_lines()
                          : o.format == "pdb"  ? pdb_with_file_remarks()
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
      "1.4 A (--probe), sampled on 20 x 4^depth points. Areas in square angstrom.");
  sub->footer(
      "By default all chains of the first model are computed together, as in the complex;\n"
      "further models and chains left out are named on standard error.\n"
      "--models all (or numbers and ranges as the file's MODEL records give them, 1,3-5):\n"
      "each model alone, under its number: text a heading \"MODEL N\" per model, CSV a\n"
      "first column model, JSON an array of the reports, each with \"model\", asa and pdb\n"
      "a MODEL ... ENDMDL block per model (rsa holds one model); a model the file lacks\n"
      "fails the file (exit 1). --join-models: every model as one structure, as FreeSASA's\n"
      "--join-models (chains keep their names; JSON \"join_models\": true).\n"
      "pdb: the ATOM and HETATM records, with the radius as occupancy and the area as\n"
      "B-factor (FreeSASA's --format=pdb), a TER after each chain, one MODEL block.\n"
      "--output-depth structure: only the total; chain: the chains' totals (CSV chain,area;\n"
      "JSON chains without residues); residue: the default; atom: as --per-atom.\n"
      "Atoms whose\n"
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
      "--radii-file: a table of the user's, as FreeSASA's classifier files: \"types:\" then\n"
      "lines TYPE RADIUS [polar|apolar], \"atoms:\" then lines RESIDUE ATOM TYPE (ANY for\n"
      "every residue); atoms it lacks fall back to the element radius; a line it cannot\n"
      "read is refused (exit 2), naming the line. The reports name the file as their radii.\n"
      "CSV: chain,resnum,icode,resname,area[,relative], or with --per-atom\n"
      "chain,resnum,icode,resname,atom,serial,area; blank codes are empty fields.\n"
      "Text: an aligned table, a total line after each chain and an overall total.\n"
      "Several FILEs or --list: one stream in input order, whatever --jobs: CSV with a\n"
      "first column file, JSON Lines (one object per file), text with a heading\n"
      "\"==> FILE <==\" per file. A file that fails is named on standard error and\n"
      "left out; a summary line follows, and exit 1 when any file failed.\n"
      "--relative without a table name (Wilke) must not be followed by FILE; write\n"
      "--relative=Wilke there.\n"
      "JSON: {\"file\", \"depth\", \"radii\", \"separate_chains\", [\"model\"], [\"join_models\"],\n"
      "[\"relative_table\"],\n"
      "\"chains\": [{\"chain\", \"area\", \"residues\": [{\"resnum\", \"icode\", \"resname\",\n"
      "\"area\", [\"relative\" (null when the table lacks the type)], [\"atoms\": [{\"atom\",\n"
      "\"serial\", \"area\"}]]}]}], \"total\"}.");
  sub->add_option("FILE", o->batch.files, "PDB or mmCIF files");
  add_record_flags(*sub, o->records);
  sub->add_flag("--hydrogens", o->hydrogens,
                "Keep hydrogen and deuterium atoms (left out by default)");
  CLI::Option* depth = sub->add_option("--depth", o->depth, "Tessellation depth: 20 x 4^depth points per atom")
      ->check(CLI::Range(0, CAS_MAX_DEPTH))
      ->capture_default_str();
  sub->add_option("--chain", o->chains,
                  "Keep only the chain of this name (repeatable; \"AA\" of an mmCIF file); a blank "
                  "chain is ' '")
      // One value per use, so that FILE may follow it.
      ->allow_extra_args(false)
      ->check([](const std::string& v) {
        return SasaJobChainNameFits(v.c_str())
                   ? std::string()
                   : "a chain name is a word without blanks, commas or colons (' ' for a "
                     "blank chain): '" +
                         v + "'";
      });
  sub->add_flag("--separate-chains", o->separate_chains, "Compute each chain alone");
  // Checked as text, so that "nan" and "inf" are refused with the same words.
  sub->add_option("--probe", o->probe,
                  "Probe radius added to every atom's radius (A); 0 gives the van der Waals "
                  "surface")
      ->check([](const std::string& v) {
        char* end = nullptr;
        const double r = std::strtod(v.c_str(), &end);
        return !v.empty() && *end == '\0' && std::isfinite(r) && r >= 0
                   ? std::string()
                   : "the probe radius is a number of at least 0: '" + v + "'";
      })
      ->capture_default_str();
  CLI::Option* radii =
      sub->add_option("--radii", o->radii, "Atom radii")
          ->check(CLI::IsMember({"element", "occupancy", "bfactor", "protor", "naccess", "oons"}))
          ->capture_default_str();
  sub->add_option("--radii-file", o->radii_file,
                  "Atom radii and polar classes from this file, in the layout of the built-in sets "
                  "(FreeSASA's classifier files)")
      ->excludes(radii);
  CLI::Option* relative =
      sub->add_option("--relative", o->relative,
                      "Add each residue's area relative to the largest area of its type in the "
                      "table Ahmad, Miller, Sander or Wilke (default Wilke)")
          ->expected(0, 1)
          ->check(CLI::IsMember({"Ahmad", "Miller", "Sander", "Wilke"}, CLI::ignore_case));
  CLI::Option* per_atom =
      sub->add_flag("--per-atom", o->per_atom, "One row per atom instead of per residue");
  relative->excludes(per_atom);
  // FreeSASA's --depth; here --depth is the sphere's tessellation depth.
  sub->add_option("--output-depth", o->output_depth,
                  "How deep the report goes: the total only (structure), the chains' totals "
                  "(chain), each residue (residue, the default) or each atom (atom, as "
                  "--per-atom): FreeSASA's --depth, named apart from --depth (the tessellation)")
      ->check(CLI::IsMember({"structure", "chain", "residue", "atom"}));
  sub->add_option("--format", o->format, "Output format (pdb: the areas in PDB records)")
      ->check(CLI::IsMember({"text", "csv", "json", "rsa", "asa", "pdb"}))
      ->capture_default_str();
  sub->add_option("--algorithm", o->algorithm,
                  "The tessellated sphere (--depth), or Lee & Richards' slices (--slices) as "
                  "FreeSASA computes them")
      ->check(CLI::IsMember({"sphere", "lee-richards"}))
      ->capture_default_str();
  CLI::Option* slices = sub->add_option("--slices", o->slices, "Lee-Richards slices per atom")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  sub->add_option("--select", o->selections,
                  "The area of a named selection, \"NAME, EXPRESSION\" in FreeSASA's syntax "
                  "(resn, resi, chain, name, symbol, and/or/not, +-lists; repeatable)")
      ->allow_extra_args(false)
      ->check([](const std::string& v) {
        char* why = nullptr;
        Selection* s = SelectionParse(v.c_str(), &why);
        SelectionDelete(s);
        std::string problem = s != nullptr ? "" : "'" + v + "': " + (why != nullptr ? why : "");
        std::free(why);
        return problem;
      });
  sub->add_option("--unknown", o->unknown,
                  "Atoms the radius set or file does not classify: guess their radius by element, "
                  "skip them (leave them out), or halt")
      ->check(CLI::IsMember({"guess", "skip", "halt"}))
      ->capture_default_str();
  CLI::Option* models =
      sub->add_option("--models", o->models,
                      "Compute each of these models alone, reported under its number: 'all', or "
                      "numbers and ranges as in the file's MODEL records ('1,3-5')")
          // No file name: the shell completes nothing for it.
          ->type_name("MODELS")
          ->check([](const std::string& v) { return models_problem(v); });
  sub->add_flag("--join-models", o->join_models,
                "Compute all models together as one structure, as FreeSASA's --join-models "
                "(chains keep their names)")
      ->excludes(models);
  sub->add_option("--threads", o->threads, "Threads sharing the work (results do not change)")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  add_analysis_options(*sub, *o);
  add_batch_options(*sub, o->batch);
  sub->callback([o, relative, depth, slices] {
    Options opts = *o;
    // Each method has its own fineness: the other's, given, would be
    // ignored without a word.
    if (depth->count() > 0 && opts.algorithm == "lee-richards")
      throw CLI::ValidationError("--depth", "is the sphere's tessellation depth; --algorithm "
                                            "lee-richards takes --slices");
    if (slices->count() > 0 && opts.algorithm != "lee-richards")
      throw CLI::ValidationError("--slices", "go with --algorithm lee-richards; the sphere "
                                             "method takes --depth");
    // A radius file that cannot be read or is no table is a wrong option,
    // said once for the whole run (the file and line).
    if (!opts.radii_file.empty()) {
      char* why = nullptr;
      SurfaceRadiusTable* table = SurfaceRadiusTableRead(opts.radii_file.c_str(), &why);
      const std::string problem =
          table != nullptr ? "" : why != nullptr ? why : "cannot read " + opts.radii_file;
      SurfaceRadiusTableFree(table);
      std::free(why);
      if (!problem.empty()) throw CLI::ValidationError("--radii-file", problem);
    }
    if (relative->count() > 0 && opts.relative.empty()) opts.relative = "Wilke";
    if (opts.output_depth == "atom" && opts.format != "asa" && opts.format != "pdb")
      opts.per_atom = true;
    check_analysis_options(opts);
    // The tables of largest areas (--relative, the REL columns of rsa) were
    // made with a 1.4 A probe: other probes still get them, with a word.
    if ((!opts.relative.empty() || opts.format == "rsa") &&
        opts.probe != SasaJobRequestDefaults.probe)
      std::fputs("protkit: relative areas are relative to tables made with a 1.4 A probe\n",
                 stderr);
    // One plot file cannot hold the plots of several structures.
    if (!opts.plot.empty() && is_batch(opts.batch))
      throw CLI::ValidationError("--plot", "draws one structure; name one FILE");
    run_all(opts);
  });
}

}  // namespace protkit::cli::sasa
