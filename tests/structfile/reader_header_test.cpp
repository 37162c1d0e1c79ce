// The record scanner and the header and annotation records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pdb_fixture.h"

namespace {

using namespace structfile_test;

// Builds short PDB texts, has them read into an entry and compares its fields with what the
// columns of the cards say. The cards stand in front of the atom lines; helices, strands, turns
// and bonds are filed under chains, and a record whose chain has no atoms has nowhere to go. This
// one atom, residue 1 of chain A, provides such a chain. The last test passes get_pdb paths that
// cannot be read.
const std::string kAtom = atom_line(1, "CA", ' ', "ALA", 'A', 1);

// Missing texts come back as empty strings, not null pointers, which EXPECT_STREQ tells apart; a
// missing resolution is -1, and the bond arrays stay null.
TEST(ReaderHeader, DefaultsWithoutHeaderRecords) {
  Entry e = read_text(kAtom);
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->classification, "");
  EXPECT_STREQ(e->dep_date, "");
  EXPECT_STREQ(e->id_code, "");
  EXPECT_STREQ(e->compound, "");
  EXPECT_STREQ(e->source, "");
  EXPECT_STREQ(e->experiment, "X-RAY DIFFRACTION");
  EXPECT_EQ(e->resolution, -1.0f);
  EXPECT_EQ(e->hbonds, nullptr);
  EXPECT_EQ(e->ssbonds, nullptr);
}

TEST(ReaderHeader, HeaderFieldsKeepTheirBlanks) {
  Entry e =
      read_text(card("HEADER    HYDROLASE                               01-JAN-99   9XYZ") + kAtom);
  ASSERT_TRUE(e);
  // The classification fills 40 columns, 11 to 50: the 9 letters of HYDROLASE and 31 blanks, which
  // the reader does not trim.
  EXPECT_EQ(std::string(e->classification), "HYDROLASE" + std::string(31, ' '));
  EXPECT_STREQ(e->dep_date, "01-JAN-99");
  EXPECT_STREQ(e->id_code, "9XYZ");
}

TEST(ReaderHeader, CompoundRecordsRunTogether) {
  Entry e = read_text(card("COMPND    MOL_ID: 1;") + card("COMPND   2 MOLECULE: LYSOZYME;") +
                      card("COMPND   3 CHAIN: A;") + card("SOURCE    MOL_ID: 1;") + kAtom);
  ASSERT_TRUE(e);
  const std::string compound = e->compound;
  // Each of the three cards gives columns 11 to 70, so 3 * 60 = 180 characters, blanks included.
  // The second card's text therefore starts at 60 and the third's at 120, each with the blank from
  // column 11.
  ASSERT_EQ(compound.size(), 180u);
  EXPECT_EQ(compound.substr(0, 10), "MOL_ID: 1;");
  EXPECT_EQ(compound.substr(60, 20), " MOLECULE: LYSOZYME;");  // no continuation number
  EXPECT_EQ(compound.substr(120, 10), " CHAIN: A;");
  EXPECT_EQ(std::string(e->source).size(), 60u);
}

TEST(ReaderHeader, SourceBeforeCompoundIsNotFound) {
  // The compound is still read while the source stays empty, so the reader takes COMPND first and
  // does not go back for a SOURCE card it has passed.
  Entry e = read_text(card("SOURCE    MOL_ID: 1;") + card("COMPND    MOL_ID: 1;") + kAtom);
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->source, "");
  EXPECT_EQ(std::string(e->compound).size(), 60u);
}

