// protkit info: what the structure reader makes of a PDB file.
//
// Output, one item per line: the header texts (runs of blanks folded to one,
// trailing blanks dropped), the resolution ("not applicable" for -1), then
// one line per chain and the disulphides and hydrogen-bond pairs that lie
// between chains.  A blank chain identifier shows as ' '; a chain name longer
// than its identifier (mmCIF), or the segment that names a blank PDB chain,
// follows the chain line's sequence as name "AA" (name "PROA").  With --hetatm (and --water) HETATM records are read too, and
// each chain line ends with its count of hetero atoms.  A file without
// atom records (an empty or binary file, say) has no report: exit status 1.
#include <protkit/structfile.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "batch_formats.h"
#include "command.h"
#include "file_work.h"
#include "files.h"
#include "structure_flags.h"
#include "structure_input.h"

namespace {

struct EntryRelease {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

// Fixed-column text with its padding taken out, for reading on a terminal.
std::string folded(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// A character field that the file did not supply is zero; show it as a
// blank so that no NUL byte reaches the terminal.
char shown(char c) { return c == '\0' ? ' ' : c; }

void print_entry(const pdb_entry& e, std::FILE* out, bool hetatm) {
  std::fprintf(out, "id: %s\n", folded(e.id_code).c_str());
  std::fprintf(out, "classification: %s\n", folded(e.classification).c_str());
  std::fprintf(out, "deposited: %s\n", folded(e.dep_date).c_str());
  std::fprintf(out, "compound: %s\n", folded(e.compound).c_str());
  std::fprintf(out, "source: %s\n", folded(e.source).c_str());
  std::fprintf(out, "experiment: %s\n", folded(e.experiment).c_str());
  if (e.resolution < 0) {
    std::fprintf(out, "resolution: not applicable\n");
  } else {
    std::fprintf(out, "resolution: %.2f\n", static_cast<double>(e.resolution));
  }
  std::fprintf(out, "chains: %d\n", e.nchains);
  for (int i = 0; i < e.nchains; ++i) {
    const pdb_chain& c = e.chains[i];
    std::fprintf(
        out, "chain '%c' type %c atoms %d residues %d secstr %d ssbonds %d hbonds %d sequence %s",
        c.chain_id, c.type, c.natoms, c.nres, c.nsecstr, c.nssbonds, c.nhbonds, c.sequence);
    // The full name where the identifier does not say it all: an mmCIF
    // name ("AA"), or the segment that names a blank PDB chain.
    if (c.name != nullptr && c.name[0] != '\0' &&
        (std::strlen(c.name) > 1 || c.name[0] != c.chain_id))
      std::fprintf(out, " name \"%s\"", c.name);
    if (hetatm) {
      int hetero = 0;
      for (int k = 0; k < c.natoms; ++k) hetero += c.atoms[k].hetatm != 0 ? 1 : 0;
      std::fprintf(out, " hetatm %d", hetero);
    }
    std::fputc('\n', out);
  }
  std::fprintf(out, "ssbonds between chains: %d\n", e.nssbonds);
  for (int i = 0; i < e.nssbonds; ++i) {
    const pdb_ssbond& b = e.ssbonds[i];
    std::fprintf(out, "ssbond %d '%c' %d%c '%c' %d%c\n", b.serial, shown(b.chain1), b.res_num1,
                 shown(b.ins1), shown(b.chain2), b.res_num2, shown(b.ins2));
  }
  std::fprintf(out, "hbonds between chains: %d\n", e.nhbonds);
  for (int i = 0; i < e.nhbonds; ++i)
    std::fprintf(out, "hbond %d %d\n", e.hbonds[i].atom1, e.hbonds[i].atom2);
}

// The report on one file, into `w`.
void report(const std::string& path, const protkit::cli::RecordFlags& records,
            protkit::cli::FileWork& w) {
  std::vector<pdb_unread> unread;
  std::unique_ptr<pdb_entry, EntryRelease> entry(
      protkit::cli::read_structure(path, protkit::cli::read_options(0, 0, records), unread, w));
  if (!entry) return;
  if (protkit::cli::atom_total(*entry) == 0) return w.fail(path + ": no atom records");
  print_entry(*entry, w.out, records.hetatm);
}

}  // namespace

void protkit::cli::setup_info(CLI::App& root) {
  auto* sub = root.add_subcommand("info", "Show what the structure reader reads from a PDB file");
  sub->footer(
      "Several FILEs or --list: the reports one after the other in input order, each under\n"
      "a heading \"==> FILE <==\"; a file that fails is named on standard error, and a\n"
      "summary line follows (exit 1 when any file failed).");
  auto batch = std::make_shared<BatchOptions>();
  sub->add_option("FILE", batch->files, "PDB or mmCIF files to read");
  auto records = std::make_shared<protkit::cli::RecordFlags>();
  protkit::cli::add_record_flags(*sub, *records);
  add_batch_options(*sub, *batch);
  sub->callback([batch, records] {
    run_files(
        *batch, "FILE",
        [records](const std::string& path, protkit::cli::FileWork& w) {
          report(path, *records, w);
        },
        text_headings());
  });
}
