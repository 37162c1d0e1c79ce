// What the superpose options beyond the default pairing share: the C-alphas
// of a chain as residues, the chains of a file or a model, moving atoms by a
// fit, and the quoting of CSV and JSON fields.
#ifndef PROTKIT_CLI_SUPERPOSE_RESIDUES_H
#define PROTKIT_CLI_SUPERPOSE_RESIDUES_H

#include <protkit/structfile.h>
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
  char chain = ' ';
  int number = 0;
  char insertion = ' ';
  char code = 'X';  // one-letter code
  double ca[3] = {0, 0, 0};
};

// The C-alphas of a chain in file order, one per residue: a C-alpha with the
// number and insertion code of the one before it is passed over.
std::vector<Residue> calphas(const pdb_chain& chain);

// The chains first .. first + count - 1 of e whose identifier is id (all of
// them when id is empty).
std::vector<const pdb_chain*> chains_with_id(const pdb_entry& e, const std::string& id, int first,
                                             int count);

// Moves every atom of the chains first .. first + count - 1 by the fit.
void move_chains(pdb_entry& e, const pair_fit& fit, int first, int count);

// The three-letter name of a residue's one-letter code.
std::string residue_name(char code);

// A chain identifier or insertion code as a field: a blank is empty.
std::string code_field(char c);

// s in double quotes, with the characters JSON needs escaped.
std::string json_string(const std::string& s);

// s as a CSV field: quoted when it holds a comma, quote or line end.
std::string csv_field(const std::string& s);

// A number for JSON: NaN and infinities become null.
std::string json_number(double v, int decimals);

}  // namespace protkit::cli

#endif