TEST(ReaderHeader, Resolution) {
  struct Case {
    const char* what;
    std::string remarks;
    float resolution;
  };
  // What follows the keyword decides. A number is taken, text such as ABC sends the search on to
  // the next card, and blanks alone end it at -1 even if a later card has 3.00. In the column case
  // 22 characters and 50 blanks come first, so 1.5 starts in column 73.
  const Case cases[] = {
      {"number then a word", card("REMARK   2 RESOLUTION. 2.50 ANGSTROMS."), 2.5f},
      {"not applicable", card("REMARK   2 RESOLUTION. NOT APPLICABLE."), -1.0f},
      {"line without the keyword is passed over",
       card("REMARK   2") + card("REMARK   2 RESOLUTION. 1.90 ANGSTROMS."), 1.9f},
      {"other remarks are passed over",
       card("REMARK   3 RESOLUTION. 9.00") + card("REMARK   2 RESOLUTION. 3.10 ANGSTROMS."), 3.1f},
      {"only blanks end the search",
       card("REMARK   2 RESOLUTION.") + card("REMARK   2 RESOLUTION. 3.00"), -1.0f},
      {"a carriage return is a blank too",
       card("REMARK   2 RESOLUTION.\r") + card("REMARK   2 RESOLUTION. 3.00"), -1.0f},
      {"text passes the line over",
       card("REMARK   2 RESOLUTION. ABC") + card("REMARK   2 RESOLUTION. 3.00"), 3.0f},
      {"a number behind column 72 is cut off",
       card(std::string("REMARK   2 RESOLUTION.") + std::string(50, ' ') + "1.5"), -1.0f},
      {"no remark", "", -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e = read_text(c.remarks + kAtom);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->resolution, c.resolution);
  }
}

