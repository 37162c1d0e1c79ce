// What the superpose options beyond the default pairing share: a C-alpha the
// superpose library picked as a residue, the refusal of atoms that cannot be
// placed, moving atoms by a fit, and the quoting of CSV and JSON fields.
#ifndef PROTKIT_CLI_SUPERPOSE_RESIDUES_H
#define PROTKIT_CLI_SUPERPOSE_RESIDUES_H

#include <protkit/structfile.h>
#include <protkit/superpose_calphas.h>
#include <protkit/superpose_refine.h>

#include <memory>
#include <string>
#include <vector>

namespace protkit::cli {

struct EntryDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};
using EntryPtr = std::unique_ptr<pdb_entry, EntryDeleter>;

// One residue, by its C-alpha.
struct Residue {
  std::string chain = " ";  // the chain's full name (pdb_chain_label)
  int number = 0;
  char insertion = ' ';
  char code = 'X';  // one-letter code
  double ca[3] = {0, 0, 0};
};

// The residue of the C-alpha ref of e.
Residue residue_at(const pdb_entry& e, calpha_ref ref);

// The residues of n C-alphas of e.
std::vector<Residue> residues_at(const pdb_entry& e, const calpha_ref* refs, int n);

// False, after saying so (exit status 1), when C-alphas of `file` (read as
// e, `unread` being what its reader could not read) have coordinates that
// could not be read: a fit would place them at 0.
bool calphas_readable(const pdb_entry& e, const std::vector<pdb_unread>& unread,
                      const std::string& file);

// False, after saying so, when e is to be written moved to `out` (none when
// empty) and atoms of `file` have coordinates that could not be read.
bool atoms_movable(const pdb_entry& e, const std::vector<pdb_unread>& unread,
                   const std::string& file, const std::string& out);

// Moves every atom of the chains first .. first + count - 1 by the fit.
void move_chains(pdb_entry& e, const pair_fit& fit, int first, int count);

// The three-letter name of a residue's one-letter code.
std::string residue_name(char code);

// A chain identifier or insertion code as a field: a blank is empty.
std::string code_field(char c);
// A chain name as a field: a blank chain (" ") is empty.
std::string code_field(const std::string& name);

// s in double quotes, with the characters JSON needs escaped.
std::string json_string(const std::string& s);

// s as a CSV field: quoted when it holds a comma, quote or line end.
std::string csv_field(const std::string& s);

// A number for JSON: NaN and infinities become null.
std::string json_number(double v, int decimals);

}  // namespace protkit::cli

#endif
