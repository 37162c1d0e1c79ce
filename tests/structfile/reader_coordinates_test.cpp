// The coordinate section: chain splitting, atom selection, CONECT pairs and
// the filing of annotations under chains.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pdb_fixture.h"

namespace {

using namespace structfile_test;

// One count per chain in file order, so a single comparison checks both the number of chains and
// where they were split.
std::vector<int> atom_counts(const pdb_entry& e) {
  std::vector<int> counts;
  for (int i = 0; i < e.nchains; ++i) counts.push_back(e.chains[i].natoms);
  return counts;
}

std::string chain_ids(const pdb_entry& e) {
  std::string ids;
  for (int i = 0; i < e.nchains; ++i) ids += e.chains[i].chain_id;
  return ids;
}

// Atoms 1 and 2 have a blank chain identifier, so only a TER or a model boundary can separate
// them; atom 3 differs in its identifier and needs neither. Residue numbers play no part in the
// split.
TEST(ReaderCoordinates, ChainBoundaries) {
  const std::string a1 = atom_line(1, "CA", ' ', "ALA", ' ', 1);
  const std::string a2 = atom_line(2, "CA", ' ', "GLY", ' ', 2);
  const std::string b3 = atom_line(3, "CA", ' ', "SER", 'B', 3);
  const std::string ter = card("TER");
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> counts;
    std::string ids;
  };
  const Case cases[] = {
      {"blank chains split by TER", a1 + ter + a2, {1, 1}, "  "},
      {"identifier change without TER", a1 + a2 + b3, {2, 1}, " B"},
      {"several TER records in a row are one boundary",
       a1 + ter + ter + a2 + a2 + a2,
       {1, 3},
       "  "},
      {"TER after the last atom", a1 + a2 + ter, {2}, " "},
      {"models end chains",
       card("MODEL        1") + a1 + card("ENDMDL") + card("MODEL        2") + a2 + card("ENDMDL"),
       {1, 1},
       "  "},
      {"atoms before the first MODEL are not read", a1 + card("MODEL        1") + a2, {1}, " "},
      {"HETATM is never read",
       a1 + card("HETATM    9  C1  LIG     1      0.000   0.000   0.000  1.00  0.00") + a2,
       {2},
       " "},
      {"no ATOM records", card("HEADER    EMPTY"), {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e = read_text(c.text);
    ASSERT_TRUE(e);
    EXPECT_EQ(atom_counts(*e), c.counts);
    EXPECT_EQ(chain_ids(*e), c.ids);
    // A file without atoms still gives an entry, not null, but its chain array is null rather than
    // an allocation of length zero.
    if (e->nchains == 0) {
      EXPECT_EQ(e->chains, nullptr);
    }
  }
}

// The HELIX record stands once, ahead of both models, and names chain A. Both chains called A must
// receive it. TER directly followed by ENDMDL has to count as one boundary, otherwise there would
// be more than two chains.
TEST(ReaderCoordinates, TwoModelsEachGetTheHelices) {
  const std::string model = atom_line(1, "N", ' ', "ALA", 'A', 1) +
                            atom_line(2, "CA", ' ', "ALA", 'A', 1) +
                            card("TER       3      ALA A   1") + card("ENDMDL");
  Entry e = read_text(card("HELIX    1  H1 ALA A    1  ALA A    1  1") + card("MODEL        1") +
                      model + card("MODEL        2") + model);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(e->chains[i].chain_id, 'A');
    EXPECT_EQ(e->chains[i].natoms, 2);
    ASSERT_EQ(e->chains[i].nsecstr, 1);
    EXPECT_EQ(e->chains[i].secstr[0].serial, 1);
  }
  EXPECT_NE(e->chains[0].secstr, e->chains[1].secstr);  // copies, not shared
}

// One text is read under several selections. Mode -1 keeps all atoms, 0 one conformer per residue,
// 1 the CA atoms of that conformer, and 2 the CA atoms of all conformers; 7 gives the same result
// as 2. Atom 4 is the only CB, yet mode 0 drops it: its residue has a conformer A, and the choice
// is made for the residue, not for each atom name. With aa_only set, the nucleotide atom 5 goes
// too.
TEST(ReaderCoordinates, AtomSelection) {
  const std::string text =
      atom_line(1, "N", ' ', "ALA", 'A', 1) + atom_line(2, "CA", 'A', "ALA", 'A', 1) +
      atom_line(3, "CA", 'B', "ALA", 'A', 1) + atom_line(4, "CB", 'B', "ALA", 'A', 1) +
      atom_line(5, "P", ' ', " DA", 'A', 2);
  struct Case {
    int atom_mode;
    int aa_only;
    std::vector<int> serials;
    char type;
  };
  const Case cases[] = {
      {-1, 0, {1, 2, 3, 4, 5}, 'P'}, {0, 0, {1, 2, 5}, 'P'},     {1, 0, {2}, 'A'},
      {2, 0, {2, 3}, 'A'},           {-1, 1, {1, 2, 3, 4}, 'P'}, {7, 0, {2, 3}, 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "atom_mode " << c.atom_mode << " aa_only " << c.aa_only);
    Entry e = read_text(text, c.atom_mode, c.aa_only);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->nchains, 1);
    std::vector<int> serials;
    for (int i = 0; i < e->chains[0].natoms; ++i) serials.push_back(e->chains[0].atoms[i].serial);
    EXPECT_EQ(serials, c.serials);
    // The type follows the atoms kept, not the file: the same chain is 'P' while it holds other
    // atoms besides CA, and 'A' once the mode has reduced it to CA atoms.
    EXPECT_EQ(e->chains[0].type, c.type);
  }
}

