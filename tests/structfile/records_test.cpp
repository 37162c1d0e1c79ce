// free_pdb, atom_dist and the chain rules (residues, sequence, type).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "pdb_fixture.h"

namespace {

using namespace structfile_test;

TEST(Records, FreeAcceptsNullAndAnEntryWithoutChains) {
  free_pdb(nullptr);
  auto* e = static_cast<pdb_entry*>(std::calloc(1, sizeof(pdb_entry)));
  e->compound = static_cast<char*>(std::calloc(1, 1));
  e->source = static_cast<char*>(std::calloc(1, 1));
  free_pdb(e);  // the sanitizer build reports anything left behind

  // A chain count without a chain array releases the rest all the same.
  e = static_cast<pdb_entry*>(std::calloc(1, sizeof(pdb_entry)));
  e->nchains = 2;
  free_pdb(e);
}

TEST(Records, AtomDistance) {
  const pdb_atom origin = make_atom(1, "CA", 'A', 1, 0, 0, 0);
  const pdb_atom far = make_atom(2, "CA", 'A', 2, 3, 4, 0);
  EXPECT_EQ(atom_dist(&origin, &origin), 0.0f);
  EXPECT_EQ(atom_dist(&origin, &far), 5.0f);
  EXPECT_EQ(atom_dist(&far, &origin), 5.0f);
}

// Residue and sequence rules, read from small files.
TEST(Records, ResiduesSequenceAndType) {
  struct Case {
    const char* what;
    std::string atoms;
    int nres;
    const char* sequence;
    char type;
  };
  const Case cases[] = {
      {"same number, new name: two residues, one letter",
       atom_line(1, "N", ' ', "ALA", 'A', 5) + atom_line(2, "N", ' ', "GLY", 'A', 5), 2, "A", 'P'},
      {"insertion codes make residues",
       atom_line(1, "CA", ' ', "ALA", 'A', 7) + atom_line(2, "CA", ' ', "GLY", 'A', 7, 'A') +
           atom_line(3, "CA", ' ', "SER", 'A', 7, 'B'),
       3, "AGS", 'A'},
      {"nucleic acid has no codes",
       atom_line(1, "P", ' ', " DA", 'B', 1) + atom_line(2, "P", ' ', " DC", 'B', 2), 2, "XX", 'X'},
      {"C-alpha trace with an unknown residue",
       atom_line(1, "CA", ' ', "MSE", 'A', 1) + atom_line(2, "CA", ' ', "LYS", 'A', 2), 2, "XK",
       'A'},
      {"protein", atom_line(1, "N", ' ', "LYS", 'A', 1) + atom_line(2, "CA", ' ', "LYS", 'A', 1), 1,
       "K", 'P'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e = read_text(c.atoms);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->nchains, 1);
    EXPECT_EQ(e->chains[0].nres, c.nres);
    EXPECT_STREQ(e->chains[0].sequence, c.sequence);
    EXPECT_EQ(e->chains[0].type, c.type);
    // Room for nres + 1 characters, zero behind the text.
    for (int i = static_cast<int>(std::strlen(c.sequence)); i <= c.nres; ++i)
      EXPECT_EQ(e->chains[0].sequence[i], 0);
  }
}

}  // namespace
