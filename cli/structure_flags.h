// The options that say which records of a structure file a subcommand reads
// (--hetatm, --water, and --max-inflated for compressed files) and how it
// writes one (--stamped, mmCIF by name).
#ifndef PROTKIT_CLI_STRUCTURE_FLAGS_H
#define PROTKIT_CLI_STRUCTURE_FLAGS_H

#include <protkit/structfile.h>

#include <string>
#include <vector>

#include "command.h"

namespace protkit::cli {

struct RecordFlags {
  bool hetatm = false;
  bool water = false;
  unsigned long long max_inflated = 0;  // 0: the reader's default bound
};

// Adds --hetatm, --water (which needs --hetatm) and --max-inflated to `sub`.
void add_record_flags(CLI::App& sub, RecordFlags& flags);

// Adds --max-inflated SIZE ("8G", "500M", bytes without a unit; 0 for the
// default): the most text a gzip-compressed input may inflate to.
void add_inflate_option(CLI::App& sub, unsigned long long& bound);

// The reader's options for get_pdb's two flags and the record flags.
structure_options read_options(int atom_mode, int aa_only, const RecordFlags& flags);

// Refuses (CLI::ValidationError, exit status 2) --stamped for a file that
// is written as mmCIF (a name ending in .cif or .cif.gz, in any case): the
// stamped cards are PDB cards.
void check_stamped(const std::string& target, bool stamped);

// Writes `entry` to `path` (the path the library writer should take, see
// OutputFile::write_path) in the current PDB layout, in put_pdb's stamped
// cards with `stamped`, or as mmCIF when `target` (the name the user gave)
// names an mmCIF file.  put_structure's result.
int write_structure(const std::string& path, const std::string& target, const pdb_entry& entry,
                    const std::vector<const char*>& remarks, bool stamped);

// Writes `entry` to the file `target` as write_structure does, whole or not
// at all (see OutputFile); a failure is reported with its reason
// ("protkit: cannot write X: REASON") and makes the exit status 1.
// A chain name longer than one character (pdb_chain_fits_pdb) cannot go
// into a PDB file: without `shorten` nothing is written and the chains are
// named in the failure; with it, such chains get one-letter identifiers no
// other chain uses, each mapping said on standard error.
// A value too wide for the PDB columns leaves `target` alone, with the
// library's message naming the atom, and exit status 1.
void save_structure(const std::string& target, const pdb_entry& entry,
                    const std::vector<const char*>& remarks, bool stamped, bool shorten = false);

// Writes `text` to the file `target` the same way.
void save_text(const std::string& target, const std::string& text);

}  // namespace protkit::cli

#endif