// Chain B consists of nucleotides alone, so aa_only removes all its atoms. The chain itself must
// stay in the tree, so that chain indexes still match the file. Its atoms pointer is null, but its
// sequence is an empty string that callers can read without a null check.
TEST(ReaderCoordinates, AaOnlyOnNucleotidesLeavesAnEmptyChain) {
  Entry e =
      read_text(atom_line(1, "N", ' ', "ALA", 'A', 1) + atom_line(2, "P", ' ', " DG", 'B', 1) +
                    atom_line(3, "P", ' ', " DC", 'B', 2),
                0, 1);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 2);
  const pdb_chain& b = e->chains[1];
  EXPECT_EQ(b.chain_id, 'B');
  EXPECT_EQ(b.natoms, 0);
  EXPECT_EQ(b.atoms, nullptr);
  EXPECT_EQ(b.nres, 0);
  EXPECT_EQ(b.type, 'X');
  ASSERT_NE(b.sequence, nullptr);
  EXPECT_STREQ(b.sequence, "");
}

TEST(ReaderCoordinates, AtomFields) {
  // Negative residue number, insertion code, alternate location and a four-letter name are set
  // together, so a field read one column off would show up in one of the checks below.
  Entry e = read_text(
      atom_line(12, "HD21", 'A', "ASN", 'C', -3, 'Q', -12.345f, 0.5f, 999.999f, 0.25f, 99.5f) +
      card("ATOM     13  CA  GLY C  -2     garbage") + card("ATOM     14  CA  GLY C   x      1.5"));
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 1);
  ASSERT_EQ(e->chains[0].natoms, 3);
  const pdb_atom& a = e->chains[0].atoms[0];
  EXPECT_EQ(a.serial, 12);
  EXPECT_STREQ(a.name, "HD21");
  EXPECT_EQ(a.alt_loc, 'A');
  EXPECT_EQ(a.res_code, 'N');
  EXPECT_EQ(a.res_num, -3);
  EXPECT_EQ(a.ins_code, 'Q');
  EXPECT_EQ(a.x, -12.345f);  // the float nearest to the text
  EXPECT_EQ(a.y, 0.5f);
  EXPECT_EQ(a.z, 999.999f);
  EXPECT_EQ(a.occupancy, 0.25f);
  EXPECT_EQ(a.b_factor, 99.5f);
  const pdb_atom& g = e->chains[0].atoms[1];  // text where numbers belong reads as zero
  EXPECT_EQ(g.x, 0.0f);
  EXPECT_EQ(g.b_factor, 0.0f);
  const pdb_atom& h = e->chains[0].atoms[2];
  // The residue number "x" reads as zero without stopping the rest of the line: the 1.5 behind it
  // still becomes the x coordinate.
  EXPECT_EQ(h.res_num, 0);
  EXPECT_EQ(h.x, 1.5f);
}

TEST(ReaderCoordinates, LineWithoutResidueNameHasNoCode) {
  // Nothing behind the atom name: the residue has no one-letter code, so
  // the chain is of type 'X' and its sequence reads "X".
  Entry e = read_text("ATOM      1  CA\n");
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 1);
  ASSERT_EQ(e->chains[0].natoms, 1);
  EXPECT_EQ(e->chains[0].atoms[0].res_code, 'X');
  EXPECT_EQ(e->chains[0].type, 'X');
  EXPECT_EQ(e->chains[0].nres, 1);
  EXPECT_STREQ(e->chains[0].sequence, "X");
}

