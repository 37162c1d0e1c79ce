// Structure files as the subcommands read them: the tree, the atoms whose
// numbers the reader could not read, and the notes that say what part of a
// file a subcommand leaves out.
#ifndef PROTKIT_CLI_STRUCTURE_INPUT_H
#define PROTKIT_CLI_STRUCTURE_INPUT_H

#include <protkit/structfile.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "file_work.h"

namespace protkit::cli {

// Reads `path` with get_structure_checked and `options` (HETATM records,
// waters, hydrogens). When atoms have a coordinate that could not be read,
// says so once on standard error:
// "protkit: 3 atoms of FILE have unreadable coordinates (line 120, 130, 141)".
// `unread` receives every atom the reader listed. NULL when the file cannot
// be read, after saying why ("protkit: cannot read X: No such file or
// directory") and setting exit status 1.
pdb_entry* read_structure(const std::string& path, const structure_options& options,
                          std::vector<pdb_unread>& unread);

// The same, with the messages going to `work.messages` (the reader's
// "? get_pdb()" lines too) and a failure marking `work` failed instead of
// the exit status.
pdb_entry* read_structure(const std::string& path, const structure_options& options,
                          std::vector<pdb_unread>& unread, FileWork& work);

// How many atoms named CA among `unread` have a coordinate that could not
// be read: a fit would place them at 0.
std::size_t unreadable_calphas(const pdb_entry& entry, const std::vector<pdb_unread>& unread);

// The atoms among `unread` with any of the PDB_UNREAD_ bits in `fields`.
std::set<const pdb_atom*> unread_atoms(const pdb_entry& entry,
                                       const std::vector<pdb_unread>& unread, int fields);

// How many models the entry's chains belong to.
int model_count(const pdb_entry& entry);

// How many atoms the entry's chains hold, every model together.
long atom_total(const pdb_entry& entry);

// Says once on standard error what of a file is left out on purpose: the
// models behind the first ("protkit: using model 1 of 10") and the chain
// identifiers in `left_out` ("leaving out chain 'B'"), joined into one line.
// With a `file`, the line ends in " (FILE)", for subcommands that read more
// than one file. Nothing when nothing is left out.
void note_left_out(const pdb_entry& entry, const std::vector<std::string>& left_out,
                   const std::string& file = {});
// The same, written to `to`.
void note_left_out(std::FILE* to, const pdb_entry& entry, const std::vector<std::string>& left_out,
                   const std::string& file = {});

}  // namespace protkit::cli

#endif