TEST(ReaderHeader, LinePieces) {
  struct Case {
    const char* what;
    std::string text;
    int natoms;
  };
  const std::string eighty =
      atom_line(1, "CA", ' ', "ALA", 'A', 1);  // 80 characters and a line end
  std::string long_tail = eighty;
  // The insertion goes in front of the line end, so the first 80 characters make one atom line and
  // the 26 behind them are taken as the next. They hold no coordinates, yet the atom counts, which
  // gives 2.
  long_tail.insert(80, "ATOM      2  CA  GLY A   2");  // characters 81 on come back as a line
  std::string no_end = atom_line(1, "CA", ' ', "ALA", 'A', 1, ' ', 1, 2, 3, 1, 7.5);
  no_end.pop_back();
  const Case cases[] = {
      {"80 columns: the line end is an empty line", eighty + eighty, 2},
      {"the tail of a long line is a line of its own", long_tail, 2},
      {"last line without a line end", no_end, 1},
      {"empty file", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e = read_text(c.text);
    ASSERT_TRUE(e);
    int natoms = 0;
    for (int i = 0; i < e->nchains; ++i) natoms += e->chains[i].natoms;
    EXPECT_EQ(natoms, c.natoms);
  }
  Entry e = read_text(no_end);
  ASSERT_TRUE(e);
  // The B factor stands near the end of the atom line, so its value shows that the missing line
  // end costs no characters.
  EXPECT_EQ(e->chains[0].atoms[0].b_factor, 7.5f);
}

TEST(ReaderHeader, CarriageReturnAndCutAtColumn72) {
  Entry e = read_text("EXPDTA    NMR\r\n" + kAtom);
  ASSERT_TRUE(e);
  // The line feed is dropped but the carriage return stays as a character of the field: 4
  // characters and 56 blanks make up the 60 columns.
  EXPECT_EQ(std::string(e->experiment), "NMR\r" + std::string(56, ' '));
  // Columns 71-72 are not part of the experiment; a longer line is cut.
  e = read_text("EXPDTA    " + std::string(60, 'E') + "ZZZZZZZZZZZZZZZ\n" + kAtom);
  ASSERT_TRUE(e);
  EXPECT_EQ(std::string(e->experiment), std::string(60, 'E'));
}

TEST(ReaderHeader, HelixSheetTurnFields) {
  Entry e = read_text(
      card("HELIX    1  H1 ILE A   23  GLU A   34  1                                  12") +
      card("SHEET    2 BET 5 MET A   1  THR A   7 -1  N  MET A   1   O  THR A  12") +
      card("SHEET    1 BET 5 GLY A  10  VAL A  17  0") +
      card("TURN     1 T1  GLY A  47A LYS A  50") + kAtom);
  ASSERT_TRUE(e);
  const pdb_chain& c = e->chains[0];
  ASSERT_EQ(c.nsecstr, 4);
  // Sorted by first residue: strand 2 (1), strand 1 (10), helix (23), turn (47).
  const pdb_secstr* s = c.secstr;
  EXPECT_EQ(s[0].type, 1);  // SHEET 2 starts at residue 1
  EXPECT_EQ(s[0].serial, 2);
  EXPECT_STREQ(s[0].id, "BET");
  EXPECT_EQ(s[0].nstrands, 5);
  EXPECT_EQ(s[0].init_code, 'M');
  EXPECT_EQ(s[0].end_code, 'T');
  EXPECT_EQ(s[0].init_num, 1);
  EXPECT_EQ(s[0].end_num, 7);
  EXPECT_EQ(s[0].sense, -1);
  EXPECT_STREQ(s[0].cur_atom, "N");
  EXPECT_EQ(s[0].cur_code, 'M');
  EXPECT_EQ(s[0].cur_num, 1);
  EXPECT_EQ(s[0].cur_ins, ' ');
  EXPECT_STREQ(s[0].prev_atom, "O");
  EXPECT_EQ(s[0].prev_code, 'T');
  EXPECT_EQ(s[0].prev_chain, 'A');
  EXPECT_EQ(s[0].prev_num, 12);
  EXPECT_EQ(s[0].prev_ins, ' ');

  EXPECT_EQ(s[1].type, 1);  // the first strand: sense 0, no registration
  EXPECT_EQ(s[1].sense, 0);
  // Absent registration shows as zero bytes and a zero residue number, not as blanks.
  EXPECT_EQ(s[1].cur_atom[0], 0);
  EXPECT_EQ(s[1].prev_num, 0);
  EXPECT_EQ(s[1].cur_code, 0);

  EXPECT_EQ(s[2].type, 0);
  EXPECT_EQ(s[2].serial, 1);
  EXPECT_STREQ(s[2].id, "H1");
  EXPECT_EQ(s[2].init_code, 'I');
  EXPECT_EQ(s[2].chain_id, 'A');
  EXPECT_EQ(s[2].init_num, 23);
  EXPECT_EQ(s[2].init_ins, ' ');
  EXPECT_EQ(s[2].end_code, 'E');
  EXPECT_EQ(s[2].end_num, 34);
  // A helix has no strand sense; the field takes the number behind the last residue instead, the 1
  // after 34 on the card.
  EXPECT_EQ(s[2].sense, 1);
  EXPECT_EQ(s[2].nstrands, 0);

  EXPECT_EQ(s[3].type, 2);
  EXPECT_STREQ(s[3].id, "T1");
  EXPECT_EQ(s[3].init_num, 47);
  EXPECT_EQ(s[3].init_ins, 'A');
  EXPECT_EQ(s[3].end_code, 'K');
  EXPECT_EQ(s[3].end_num, 50);
  EXPECT_EQ(s[3].sense, 0);
}

TEST(ReaderHeader, IdentifierWords) {
  // Three-letter sheet id touching a two-digit strand count: one word.
  Entry e = read_text(card("SHEET    1 ABC10 GLY A  10  VAL A  17  0") + kAtom);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->chains[0].nsecstr, 1);
  EXPECT_STREQ(e->chains[0].secstr[0].id, "ABC10");
  // The count was swallowed by the identifier word, so it stays 0 instead of 10.
  EXPECT_EQ(e->chains[0].secstr[0].nstrands, 0);
  // A word longer than 7 characters keeps its first 7 and nothing overruns.
  // (Its letters reach column 23, so column 20 gives the chain 'I'.)
  e = read_text(card("HELIX    1 ABCDEFGHIJKL ILE A   23  GLU A   34  1") +
                atom_line(1, "CA", ' ', "ALA", 'I', 1));
  ASSERT_TRUE(e);
  ASSERT_EQ(e->chains[0].nsecstr, 1);
  EXPECT_STREQ(e->chains[0].secstr[0].id, "ABCDEFG");
  EXPECT_EQ(e->chains[0].secstr[0].chain_id, 'I');
  EXPECT_EQ(e->chains[0].secstr[0].init_code, 'X');  // "KL" is no residue name
}