// Every residue name gets its own code however many names a file has and in
// whatever order they come: the reader keeps the codes it has found by the
// name's columns, and names that share their first letters, or that hash
// alike, must not take one another's code.
TEST(ReaderCoordinates, ManyResidueNamesEachGetTheirCode) {
  std::vector<std::string> names = {"ALA", "ALB", "AL",  "A",   "ARG", "ASN", "ASP", "ASX", "CYS",
                                    "CYH", "CSH", "CSS", "CYX", "GLN", "GLU", "GLX", "GLY", "HIS",
                                    "ILE", "ILU", "LEU", "LYS", "MET", "PHE", "PRO", "PR0", "PRZ",
                                    "HYP", "SER", "THR", "TRP", "TRY", "TYR", "VAL", "UNK", "XXX"};
  // The three characters come from k, and k % 20 together with k / 20 makes each name different: k
  // = 0 gives "Ba0", k = 25 gives "Gb5" and k = 149 gives "Kh9".
  for (int k = 0; k < 150; ++k)  // unknown names, more than the reader keeps
    names.push_back(std::string(1, static_cast<char>('B' + k % 20)) +
                    static_cast<char>('a' + k / 20) + static_cast<char>('0' + k % 10));
  std::string text;
  std::vector<int> expected;
  // The fixed seed gives the same order in each run, so a failure can be repeated. With 186 names
  // and 3000 draws, names come back after many others have been looked up in between.
  std::mt19937 rng(3);
  for (int i = 0; i < 3000; ++i) {
    const std::string& name = names[rng() % names.size()];
    text += atom_line(i + 1, "CA", ' ', name, 'A', i + 1);
    // The expected code comes from aa_code31 on the bare name, while the file holds it
    // right-aligned in three columns. Short names such as "A" and "AL" therefore also check that
    // leading blanks do not change the code.
    expected.push_back(aa_code31(name.c_str()));
  }
  Entry e = read_text(text);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 1);
  ASSERT_EQ(e->chains[0].natoms, 3000);
  // Differences are counted and checked once, so a broken lookup gives one failure instead of
  // thousands.
  int differ = 0;
  for (int i = 0; i < 3000; ++i)
    if (e->chains[0].atoms[i].res_code != expected[static_cast<std::size_t>(i)]) ++differ;
  EXPECT_EQ(differ, 0);
}

// A value that fills its whole field leaves no blank in front of it; each of
// the five numbers still ends with its own field, as in real files
// ("  1.00100.00" is occupancy 1.00 and temperature factor 100.00).
TEST(ReaderCoordinates, ValuesThatFillTheirFields) {
  // The second atom has no blank between most of its numbers: its line reads
  // "1234.5001000.0002000.000100.00  1.00" from column 31 on. Splitting at blanks would fail here;
  // only the field widths 8, 8, 8, 6 and 6 separate the values.
  Entry e = read_text(
      atom_line(1, "N", ' ', "GLN", 'A', 3, ' ', 12.772f, 36.309f, 7.065f, 1.0f, 100.0f) +
      atom_line(2, "CA", ' ', "GLN", 'A', 3, ' ', 1234.5f, 1000.0f, 2000.0f, 100.0f, 1.0f));
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 1);
  ASSERT_EQ(e->chains[0].natoms, 2);
  const pdb_atom& a = e->chains[0].atoms[0];
  EXPECT_EQ(a.z, 7.065f);
  EXPECT_EQ(a.occupancy, 1.0f);
  EXPECT_EQ(a.b_factor, 100.0f);
  const pdb_atom& b = e->chains[0].atoms[1];
  EXPECT_EQ(b.x, 1234.5f);
  EXPECT_EQ(b.y, 1000.0f);
  EXPECT_EQ(b.z, 2000.0f);
  EXPECT_EQ(b.occupancy, 100.0f);
  EXPECT_EQ(b.b_factor, 1.0f);

  Entry real = read_data("1orc.pdb");  // "  1.00100.00" on its first atom
  ASSERT_TRUE(real);
  ASSERT_GT(real->nchains, 0);
  ASSERT_GT(real->chains[0].natoms, 0);
  EXPECT_EQ(real->chains[0].atoms[0].occupancy, 1.0f);
  EXPECT_EQ(real->chains[0].atoms[0].b_factor, 100.0f);
}

// A tab or form feed in column 18 counts as a blank: a line whose residue
// name is missing after it gets 'X', not the code of the line before.
TEST(ReaderCoordinates, ControlBlankBeforeAMissingResidueName) {
  // The 55 form feeds start in column 18 and so also cover the chain identifier in column 22. That
  // differs from 'A', which is why the second atom opens a chain of its own. The ARG line comes
  // first to give the reader a code it could wrongly carry over.
  Entry e = read_text(
      atom_line(58, "CA", ' ', "ARG", 'A', 68) + "ATOM     59  CA  " + std::string(55, '\f') + "\n",
      -1);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 2);
  ASSERT_EQ(e->chains[0].natoms, 1);
  EXPECT_EQ(e->chains[0].atoms[0].res_code, 'R');
  ASSERT_EQ(e->chains[1].natoms, 1);
  EXPECT_EQ(e->chains[1].atoms[0].res_code, 'X');
}

