// protkit convert: read a structure file and write it back through the
// writer: the current PDB layout, put_pdb's stamped cards with --stamped,
// or mmCIF when OUT ends in .cif or .cif.gz (in any case: out.CIF); --stamped
// with such a name is a usage error, as the stamped cards are PDB cards.
//
// --hetatm reads HETATM records too (waters only with --water);
// --ca-only keeps the atoms named "CA"; --all-altlocs keeps every alternate
// location (otherwise only blank and 'A'); --aa-only drops residues without
// a one-letter code; each --remark adds a REMARK 4 line.  A remark longer
// than the 61 characters a REMARK 4 line holds, or one holding a newline or
// another control character (which would start records of its own), is a
// usage error rather than being left out or written raw.  A file without
// ATOM records, or without atoms that the flags keep, gives nothing to
// write, which is a failure (exit 1) that leaves OUT alone, as are
// unreadable input and an output file that cannot be written.  OUT appears
// complete or not at all (see files.h).
//
// Column 22 of a PDB file holds one character: a structure with a longer
// chain name (mmCIF "AA") is refused for a PDB OUT (exit 1, nothing
// written, the chains named) unless --shorten-chains maps such names to free
// one-letter identifiers. A blank chain named by its segment (columns 73-76)
// goes back out blank with its segment.
#include <protkit/structfile.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "files.h"
#include "structure_flags.h"
#include "structure_input.h"

namespace {

struct EntryRelease {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

struct ConvertOptions {
  std::string input;
  std::string output;
  bool ca_only = false;
  bool all_altlocs = false;
  bool aa_only = false;
  bool stamped = false;
  bool shorten_chains = false;
  protkit::cli::RecordFlags records;
  std::vector<std::string> remarks;
};

// Why a remark cannot go on a REMARK line, or "" when it can.
std::string remark_problem(const std::string& text) {
  switch (structure_remark_check(text.c_str())) {
    case STRUCTURE_REMARK_TOO_LONG:
      return "remark longer than 61 characters";
    case STRUCTURE_REMARK_CONTROL:
      return "a remark is one line of text: no newline or other control character";
    default:
      return {};
  }
}

void run_convert(const ConvertOptions& o) {
  using protkit::cli::fail_file;
  using protkit::cli::fail_work;
  std::vector<pdb_unread> unread;
  std::unique_ptr<pdb_entry, EntryRelease> entry(protkit::cli::read_structure(
      o.input, protkit::cli::read_options(structure_atom_mode(o.ca_only, o.all_altlocs), o.aa_only ? 1 : 0,
                                          o.records), unread));
  if (!entry) return;
  if (entry->nchains == 0)
    return fail_work(
        std::string(o.records.hetatm ? "no ATOM or HETATM records in " : "no ATOM records in ") +
        o.input + ", nothing written");
  if (protkit::cli::atom_total(*entry) == 0)
    return fail_work("no atoms of " + o.input + " are kept by the options given, nothing written");

  std::vector<const char*> remarks;
  for (const std::string& r : o.remarks) remarks.push_back(r.c_str());
  protkit::cli::save_structure(o.output, *entry, remarks, o.stamped, o.shorten_chains);
}

}  // namespace

void protkit::cli::setup_convert(CLI::App& root) {
  auto* sub = root.add_subcommand(
      "convert", "Read a structure file and write it as PDB (or mmCIF for OUT.cif)");
  auto o = std::make_shared<ConvertOptions>();
  sub->add_option("IN", o->input, "PDB or mmCIF file to read")->required();
  sub->add_option("OUT", o->output,
                  "File to write: mmCIF when it ends in .cif or .cif.gz (any case), else PDB")
      ->required();
  sub->add_flag("--ca-only", o->ca_only, "Keep only the atoms named CA");
  sub->add_flag("--all-altlocs", o->all_altlocs,
                "Keep every alternate location, not only blank and A");
  sub->add_flag("--aa-only", o->aa_only, "Drop residues whose name has no one-letter code");
  protkit::cli::add_record_flags(*sub, o->records);
  sub->add_flag("--stamped", o->stamped,
                "Write 80-column cards with the line stamp in columns 73-80 (put_pdb); not for "
                "an mmCIF OUT");
  sub->add_flag("--shorten-chains", o->shorten_chains,
                "For a PDB OUT: give chains whose names are longer than one character (mmCIF) "
                "free one-letter identifiers, each named on standard error");
  sub->add_option("--remark", o->remarks, "Add a REMARK 4 line (at most 61 characters; repeatable)")
      ->allow_extra_args(false)
      ->check(CLI::Validator([](std::string& text) { return remark_problem(text); }, ""))
      ->type_name("TEXT");
  sub->callback([o] {
    protkit::cli::check_stamped(o->output, o->stamped);
    run_convert(*o);
  });
}