TEST(ReaderHeader, SecondaryStructureOrder) {
  const std::string atoms =
      atom_line(1, "CA", ' ', "ALA", 'A', 1) + atom_line(2, "CA", ' ', "ALA", 'B', 1);
  // Each helix goes to its own chain and is sorted there by its first residue. Chain A gets 50,
  // 50, 20 and ends as serials 5, 3, 4; chain B gets 30, 10 and ends as 2, 1. The sort has to be
  // stable to keep 3 in front of 4.
  Entry e = read_text(card("HELIX    1  H1 ILE B   30  GLU B   34  1") +
                      card("HELIX    2  H2 ILE B   10  GLU B   14  1") +
                      card("HELIX    3  H3 ILE A   50  GLU A   54  1") +
                      card("HELIX    4  H4 ILE A   50  GLU A   60  1") +
                      card("HELIX    5  H5 ILE A   20  GLU A   24  1") + atoms);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 2);
  ASSERT_EQ(e->chains[0].nsecstr, 3);
  EXPECT_EQ(e->chains[0].secstr[0].serial, 5);
  EXPECT_EQ(e->chains[0].secstr[1].serial, 3);  // equal keys keep file order
  EXPECT_EQ(e->chains[0].secstr[2].serial, 4);
  ASSERT_EQ(e->chains[1].nsecstr, 2);
  EXPECT_EQ(e->chains[1].secstr[0].serial, 2);
  EXPECT_EQ(e->chains[1].secstr[1].serial, 1);
}

TEST(ReaderHeader, SsbondFieldsAndFiling) {
  const std::string atoms =
      atom_line(1, "CA", ' ', "CYS", 'A', 3) + atom_line(2, "CA", ' ', "CYS", 'B', 8);
  Entry e = read_text(card("SSBOND   1 CYS A    3    CYS B    8A") +
                      card("SSBOND   2 CYS A    3    CYS A   40") +
                      card("SSBOND   3 CYS C    3    CYS C   40") + atoms);
  ASSERT_TRUE(e);
  // A bond between two chains stays with the entry, one within a chain goes to that chain. Residue
  // 40 has no atoms here, yet bond 2 is filed: the chain identifiers decide.
  ASSERT_EQ(e->nssbonds, 1);
  const pdb_ssbond& b = e->ssbonds[0];
  EXPECT_EQ(b.serial, 1);
  EXPECT_EQ(b.chain1, 'A');
  EXPECT_EQ(b.res_num1, 3);
  EXPECT_EQ(b.ins1, ' ');
  EXPECT_EQ(b.chain2, 'B');
  EXPECT_EQ(b.res_num2, 8);
  EXPECT_EQ(b.ins2, 'A');
  ASSERT_EQ(e->chains[0].nssbonds, 1);
  EXPECT_EQ(e->chains[0].ssbonds[0].serial, 2);
  EXPECT_EQ(e->chains[1].nssbonds, 0);  // chain C's bond has no chain to go to
}

TEST(ReaderHeader, CannotOpen) {
  // Each capture is ended by reading it before the next one starts, because googletest allows one
  // stderr capture at a time.
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_pdb("/nonexistent/x.pdb", 0, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? get_pdb(): Cannot open /nonexistent/x.pdb\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_pdb(PROTKIT_TEST_DATA, 0, 0), nullptr);  // a directory opens but cannot be read
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("? get_pdb(): Cannot open ") + PROTKIT_TEST_DATA + "\n");
}

}  // namespace