// Each atom has its own residue number, so nres must equal natoms, and each has its serial as x,
// so the last atom shows that its own values arrived in a chain of this length.
TEST(ReaderCoordinates, LongChainGrows) {
  std::string text;
  for (int i = 1; i <= 300; ++i)
    text += atom_line(i, "CA", ' ', "ALA", 'A', i, ' ', float(i), 0, 0);
  Entry e = read_text(text);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 1);
  ASSERT_EQ(e->chains[0].natoms, 300);
  EXPECT_EQ(e->chains[0].nres, 300);
  EXPECT_EQ(e->chains[0].atoms[299].x, 300.0f);
}

// Atoms 1 to 20 form chain A and 21 to 30 chain B, with serials that match their position. Pairs
// within a chain are filed under that chain and pairs across chains under the entry; serials above
// 30 belong to no atom.
TEST(ReaderCoordinates, ConectPairs) {
  std::string atoms;
  for (int i = 1; i <= 30; ++i) atoms += atom_line(i, "CA", ' ', "ALA", i <= 20 ? 'A' : 'B', i);
  // Builds a CONECT line with serial s, the partners 1 to 4 in the first four fields, b in columns
  // 32-36 and c in columns 47-51. The first four fields are filled on purpose: they must not
  // appear among the hbonds. A zero for b or c is replaced by blanks, so the field is really
  // empty.
  auto conect = [](int s, int b, int c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "CONECT%5d%5d%5d%5d%5d%5d%5d%5d%5d", s, 1, 2, 3, 4, b, 0, 0, c);
    std::string line = buf;
    if (b == 0) line.replace(31, 5, "     ");
    if (c == 0) line.replace(46, 5, "     ");
    return card(line);
  };
  struct Case {
    const char* what;
    std::string conects;
    std::vector<std::pair<int, int>> chain_a, entry;
  };
  // A partner in the b field gives the pair (s, b), one in the c field gives (c, s). So atom 10
  // naming 20 in b and atom 20 naming 10 in c describe the same pair (10, 20), which is stored
  // once. Atoms 3 and 4 naming each other in b give (3, 4) and (4, 3), which are different pairs
  // and both stay.
  const Case cases[] = {
      {"both sides give one pair", conect(10, 20, 0) + conect(20, 0, 10), {{10, 20}}, {}},
      {"own serial beyond the last atom", conect(31, 5, 6), {}, {}},
      {"partner beyond the last atom is absent", conect(10, 31, 5), {{5, 10}}, {}},
      {"pair across chains goes to the entry", conect(10, 25, 0), {}, {{10, 25}}},
      {"directed pairs", conect(3, 4, 0) + conect(4, 3, 0), {{3, 4}, {4, 3}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e = read_text(atoms + c.conects);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->nchains, 2);
    std::vector<std::pair<int, int>> a, entry;
    for (int i = 0; i < e->chains[0].nhbonds; ++i)
      a.emplace_back(e->chains[0].hbonds[i].atom1, e->chains[0].hbonds[i].atom2);
    for (int i = 0; i < e->nhbonds; ++i) entry.emplace_back(e->hbonds[i].atom1, e->hbonds[i].atom2);
    EXPECT_EQ(a, c.chain_a);
    EXPECT_EQ(entry, c.entry);
    // No case pairs two atoms of chain B, so a pair found here would have been filed under the
    // wrong chain.
    EXPECT_EQ(e->chains[1].nhbonds, 0);
  }
}

// The coordinates are taken from behind the last SSBOND record, so atom 1 is lost and atom 2
// becomes the first of the chain. A test file that mixes the two kinds of record has to put its
// annotations first.
TEST(ReaderCoordinates, AtomsBeforeTheLastSsbondAreNotRead) {
  Entry e = read_text(atom_line(1, "CA", ' ', "CYS", 'A', 1) +
                      card("SSBOND   1 CYS A    1    CYS A    2") +
                      atom_line(2, "CA", ' ', "CYS", 'A', 2));
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 1);
  EXPECT_EQ(e->chains[0].natoms, 1);
  EXPECT_EQ(e->chains[0].atoms[0].serial, 2);
}

}  // namespace

