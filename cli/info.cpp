// protkit info: what the structure reader makes of a PDB file.
//
// Output, one item per line: the header texts (runs of blanks folded to one,
// trailing blanks dropped), the resolution ("not applicable" for -1), then
// one line per chain and the disulphides and hydrogen-bond pairs that lie
// between chains.  A blank chain identifier shows as ' '; a chain name longer
// than its identifier (mmCIF) follows the chain line's sequence as
// name "AA".  With --hetatm (and --water) HETATM records are read too, and
// each chain line ends with its count of hetero atoms.  A file without
// atom records (an empty or binary file, say) has no report: exit status 1.
#include <protkit/structfile.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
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

long atom_total(const pdb_entry& e) {
  long n = 0;
  for (int i = 0; i < e.nchains; ++i) n += e.chains[i].natoms;
  return n;
}

void print_entry(const pdb_entry& e, bool hetatm) {
  std::printf("id: %s\n", folded(e.id_code).c_str());
  std::printf("classification: %s\n", folded(e.classification).c_str());
  std::printf("deposited: %s\n", folded(e.dep_date).c_str());
  std::printf("compound: %s\n", folded(e.compound).c_str());
  std::printf("source: %s\n", folded(e.source).c_str());
  std::printf("experiment: %s\n", folded(e.experiment).c_str());
  if (e.resolution < 0) {
    std::printf("resolution: not applicable\n");
  } else {
    std::printf("resolution: %.2f\n", static_cast<double>(e.resolution));
  }
  std::printf("chains: %d\n", e.nchains);
  for (int i = 0; i < e.nchains; ++i) {
    const pdb_chain& c = e.chains[i];
    std::printf("chain '%c' type %c atoms %d residues %d secstr %d ssbonds %d hbonds %d sequence %s", c.chain_id,
                c.type, c.natoms, c.nres, c.nsecstr, c.nssbonds, c.nhbonds, c.sequence);
    if (c.name != nullptr && std::strlen(c.name) > 1) std::printf(" name \"%s\"", c.name);
    if (hetatm) {
      int hetero = 0;
      for (int k = 0; k < c.natoms; ++k) hetero += c.atoms[k].hetatm != 0 ? 1 : 0;
      std::printf(" hetatm %d", hetero);
    }
    std::printf("\n");
  }
  std::printf("ssbonds between chains: %d\n", e.nssbonds);
  for (int i = 0; i < e.nssbonds; ++i) {
    const pdb_ssbond& b = e.ssbonds[i];
    std::printf("ssbond %d '%c' %d%c '%c' %d%c\n", b.serial, shown(b.chain1), b.res_num1, shown(b.ins1),
                shown(b.chain2), b.res_num2, shown(b.ins2));
  }
  std::printf("hbonds between chains: %d\n", e.nhbonds);
  for (int i = 0; i < e.nhbonds; ++i) std::printf("hbond %d %d\n", e.hbonds[i].atom1, e.hbonds[i].atom2);
}

}  // namespace

void protkit::cli::setup_info(CLI::App& root) {
  auto* sub = root.add_subcommand("info", "Show what the structure reader reads from a PDB file");
  auto path = std::make_shared<std::string>();
  auto records = std::make_shared<protkit::cli::RecordFlags>();
  sub->add_option("FILE", *path, "PDB or mmCIF file to read")->required();
  protkit::cli::add_record_flags(*sub, *records);
  sub->callback([path, records] {
    std::vector<pdb_unread> unread;
    std::unique_ptr<pdb_entry, EntryRelease> entry(
        protkit::cli::read_structure(*path, protkit::cli::read_options(0, 0, *records), unread));
    if (!entry) return;
    if (atom_total(*entry) == 0) return protkit::cli::fail_work(*path + ": no atom records");
    print_entry(*entry, records->hetatm);
  });
}
