// protkit sasa: the solvent-accessible surface of every residue (or atom) of
// a protein, with totals per chain and overall.
// --probe other than 1.4 A with relative areas (--relative, or the REL
// columns of --format rsa) computes them all the same and says on standard
// error that the tables of largest areas hold for a 1.4 A probe.
#include <unistd.h>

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

// The work on the file o.file: its messages and output go to `w`.
void run(const Options& o, FileWork& w) {
  // Started now, the threads for the output are ready when the rows are.
  WorkerPool pool(o.threads);
  std::vector<pdb_unread> unread;
  // Hydrogens are left out unless asked for, as FreeSASA and NACCESS do.
  structure_options read = read_options(0, 0, o.records);
  read.hydrogens = o.hydrogens ? 1 : 0;
  read.threads = o.threads;  // a large file is read by as many threads as it is computed
  std::unique_ptr<pdb_entry, PdbDeleter> entry(read_structure(o.file, read, unread, w));
  if (!entry) return;
  const std::vector<SecondaryRange> secondary =
      o.plot.empty() ? std::vector<SecondaryRange>{} : read_secondary(*entry);

  std::vector<const char*> chains, interfaces, selections;
  for (const auto& c : o.chains) chains.push_back(c.c_str());
  for (const auto& f : o.interfaces) interfaces.push_back(f.c_str());
  for (const auto& s : o.selections) selections.push_back(s.c_str());
  SasaJobRequest q = SasaJobRequestDefaults;
  q.chains = chains.data();
  q.nchains = static_cast<int>(chains.size());
  q.radii = o.radii.c_str();
  q.radii_file = o.radii_file.empty() ? nullptr : o.radii_file.c_str();
  q.depth = o.depth;
  q.probe = o.probe;
  q.per_atom = o.per_atom || o.format == "asa" ? 1 : 0;
  q.classes = o.format == "rsa" ? 1 : 0;  // the columns of the .rsa layout
  q.relative = o.relative.c_str();
  q.separate_chains = o.separate_chains ? 1 : 0;
  q.interfaces = interfaces.data();
  q.ninterfaces = static_cast<int>(interfaces.size());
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
  q.selections = selections.data();
  q.nselections = static_cast<int>(selections.size());
  q.unknown = o.unknown == "skip"   ? SASA_UNKNOWN_SKIP
              : o.unknown == "halt" ? SASA_UNKNOWN_HALT
                                    : SASA_UNKNOWN_GUESS;
  std::unique_ptr<SasaJobResult, ResultDeleter> result(SasaJobRun(entry.get(), &q));
  if (!result) return w.fail("the surface computation ran out of memory" + w.named());
  if (result->selected)
    note_left_out(w.messages, *entry, names_of(result->left_out, result->nleft_out), w.file);
  entry.reset();
  switch (result->status) {
    case SASA_JOB_OK:
      break;
    case SASA_JOB_NO_ATOMS:
      return w.fail("no atoms in " + o.file);
    case SASA_JOB_OUT_OF_MEMORY:
    case SASA_JOB_INTERFACE_FAILED:
      return w.fail(result->message + w.named());
    default:
      return w.fail(result->message);
  }

  Report report{o.file,     o.depth,           o.radii_file.empty() ? o.radii : o.radii_file,
                o.relative, o.per_atom,        o.separate_chains,
                result.get()};
  report.pool = &pool;
  const std::vector<SasaJobInterface> found(result->interfaces,
                                            result->interfaces + result->ninterfaces);
  if (!o.plot.empty()) {
    std::string problem;
    if (const int error = write_sasa_plot(o.plot, report, secondary, found, o.min_buried, problem);
        error != 0)
      return error < 0 ? w.fail(problem) : w.fail_file("write", o.plot, error);
  }

  // The output is the helpers' last work.
  pool.retire();
  if (o.format == "csv" && !found.empty()) {
    write_interfaces_csv(found, w.out);
    write_selections_csv(*result, w.out);
  } else if (o.format == "text" && !found.empty()) {
    write_interfaces_text(found, o.min_buried, w.out);
    write_selections_text(*result, w.out);
  } else if (o.format == "csv") {
    write_csv(report, w.out);
    write_selections_csv(*result, w.out);
  } else if (o.format == "json") {
    if (!found.empty()) report.json_tail = interfaces_json(found, o.min_buried);
    report.json_tail += selections_json(*result);
    write_json(report, w.out);
  } else if (o.format == "rsa") {
    write_rsa(report, w.out);
  } else if (o.format == "asa") {
    write_asa(report, w.out);
  } else {
    write_text(report, w.out);
    write_selections_text(*result, w.out);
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
      "1.4 A (--probe), sampled on 20 x 4^depth points. Areas in square angstrom.");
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
      "--radii-file: a table of the user's, as FreeSASA's classifier files: \"types:\" then\n"
      "lines TYPE RADIUS [polar|apolar], \"atoms:\" then lines RESIDUE ATOM TYPE (ANY for\n"
      "every residue); atoms it lacks fall back to the element radius; a line it cannot\n"
      "read is refused (exit 1). The reports name the file as their radii.\n"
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
  sub->add_option("--format", o->format, "Output format")
      ->check(CLI::IsMember({"text", "csv", "json", "rsa", "asa"}))
      ->capture_default_str();
  sub->add_option("--algorithm", o->algorithm,
                  "The tessellated sphere (--depth), or Lee & Richards' slices (--slices) as "
                  "FreeSASA computes them")
      ->check(CLI::IsMember({"sphere", "lee-richards"}))
      ->capture_default_str();
  sub->add_option("--slices", o->slices, "Lee-Richards slices per atom")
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
  sub->add_option("--threads", o->threads, "Threads sharing the work (results do not change)")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  add_analysis_options(*sub, *o);
  add_batch_options(*sub, o->batch);
  sub->callback([o, relative] {
    Options opts = *o;
    if (relative->count() > 0 && opts.relative.empty()) opts.relative = "Wilke";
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