namespace {

std::vector<int> model_numbers(const pdb_entry& e) {
  std::vector<int> models;
  for (int i = 0; i < e.nchains; ++i) models.push_back(e.chains[i].model);
  return models;
}

// A model number is taken as written unless it is missing or repeats the one before; then it is
// the previous number plus one, so 3 and 3 become 3 and 4. This keeps chains of neighbouring
// models apart even when they share an identifier. Within a model, an identifier that returns
// after another chain opens a new chain: A, TER, A, B, A gives four.
TEST(ReaderCoordinates, ChainsCarryTheirModelNumber) {
  const std::string a1 = atom_line(1, "CA", ' ', "ALA", 'A', 1);
  const std::string b2 = atom_line(2, "CA", ' ', "GLY", 'B', 2);
  const std::string ter = card("TER");
  const std::string end = card("ENDMDL");
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> models;
    std::string ids;
  };
  const Case cases[] = {
      {"no MODEL record: model 1", a1 + ter + a1 + b2, {1, 1, 1}, "AAB"},
      {"numbers as written",
       card("MODEL        1") + a1 + b2 + end + card("MODEL        2") + a1 + b2 + end,
       {1, 1, 2, 2},
       "ABAB"},
      {"numbers need not start at 1",
       card("MODEL        5") + a1 + end + card("MODEL        7") + a1 + end,
       {5, 7},
       "AA"},
      {"a MODEL record without a number counts on",
       card("MODEL") + a1 + end + card("MODEL") + a1 + end,
       {1, 2},
       "AA"},
      {"a repeated number counts on",
       card("MODEL        3") + a1 + end + card("MODEL        3") + a1 + end,
       {3, 4},
       "AA"},
      {"a MODEL record without ENDMDL still ends the chain",
       card("MODEL        1") + a1 + card("MODEL        2") + a1,
       {1, 2},
       "AA"},
      {"TER and a returning identifier stay in their model",
       card("MODEL        1") + a1 + ter + a1 + b2 + a1 + end + card("MODEL        2") + a1 + end,
       {1, 1, 1, 1, 2},
       "AABAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e = read_text(c.text);
    ASSERT_TRUE(e);
    EXPECT_EQ(model_numbers(*e), c.models);
    EXPECT_EQ(chain_ids(*e), c.ids);
  }

  // Real files repeat the check on full-size input, where the expected values cover all chains at
  // once.
  Entry nmr = read_data("1d3z.pdb");  // ten models of one chain
  ASSERT_TRUE(nmr);
  EXPECT_EQ(model_numbers(*nmr), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  Entry split = read_data("ter_split.pdb");  // chain A broken by TER, then chain B
  ASSERT_TRUE(split);
  EXPECT_EQ(model_numbers(*split), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(atom_counts(*split), (std::vector<int>{233, 369, 602}));
}

// An ATOM line as the PDB layout has it, with columns 31-66 given as text.
std::string atom_with_numbers(const std::string& numbers) {
  // The text in front is exactly 30 characters long, so `numbers` begins in column 31.
  return card("ATOM      7  CA  ALA A   1    " + numbers);
}

TEST(ReaderCoordinates, NumbersOfThePdbLayoutAreReadWithinTheirColumns) {
  struct Case {
    const char* what;
    std::string numbers;  // columns 31-66
    float x, y, z, occupancy, b;
    int unread;  // PDB_UNREAD_ bits get_pdb_checked lists
  };
  // Each value stands or falls by itself: one that is not a finite number becomes zero and sets
  // its own bit, and its neighbours keep their values. A blank coordinate is listed as unread, but
  // a blank occupancy or temperature factor is just zero and sets no bit. In the last case,
  // cutting by columns would turn "-0.4157 1.8240" into "-0.41" and "57 1.8", hence the reading
  // number after number there.
  const Case cases[] = {
      {"every field", "  11.104   6.134  -6.504  1.00  9.67", 11.104f, 6.134f, -6.504f, 1.0f, 9.67f,
       0},
      {"blank occupancy keeps the temperature factor", "  11.104   6.134  -6.504        9.67",
       11.104f, 6.134f, -6.504f, 0, 9.67f, 0},
      {"blank y keeps z", "  11.104          -6.504  1.00  9.67", 11.104f, 0, -6.504f, 1.0f, 9.67f,
       PDB_UNREAD_Y},
      {"blank x", "           6.134  -6.504  1.00  9.67", 0, 6.134f, -6.504f, 1.0f, 9.67f,
       PDB_UNREAD_X},
      {"nan as x", "     nan   6.134  -6.504  1.00  9.67", 0, 6.134f, -6.504f, 1.0f, 9.67f,
       PDB_UNREAD_X},
      {"inf as y", "  11.104     inf  -6.504  1.00  9.67", 11.104f, 0, -6.504f, 1.0f, 9.67f,
       PDB_UNREAD_Y},
      {"1e400 as z", "  11.104   6.134   1e400  1.00  9.67", 11.104f, 6.134f, 0, 1.0f, 9.67f,
       PDB_UNREAD_Z},
      {"-inf as occupancy", "  11.104   6.134  -6.504  -inf  9.67", 11.104f, 6.134f, -6.504f, 0,
       9.67f, PDB_UNREAD_OCCUPANCY},
      {"nan as temperature factor", "  11.104   6.134  -6.504  1.00   nan", 11.104f, 6.134f,
       -6.504f, 1.0f, 0, PDB_UNREAD_BFACTOR},
      {"text in a coordinate", "  11.1x4   6.134  -6.504  1.00  9.67", 0, 6.134f, -6.504f, 1.0f,
       9.67f, PDB_UNREAD_X},
      {"the line ends before z", "  11.104   6.134", 11.104f, 6.134f, 0, 0, 0, PDB_UNREAD_Z},
      {"values that fill their fields", "-123.4561234.567-999.999100.00100.00", -123.456f,
       1234.567f, -999.999f, 100.0f, 100.0f, 0},
      // A charge and radius with four decimals (PQR files) are no fields of
      // the layout: they are read one after the other, as before.
      {"free numbers behind the coordinates", "  11.104   6.134  -6.504 -0.4157 1.8240", 11.104f,
       6.134f, -6.504f, -0.4157f, 1.824f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch_path("numbers.pdb");
    write_file(path, atom_with_numbers(c.numbers));
    pdb_unread* unread = nullptr;
    // Starting at -1 shows that the call itself writes the zero when nothing is unread.
    int nunread = -1;
    Entry e(get_pdb_checked(path.c_str(), 0, 0, &unread, &nunread));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->nchains, 1);
    ASSERT_EQ(e->chains[0].natoms, 1);
    const pdb_atom& a = e->chains[0].atoms[0];
    EXPECT_EQ(a.x, c.x);
    EXPECT_EQ(a.y, c.y);
    EXPECT_EQ(a.z, c.z);
    EXPECT_EQ(a.occupancy, c.occupancy);
    EXPECT_EQ(a.b_factor, c.b);
    // With nothing unread the list is null rather than an empty allocation, so callers must go by
    // the count before they index it.
    if (c.unread == 0) {
      EXPECT_EQ(nunread, 0);
      EXPECT_EQ(unread, nullptr);
    } else {
      ASSERT_EQ(nunread, 1);
      EXPECT_EQ(unread[0].chain, 0);
      EXPECT_EQ(unread[0].atom, 0);
      // Lines are counted from 1, while chain and atom are indexes from 0 into the tree.
      EXPECT_EQ(unread[0].line, 1);
      EXPECT_EQ(unread[0].fields, c.unread);
    }
    // The list belongs to the caller and is released with free, apart from the tree; on null, free
    // does nothing.
    std::free(unread);
    Entry plain = read_text(atom_with_numbers(c.numbers));  // get_pdb reads the same
    ASSERT_TRUE(plain);
    // The whole struct is compared byte by byte, so the fields that have no check of their own
    // above must agree as well.
    EXPECT_EQ(std::memcmp(plain->chains[0].atoms, e->chains[0].atoms, sizeof(pdb_atom)), 0);
  }
}

// Lines whose decimal points stand elsewhere keep the reading number after
// number from column 28, which stops at the first text that is no number.
TEST(ReaderCoordinates, OtherLayoutsAreReadNumberAfterNumber) {
  struct Case {
    const char* what;
    std::string line;
    float x, y, z, occupancy, b;
    int unread;
  };
  // Without fixed fields a gap cannot be seen: where occupancy is blank, 9.67 is simply the fourth
  // number and lands in occupancy, with nothing listed. A "nan" ends the reading, so that value
  // and all behind it are zero and listed, unlike in the column layout, where it costs one field.
  // Numbers missing because the line ends after z are not listed. In the last case x takes columns
  // 28 to 36, which is why reading starts at 28.
  const Case cases[] = {
      {"shifted one column left",
       "ATOM      1  CA  ALA A   1     11.104  6.134  -6.504  1.00  9.67", 11.104f, 6.134f, -6.504f,
       1.0f, 9.67f, 0},
      {"numbers with single blanks", "ATOM      1  CA  ALA A   1 1.5 2.5 3.5", 1.5f, 2.5f, 3.5f, 0,
       0, 0},
      {"a blank occupancy shifts B into it",
       "ATOM      1  CA  ALA A   1    11.1045  6.1345 -6.5045        9.67", 11.1045f, 6.1345f,
       -6.5045f, 9.67f, 0, 0},
      {"nan stops the reading", "ATOM      1  CA  ALA A   1    11.1045     nan -6.5045  1.00  9.67",
       11.1045f, 0, 0, 0, 0,
       PDB_UNREAD_Y | PDB_UNREAD_Z | PDB_UNREAD_OCCUPANCY | PDB_UNREAD_BFACTOR},
      {"four decimals in x beyond column 30",
       "ATOM      1  CA  ALA A   1 -1234.567   6.134  -6.504", -1234.567f, 6.134f, -6.504f, 0, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch_path("free.pdb");
    write_file(path, card(c.line));
    pdb_unread* unread = nullptr;
    int nunread = 0;
    Entry e(get_pdb_checked(path.c_str(), 0, 0, &unread, &nunread));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->nchains, 1);
    const pdb_atom& a = e->chains[0].atoms[0];
    EXPECT_EQ(a.x, c.x);
    EXPECT_EQ(a.y, c.y);
    EXPECT_EQ(a.z, c.z);
    EXPECT_EQ(a.occupancy, c.occupancy);
    EXPECT_EQ(a.b_factor, c.b);
    EXPECT_EQ(nunread, c.unread == 0 ? 0 : 1);
    if (nunread == 1) {
      EXPECT_EQ(unread[0].fields, c.unread);
    }
    std::free(unread);
  }
}

TEST(ReaderCoordinates, UnreadAtomsAreListedByChainAtomAndLine) {
  const std::string text = card("HEADER    TEST") + atom_line(1, "N", ' ', "ALA", 'A', 1) +
                           atom_with_numbers("  11.104     nan  -6.504  1.00  9.67") + card("TER") +
                           atom_line(3, "CA", 'A', "ALA", 'B', 2) +
                           atom_line(4, "CA", 'B', "ALA", 'B', 2) +  // passed over by atom_mode 0
                           card("ATOM      5  CA  GLY B   3      11.104   6.134") +
                           atom_line(6, "C", ' ', "GLY", 'B', 3);
  const std::string path = scratch_path("listed.pdb");
  write_file(path, text);
  pdb_unread* unread = nullptr;
  int nunread = 0;
  Entry e(get_pdb_checked(path.c_str(), 0, 0, &unread, &nunread));
  ASSERT_TRUE(e);
  ASSERT_EQ(nunread, 2);
  EXPECT_EQ(unread[0].chain, 0);
  EXPECT_EQ(unread[0].atom, 1);
  EXPECT_EQ(unread[0].line, 3);
  EXPECT_EQ(unread[0].fields, PDB_UNREAD_Y);
  EXPECT_EQ(unread[1].chain, 1);
  EXPECT_EQ(unread[1].atom, 1);
  EXPECT_EQ(unread[1].line, 7);
  EXPECT_EQ(unread[1].fields, PDB_UNREAD_Z);
  std::free(unread);

  // Without the two outputs it is get_pdb; a file that cannot be read
  // leaves them empty.
  Entry plain(get_pdb_checked(path.c_str(), 0, 0, nullptr, nullptr));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->nchains, 2);
  // Both outputs start with values that are neither null nor zero, so the checks below fail if a
  // failed open leaves them untouched. The pointer is only a marker and is not read through.
  unread = reinterpret_cast<pdb_unread*>(&nunread);
  nunread = 5;
  // The capture lets the test check the message and keeps the expected error out of the test
  // output.
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_pdb_checked(scratch_path("missing.pdb").c_str(), 0, 0, &unread, &nunread), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("? get_pdb(): Cannot open"),
            std::string::npos);
  EXPECT_EQ(unread, nullptr);
  EXPECT_EQ(nunread, 0);
}

// Old Mac files end their lines in a carriage return alone; before, the
// whole file read as a few 80-character pieces.  A carriage return in front
// of a line feed stays part of its line.
TEST(ReaderCoordinates, CarriageReturnsAloneEndLines) {
  std::string mac, unix_text;
  for (int i = 1; i <= 30; ++i) {
    // The same line goes into both texts and differs only in its ending, so any difference between
    // the two trees comes from how lines are split.
    std::string line =
        atom_line(i, "CA", ' ', "ALA", i <= 20 ? 'A' : 'B', i, ' ', float(i), 2.5f, -1.25f);
    line.pop_back();  // the line feed
    while (!line.empty() && line.back() == ' ') line.pop_back();
    mac += line + "\r";
    unix_text += line + "\n";
  }
  mac += "TER\rEND";
  unix_text += "TER\nEND";
  Entry from_mac = read_text(mac);
  Entry from_unix = read_text(unix_text);
  ASSERT_TRUE(from_mac);
  ASSERT_TRUE(from_unix);
  EXPECT_EQ(atom_counts(*from_mac), (std::vector<int>{20, 10}));
  // Writing both trees and comparing the text covers everything put_pdb writes, without a check
  // for each field.
  EXPECT_EQ(written(*from_mac), written(*from_unix));

  const std::string path = scratch_path("mac.pdb");
  // The text is cut in front of atom 25, so 24 lines stay and the line with "nan" is the 25th. Its
  // reported number is right only if the single carriage returns were counted as line ends.
  write_file(path, mac.substr(0, mac.find("ATOM     25")) +
                       "ATOM     25  CA  ALA B  25        nan   2.500  -1.250\r");
  pdb_unread* unread = nullptr;
  int nunread = 0;
  Entry e(get_pdb_checked(path.c_str(), 0, 0, &unread, &nunread));
  ASSERT_TRUE(e);
  ASSERT_EQ(nunread, 1);
  EXPECT_EQ(unread[0].line, 25);
  std::free(unread);

  // The first 54 columns end with z, so the carriage return stands directly behind the last
  // coordinate.
  Entry crlf = read_text(atom_line(1, "CA", ' ', "ALA", 'A', 1).substr(0, 54) + "\r\n");
  ASSERT_TRUE(crlf);
  ASSERT_EQ(crlf->nchains, 1);
  EXPECT_EQ(crlf->chains[0].atoms[0].z, 0.0f);
}

}  // namespace

