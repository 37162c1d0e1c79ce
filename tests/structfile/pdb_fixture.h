// Small helpers for the structfile tests: PDB text written to scratch
// files, trees read from them, and PDB lines built column by column.
#ifndef PROTKIT_TESTS_STRUCTFILE_PDB_FIXTURE_H
#define PROTKIT_TESTS_STRUCTFILE_PDB_FIXTURE_H

#include <protkit/structfile.h>

#include <memory>
#include <string>
#include <vector>

#include "scratch.h"

namespace structfile_test {

struct EntryRelease {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};
using Entry = std::unique_ptr<pdb_entry, EntryRelease>;

// Fresh paths in the test's scratch directory, whole files written and read.
using test_support::read_file;
using test_support::scratch_path;
using test_support::write_file;

// `text` written to a scratch file and read with get_pdb.
Entry read_text(const std::string& text, int atom_mode = 0, int aa_only = 0);

// A real file of tests/data read with get_pdb.
Entry read_data(const std::string& name, int atom_mode = 0, int aa_only = 0);

// `entry` written with put_pdb and returned as text.
std::string written(const pdb_entry& entry, const std::vector<const char*>& remarks = {});

// One gzip member holding `text`, as gzip makes it.
std::string gzip_member(const std::string& text);

std::vector<std::string> split_lines(const std::string& text);

// An ATOM record in the usual columns.
std::string atom_line(int serial, const std::string& name, char alt, const std::string& res,
                      char chain, int res_num, char ins = ' ', float x = 0, float y = 0,
                      float z = 0, float occ = 1, float b = 0);

// A PDB line: `text` filled with blanks to 80 columns.
std::string card(const std::string& text);

// A tree built by hand from heap storage, as callers outside do.
Entry make_entry(const std::vector<std::vector<pdb_atom>>& chains, const std::string& ids);
pdb_atom make_atom(int serial, const char* name, char res_code, int res_num, float x = 0,
                   float y = 0, float z = 0);

}  // namespace structfile_test

#endif
