// protkit convert: read a PDB file and write it back through the writer.
//
// --ca-only keeps the atoms named "CA"; --all-altlocs keeps every alternate
// location (otherwise only blank and 'A'); --aa-only drops residues without
// a one-letter code; each --remark adds a REMARK 4 line.  A remark longer
// than the 61 characters a REMARK 4 line holds is a usage error rather than
// being left out silently.  A file without ATOM records gives nothing to
// write, which is a failure (exit 1), as are unreadable input and an output
// file that cannot be written.
#include <protkit/structfile.h>

#include <memory>
#include <string>
#include <vector>

#include "command.h"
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
  std::vector<std::string> remarks;
};

// The reader's atom selection for the two flags.
int atom_mode(const ConvertOptions& o) {
  if (o.ca_only) return o.all_altlocs ? 2 : 1;
  return o.all_altlocs ? -1 : 0;
}

void run_convert(const ConvertOptions& o) {
  std::vector<pdb_unread> unread;
  std::unique_ptr<pdb_entry, EntryRelease> entry(
      protkit::cli::read_structure(o.input, atom_mode(o), o.aa_only ? 1 : 0, unread));
  if (!entry) {
    protkit::cli::fail_work("cannot read " + o.input);
    return;
  }
  std::vector<const char*> remarks;
  for (const std::string& r : o.remarks) remarks.push_back(r.c_str());
  const int status = put_pdb_checked(o.output.c_str(), entry.get(), remarks.data(), static_cast<int>(remarks.size()));
  if (status == 1) {
    protkit::cli::fail_work("no ATOM records in " + o.input + ", nothing written");
  } else if (status != 0) {
    protkit::cli::fail_work("cannot write " + o.output);
  }
}

void setup_convert(CLI::App& root) {
  auto* sub = root.add_subcommand("convert", "Read a PDB file and write it back in the toolkit's layout");
  auto o = std::make_shared<ConvertOptions>();
  sub->add_option("IN", o->input, "PDB file to read")->required();
  sub->add_option("OUT", o->output, "PDB file to write")->required();
  sub->add_flag("--ca-only", o->ca_only, "Keep only the atoms named CA");
  sub->add_flag("--all-altlocs", o->all_altlocs, "Keep every alternate location, not only blank and A");
  sub->add_flag("--aa-only", o->aa_only, "Drop residues whose name has no one-letter code");
  sub->add_option("--remark", o->remarks, "Add a REMARK 4 line (at most 61 characters; repeatable)")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& text) {
            return text.size() > 61 ? std::string("remark longer than 61 characters") : std::string();
          },
          ""))
      ->type_name("TEXT");
  sub->callback([o] { run_convert(*o); });
}

}  // namespace

PROTKIT_COMMAND(20, setup_convert);