namespace structfile_test {
namespace {

// Of the alternate locations of a residue, atom_mode 0 and 1 keep the
// blank ones and those of 'A', or, where the residue has no 'A', those of
// its first letter: no residue loses atoms because its conformers are
// named B and C. Modes -1 and 2 keep all.
TEST(ReaderCoordinates, FirstConformerOfEachResidue) {
  // Residue 2 has no 'A' and lists C first, so C wins over B and atoms 5 and 7 stay. Residue 3
  // lists B first but also has an 'A', so atom 10 stays and 9 goes: the choice can be made only
  // when the whole residue has been seen. Residue 4 has nothing but D and keeps it.
  const std::string text = atom_line(1, "N", ' ', "SER", 'A', 1) +
                           atom_line(2, "CA", 'A', "SER", 'A', 1) +
                           atom_line(3, "CA", 'B', "SER", 'A', 1) +
                           atom_line(4, "N", ' ', "ARG", 'A', 2) +
                           atom_line(5, "CA", 'C', "ARG", 'A', 2) +
                           atom_line(6, "CA", 'B', "ARG", 'A', 2) +
                           atom_line(7, "CB", 'C', "ARG", 'A', 2) +
                           atom_line(8, "CB", 'B', "ARG", 'A', 2) +
                           atom_line(9, "CA", 'B', "GLY", 'A', 3) +  // B listed before A
                           atom_line(10, "CA", 'A', "GLY", 'A', 3) +
                           atom_line(11, "CA", 'D', "THR", 'A', 4);
  struct Case {
    int atom_mode;
    std::string serials;
    int nres;
  } cases[] = {
      {0, "1 2 4 5 7 10 11", 4},
      {1, "2 5 10 11", 4},
      {-1, "1 2 3 4 5 6 7 8 9 10 11", 4},
      {2, "2 3 5 6 9 10 11", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atom_mode);
    const Entry e = read_text(text, c.atom_mode);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->nchains, 1);
    std::string serials;
    for (int i = 0; i < e->chains[0].natoms; ++i)
      serials += (i ? " " : "") + std::to_string(e->chains[0].atoms[i].serial);
    EXPECT_EQ(serials, c.serials);
    // The number of residues and the sequence are the same in all modes, because each residue
    // keeps at least its CA atom.
    EXPECT_EQ(e->chains[0].nres, c.nres);
    EXPECT_STREQ(e->chains[0].sequence, "SRGT");
    EXPECT_EQ(e->chains[0].type, c.atom_mode > 0 ? 'A' : 'P');
  }

  // The atoms listed as unread follow the atoms kept.
  const std::string listed = atom_line(1, "CA", 'B', "GLY", 'A', 1) +
                             atom_line(2, "CA", 'C', "GLY", 'A', 1) +
                             card("ATOM      3  CA CALA A   2      11.104     nan  -6.504") +
                             card("ATOM      4  CA BALA A   2      11.104     nan  -6.504");
  const std::string path = scratch_path("conformers.pdb");
  write_file(path, listed);
  pdb_unread* unread = nullptr;
  int nunread = 0;
  Entry e(get_pdb_checked(path.c_str(), 0, 0, &unread, &nunread));
  ASSERT_TRUE(e);
  ASSERT_EQ(e->chains[0].natoms, 2);
  EXPECT_EQ(e->chains[0].atoms[1].serial, 3);
  ASSERT_EQ(nunread, 1);
  EXPECT_EQ(unread[0].atom, 1);
  EXPECT_EQ(unread[0].line, 3);
  std::free(unread);
}

}  // namespace
}  // namespace structfile_test
