// put_pdb: card layouts, ordering, counts and the wide-value cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdb_fixture.h"

namespace {

using namespace structfile_test;

// The record text of each line (columns 1-72, trailing blanks dropped).
std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> out;
  for (std::string line : split_lines(text)) {
    line = line.substr(0, 72);
    // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the line
    // becomes empty.
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
  }
  return out;
}

// Keeps the matches in file order and compares the prefix as given, blanks included, so "REMARK
// 2" picks one kind of remark. A line shorter than the prefix does not match.
std::vector<std::string> starting_with(const std::vector<std::string>& lines,
                                       const std::string& name) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.compare(0, name.size(), name) == 0) out.push_back(l);
  return out;
}

// Copies the items byte by byte into a malloc block, so T must be trivially copyable. The caller
// owns the block; the tests below hand it to an entry and have to set the matching item count
// themselves.
template <class T>
T* heap_array(const std::vector<T>& items) {
  T* p = static_cast<T*>(std::malloc(items.size() * sizeof(T)));
  std::memcpy(p, items.data(), items.size() * sizeof(T));
  return p;
}

// Compares the whole text, so a shift of one column anywhere fails. Each line has 72 columns of
// record text, then the stamp and the line number in four columns each. The MASTER counts that are
// not 0 are 3 remarks, 3 ATOM lines, 1 TER line and 1 SEQRES line. The residue letter X comes out
// as XXX.
TEST(Writer, WholeFileLayout) {
  Entry e = make_entry(
      {{make_atom(5, "N", 'M', 1, 1.5f, -2.25f, 3.125f), make_atom(6, "CA", 'M', 1, 10, 20, 30),
        make_atom(7, "HD21", 'X', 2, -999.5f, 0, 0)}},
      "A");
  std::strcpy(e->classification, "TEST CLASS");
  std::strcpy(e->dep_date, "01-JAN-00");
  e->resolution = 2.5f;
  // compound is a heap string, so the old one is freed before strdup replaces it; the texts above
  // are copied into place instead.
  free(e->compound);
  e->compound = strdup("MOL_ID: 1;");
  const std::string expected =
      "HEADER    TEST CLASS                              01-JAN-00   TEST      TEST   1\n"
      "COMPND    MOL_ID: 1;                                                    TEST   2\n"
      "EXPDTA    X-RAY DIFFRACTION                                             TEST   3\n"
      "REMARK   1 NOT A GENUINE PDB ENTRY!                                     TEST   4\n"
      "REMARK   2 RESOLUTION. 2.50 ANGSTROMS.                                  TEST   5\n"
      "REMARK   4 made by hand                                                 TEST   6\n"
      "SEQRES   1 A    2  MET XXX                                              TEST   7\n"
      "ATOM      5  N   MET A   1       1.500  -2.250   3.125  1.00  0.00      TEST   8\n"
      "ATOM      6  CA  MET A   1      10.000  20.000  30.000  1.00  0.00      TEST   9\n"
      "ATOM      7 HD21 XXX A   2    -999.500   0.000   0.000  1.00  0.00      TEST  10\n"
      "TER       4      XXX A   2                                              TEST  11\n"
      "MASTER        3    0    0    0    0    0    0    0    3    1    0    1  TEST  12\n"
      "END                                                                     TEST  13\n";
  EXPECT_EQ(written(*e, {"made by hand"}), expected);
}

TEST(Writer, ContinuedTextAndResolution) {
  Entry e = make_entry({{make_atom(1, "CA", 'A', 1)}}, "A");
  free(e->compound);
  // 61 characters, one more than the first COMPND line takes, so the b lands on a continuation
  // line numbered 2.
  e->compound = strdup((std::string(60, 'a') + "b").c_str());
  struct Case {
    float resolution;
    const char* line;
  };
  // A negative resolution gives the words NOT APPLICABLE, while 0 is printed as a number like 2.5.
  const Case cases[] = {{-1.0f, "REMARK   2 RESOLUTION. NOT APPLICABLE."},
                        {0.0f, "REMARK   2 RESOLUTION. 0.00 ANGSTROMS."},
                        {2.5f, "REMARK   2 RESOLUTION. 2.50 ANGSTROMS."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    e->resolution = c.resolution;
    const auto lines = records(written(*e));
    const auto compnd = starting_with(lines, "COMPND");
    ASSERT_EQ(compnd.size(), 2u);
    EXPECT_EQ(compnd[1], "COMPND   2b");
    EXPECT_EQ(starting_with(lines, "REMARK   2"), std::vector<std::string>{c.line});
  }
}

// The remark text starts in column 12, so 61 characters end exactly in column 72. A longer remark
// is dropped whole, not cut, and a null pointer in the list is passed over.
TEST(Writer, RemarksOfAtMost61Characters) {
  Entry e = make_entry({{make_atom(1, "CA", 'A', 1)}}, "A");
  const std::string ok(61, 'r');
  const std::string too_long(62, 'l');
  const auto lines = records(written(*e, {ok.c_str(), too_long.c_str(), nullptr}));
  EXPECT_EQ(starting_with(lines, "REMARK   4"), std::vector<std::string>{"REMARK   4 " + ok});
  // The first MASTER count covers REMARK 1, REMARK 2 and the one accepted remark; the dropped ones
  // must not be counted.
  EXPECT_EQ(starting_with(lines, "MASTER")[0].substr(10, 5), "    3");
}

// A line holds 13 residues, so 27 of them give lines of 13, 13 and 1, and the chain's total of 27
// is repeated on the last line as on the first.
TEST(Writer, Seqres) {
  std::vector<pdb_atom> atoms;
  for (int i = 1; i <= 27; ++i) atoms.push_back(make_atom(i, "CA", 'G', i));
  Entry e = make_entry({atoms, {}}, "AB");
  const auto seqres = starting_with(records(written(*e)), "SEQRES");
  ASSERT_EQ(seqres.size(), 3u);  // chain B has no residues, so no lines
  EXPECT_EQ(seqres[0], "SEQRES   1 A   27  GLY GLY GLY GLY GLY GLY GLY GLY GLY GLY GLY GLY GLY");
  EXPECT_EQ(seqres[2], "SEQRES   3 A   27  GLY");
}

// Names of one to three letters start in the second of the four name columns, a four-letter name
// in the first. The TER serials run on across chains: A's three atoms count as 1 to 3 and its TER
// as 4, C's two atoms as 5 and 6 and its TER as 7. The atoms' own serials, 10 to 41, play no part
// in this.
TEST(Writer, AtomNamesAndTerSerials) {
  Entry e = make_entry(
      {{make_atom(10, "CA", 'A', 1), make_atom(11, "HD21", 'N', 2), make_atom(12, "N", 'N', 2)},
       {},
       {make_atom(40, "CA", 'G', 1), make_atom(41, "CA", 'G', 2)}},
      "ABC");
  const auto lines = records(written(*e));
  const auto atoms = starting_with(lines, "ATOM");
  ASSERT_EQ(atoms.size(), 5u);
  EXPECT_EQ(atoms[0].substr(12, 4), " CA ");
  EXPECT_EQ(atoms[1].substr(12, 4), "HD21");
  EXPECT_EQ(atoms[2].substr(12, 4), " N  ");
  // No TER for the chain without atoms; TER serials count ATOM and TER lines.
  EXPECT_EQ(starting_with(lines, "TER"),
            (std::vector<std::string>{"TER       4      ASN A   2", "TER       7      GLY C   2"}));
}

// The list is deliberately mixed: the file must group it into helices, sheets and turns. Sheet A
// comes before sheet B although its serial is the larger, so the serial does not decide the order.
TEST(Writer, SecondaryStructureOrderAndRegistration) {
  Entry e = make_entry({{make_atom(1, "CA", 'A', 1)}}, "A");
  // Types 0, 1 and 2 come out as HELIX, SHEET and TURN. The braces zero all other fields, which is
  // why the expected lines show residue number 0; sense and prev_num also stay 0 until set below.
  auto make = [](int type, int serial, const char* id) {
    pdb_secstr s{};
    s.type = type;
    s.serial = serial;
    std::strcpy(s.id, id);
    s.chain_id = 'A';
    s.init_code = 'G';
    s.end_code = 'V';
    s.init_ins = s.end_ins = ' ';
    return s;
  };
  std::vector<pdb_secstr> list = {make(0, 2, "H2"), make(1, 1, "B"), make(0, 1, "H1"),
                                  make(1, 2, "A"), make(2, 1, "T1")};
  // list[1] is sheet B and list[3] is sheet A; in the file they come out the other way round, as
  // sheets[1] and sheets[0].
  list[1].sense = -1;  // sense but prev_num 0: no registration
  list[3].sense = 1;
  list[3].prev_num = 12;
  list[3].cur_num = 3;
  std::strcpy(list[3].cur_atom, "N");
  std::strcpy(list[3].prev_atom, "OG1");
  list[3].cur_code = 'M';
  list[3].prev_code = 'T';
  list[3].prev_chain = 'A';
  list[3].cur_ins = list[3].prev_ins = ' ';
  e->chains[0].secstr = heap_array(list);
  e->chains[0].nsecstr = static_cast<int>(list.size());
  const auto lines = records(written(*e));
  std::vector<std::string> order;
  for (const auto& l : lines)
    if (l.rfind("HELIX", 0) == 0 || l.rfind("SHEET", 0) == 0 || l.rfind("TURN", 0) == 0)
      order.push_back(l.substr(0, 14));
  EXPECT_EQ(order, (std::vector<std::string>{"HELIX    1  H1", "HELIX    2  H2", "SHEET    2   A",
                                             "SHEET    1   B", "TURN     1  T1"}));
  const auto sheets = starting_with(lines, "SHEET");
  EXPECT_EQ(sheets[0], "SHEET    2   A 0 GLY A   0  VAL A   0  1  N  MET A   3   OG1THR A  12");
  EXPECT_EQ(sheets[1], "SHEET    1   B 0 GLY A   0  VAL A   0 -1");
  // Three neighbouring MASTER counts of five columns each: helices, sheets and turns.
  EXPECT_EQ(starting_with(lines, "MASTER")[0].substr(25, 15), "    2    2    1");
}

TEST(Writer, ConectRows) {
  // A row: key in columns 7-11, partners at 32-36 and 47-51.
  auto row = [](int key, int p32, int p47) {
    std::string line = "CONECT" + std::string(66, ' ');
    auto put = [&line](int column, int value) {
      const std::string v = std::to_string(value);
      // Right-justifies the value in five columns. column counts from 1, so 20 at column 7 goes to
      // index 7 + 4 - 2 = 9 and ends in column 11.
      line.replace(column + 4 - v.size(), v.size(), v);
    };
    put(7, key);
    if (p32 != 0) put(32, p32);
    if (p47 != 0) put(47, p47);
    // records() drops trailing blanks, so the expected row has to drop them too.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  };
  struct Case {
    std::vector<pdb_hbond> pairs;
    std::vector<std::string> lines;
  };
  // A pair {10, 20} puts 10 at column 47 of the row for 20, then 20 at column 32 of the row for
  // 10. With {10, 30} added, column 32 of the row for 10 is taken, so a second row for 10 is
  // opened. The reversed pair {20, 10} finds the other column free in both rows and fills it, so
  // two rows are enough.
  const Case cases[] = {
      {{{10, 20}}, {row(20, 0, 10), row(10, 20, 0)}},
      {{{10, 20}, {10, 30}}, {row(20, 0, 10), row(10, 20, 0), row(30, 0, 10), row(10, 30, 0)}},
      {{{10, 20}, {20, 10}}, {row(20, 10, 10), row(10, 20, 20)}},
      {{{10, 20}, {10, 20}},
       {row(20, 0, 10), row(10, 20, 0)}},  // a pair placed twice changes nothing
  };
  // Checks the helper itself against a line written out by hand, since the expected rows all come
  // from it.
  EXPECT_EQ(row(20, 0, 10), "CONECT   20" + std::string(38, ' ') + "10");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    // No atom has serial 20, yet its rows are expected: a pair is written from its numbers alone.
    Entry e = make_entry({{make_atom(10, "CA", 'A', 1), make_atom(30, "CA", 'A', 2)}}, "A");
    e->hbonds = heap_array(c.pairs);
    e->nhbonds = static_cast<int>(c.pairs.size());
    const auto lines = records(written(*e));
    EXPECT_EQ(starting_with(lines, "CONECT"), c.lines);
    EXPECT_EQ(starting_with(lines, "MASTER")[0].substr(60, 5),
              "    " + std::to_string(c.lines.size()));
  }
}

TEST(Writer, LineNumbersBeyond9999) {
  std::vector<pdb_atom> atoms;
  // Halving i keeps the residue numbers at 5000 or below, so they fit their four columns and the
  // 80-column check sees only the effect of the line numbers.
  for (int i = 1; i <= 10000; ++i) atoms.push_back(make_atom(i, "CA", 'A', i / 2));
  Entry e = make_entry({atoms}, "A");
  const auto lines = split_lines(written(*e));
  for (const auto& l : lines) ASSERT_EQ(l.size(), 80u) << l;
  // The line number runs modulo 10000 in its four columns.
  EXPECT_EQ(lines[9998].substr(72), "TEST9999");
  EXPECT_EQ(lines[9999].substr(72), "TEST   0");
  EXPECT_EQ(lines[10000].substr(72), "TEST   1");
  // The last number is the count of lines modulo 10000, padded on the left to four columns; a file
  // of 10390 lines would end in "TEST 390".
  EXPECT_EQ(lines.back().substr(72),
            "TEST" + std::to_string(lines.size() % 10000)
                         .insert(0, 4 - std::to_string(lines.size() % 10000).size(), ' '));
}

TEST(Writer, ValuesTooWideForTheirColumns) {
  Entry e = make_entry(
      {{make_atom(1, "CA", 'A', 1, 123456.7f, -234567.5f, 1234567.0f), make_atom(2, "CA", 'A', 2)}},
      "A");
  // GoogleTest allows one stderr capture at a time, so each must be collected before the next one
  // starts.
  testing::internal::CaptureStderr();
  const auto lines = split_lines(written(*e));
  const std::string messages = testing::internal::GetCapturedStderr();
  const auto atoms = starting_with(lines, "ATOM");
  ASSERT_EQ(atoms.size(), 2u);
  // Written whole with the stamp behind it; the next line is untouched.
  EXPECT_NE(atoms[0].find("123456.703-234567.5001234567.000  1.00  0.00"), std::string::npos);
  // The coordinates take 10 + 11 + 11 = 32 columns in place of 24, so the text ends at 30 + 32 +
  // 12 = 74, past column 72. The stamp moves with it and has to be looked for from the end of the
  // line.
  EXPECT_EQ(atoms[0].substr(atoms[0].size() - 8), "TEST   6");
  EXPECT_EQ(atoms[1].size(), 80u);
  EXPECT_EQ(atoms[1].substr(72), "TEST   7");
  EXPECT_EQ(messages, "! put_pdb: line 6 has values wider than their columns\n");

  // Many wide lines: still one warning, with the count.
  std::vector<pdb_atom> far;
  for (int i = 1; i <= 500; ++i) far.push_back(make_atom(i, "CA", 'A', i, 20000.0f));
  Entry many = make_entry({far}, "A");
  testing::internal::CaptureStderr();
  written(*many);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "! put_pdb: line 44 has values wider than their columns, and 499 more lines\n");

  // Wide values within 72 columns shift the columns behind them: reported too.
  struct Case {
    pdb_atom atom;
    const char* text;
    const char* messages;
  };
  const char* atom_line_wide = "! put_pdb: line 6 has values wider than their columns\n";
  const Case cases[] = {
      // Serials and residue numbers beyond their columns go out in hybrid-36.
      {make_atom(100000, "CA", 'A', 1), "ATOM  A0000  CA  ALA A   1       0.000",
       "! put_pdb: 1 value written in hybrid-36 to fit their columns\n"},
      {make_atom(1, "CA", 'A', 10000), "ATOM      1  CA  ALA AA000       0.000",
       "! put_pdb: 2 values written in hybrid-36 to fit their columns\n"},  // the TER line too
      // Negative numbers have no hybrid-36 form: one warning for the ATOM
      // and the TER line.
      {make_atom(1, "CA", 'A', -1000), "ATOM      1  CA  ALA A-1000",
       "! put_pdb: line 6 has values wider than their columns, and 1 more line\n"},
      {make_atom(-10000, "CA", 'A', 1), "ATOM  -10000  CA  ALA A   1", atom_line_wide},
      {make_atom(1, "CA", 'A', 1, 10000.0f), "ATOM      1  CA  ALA A   1    10000.000   0.000",
       atom_line_wide},
      {make_atom(1, "CA", 'A', 1, 9999.999f, -999.999f),
       "ATOM      1  CA  ALA A   1    9999.999-999.999", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Entry one = make_entry({{c.atom}}, "A");
    testing::internal::CaptureStderr();
    // Uses the raw lines, not records(), so that nothing is cut from a line whose columns have
    // shifted.
    const auto atom_lines = starting_with(split_lines(written(*one)), "ATOM");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    ASSERT_EQ(atom_lines.size(), 1u);
    EXPECT_EQ(atom_lines[0].rfind(c.text, 0), 0u) << atom_lines[0];
  }
}

// put_structure refuses what put_pdb writes whole: a value wider than its
// columns leaves the file as it was, names the atom and returns -3, in
// both layouts; hybrid-36 still takes large serials and residue numbers.
TEST(Writer, PutStructureRefusesValuesWiderThanTheirColumns) {
  const std::string kept = "kept\n";
  const char* advice = "; nothing written (mmCIF holds any value)\n";
  pdb_atom charged = make_atom(7, "FE", 'X', 3);
  charged.charge = 12;
  pdb_atom inserted = make_atom(8, "CA", 'A', 4, 0.0f, 0.0f, -1000.0f);
  // The insertion code has to show in the message, as residue 4B.
  inserted.ins_code = 'B';
  struct Case {
    pdb_atom atom;
    std::string messages;  // empty: written
  };
  const Case cases[] = {
      {make_atom(1, "CA", 'A', 1, 1e7f),
       "? put_structure: atom 1 CA (ALA A 1): x 10000000.000 does not fit its PDB columns"},
      {make_atom(2, "CB", 'A', 1, 0.0f, -1000.0f),
       "? put_structure: atom 2 CB (ALA A 1): y -1000.000 does not fit its PDB columns"},
      {inserted,
       "? put_structure: atom 8 CA (ALA A 4B): z -1000.000 does not fit its PDB columns"},
      // The stamped cards have no charge columns.
      {charged, "? put_structure: atom 7 FE (XXX A 3): charge 12 does not fit its PDB columns"},
      {make_atom(-10000, "CA", 'A', 1),
       "? put_structure: atom -10000 CA (ALA A 1): serial -10000 does not fit its PDB columns"},
      {make_atom(3, "CA", 'A', -1000),
       "? put_structure: atom 3 CA (ALA A -1000): residue number -1000 does not fit its PDB "
       "columns"},
      {make_atom(100000, "CA", 'A', 10000, 9999.999f, -999.999f), ""},
  };
  for (const bool stamped : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.messages + (stamped ? " (stamped)" : ""));
      Entry one = make_entry({{c.atom}}, "A");
      const std::string path = scratch_path("refused.pdb");
      // Written afresh for each case, because a case that succeeds replaces the content that the
      // refused ones are checked against.
      write_file(path, kept);
      write_options options = write_defaults;
      options.stamped = stamped ? 1 : 0;
      testing::internal::CaptureStderr();
      const int result = put_structure(path.c_str(), one.get(), nullptr, 0, &options);
      const std::string err = testing::internal::GetCapturedStderr();
      // Two kinds of case are written: the last one, where hybrid-36 takes the numbers and both
      // coordinates are exactly eight characters wide, and the charge of 12 in the stamped layout.
      if (c.messages.empty() || (stamped && c.atom.charge != 0)) {
        EXPECT_EQ(result, 0) << err;
        EXPECT_NE(read_file(path), kept);
        continue;
      }
      EXPECT_EQ(result, -3);
      EXPECT_EQ(err, c.messages + advice);
      EXPECT_EQ(read_file(path), kept);
    }
  }
  // Another record: the line is named; a new file is not made.
  Entry helix = make_entry({{make_atom(1, "CA", 'A', 1)}}, "A");
  // The zeroed residue codes come out as XXX and the residue numbers as 0 in the expected message;
  // only the serial of 1000 is too wide.
  pdb_secstr s{};
  s.type = 0;
  s.serial = 1000;
  std::strcpy(s.id, "H1");
  s.chain_id = 'A';
  helix->chains[0].secstr = heap_array(std::vector<pdb_secstr>{s});
  helix->chains[0].nsecstr = 1;
  const std::string path = scratch_path("not_made.pdb");
  testing::internal::CaptureStderr();
  EXPECT_EQ(put_structure(path.c_str(), helix.get(), nullptr, 0, nullptr), -3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? put_structure: line 4 (HELIX  1000  H1 XXX A    0  XXX A    0) has values wider "
            "than their columns" + std::string(advice));
  // A null result from fopen shows that the refusal came before any file was made.
  EXPECT_EQ(std::fopen(path.c_str(), "r"), nullptr);
}

// Coordinates go out as "%8.3f" would write them, ties and signs included.
TEST(Writer, CoordinateTexts) {
  struct Case {
    float value;
    const char* text;
  };
  // 0.0625 and 0.1875 are exact in binary, so they are true ties and go to the even digit: 0.062
  // and 0.188. 12.3455f lies just below its decimal value and goes down to 12.345. Small negative
  // values keep their sign, and -999.9995f rounds up to nine characters.
  const Case cases[] = {{0.0625f, "   0.062"},  {0.1875f, "   0.188"},    {-0.0f, "  -0.000"},
                        {-0.0004f, "  -0.000"}, {12.3455f, "  12.345"},   {-999.9995f, "-1000.000"},
                        {1e-30f, "   0.000"},   {1234.5677f, "1234.568"}, {0.0005f, "   0.001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char reference[64];
    // Proves the expected text against the C library first, so that a wrong table entry is not
    // taken for a fault of the writer.
    std::snprintf(reference, sizeof reference, "%8.3f", static_cast<double>(c.value));
    ASSERT_STREQ(reference, c.text);
    // The value that rounds to -1000.000 is too wide and brings a warning, which does not matter
    // here; the capture keeps it out of the test output.
    testing::internal::CaptureStderr();
    Entry one = make_entry({{make_atom(1, "CA", 'A', 1, c.value)}}, "A");
    const std::string line = starting_with(split_lines(written(*one)), "ATOM")[0];
    testing::internal::GetCapturedStderr();
    const std::string x = line.substr(30, std::strlen(c.text));
    EXPECT_EQ(x, c.text);
  }
}

// The results of put_pdb_checked seen here are 1 for nothing to write, -1 for a file that cannot
// be opened and -2 for a failed write. With nothing to write, the path is not even created.
TEST(Writer, NothingToWriteAndCannotOpen) {
  const std::string path = scratch_path("none.pdb");
  put_pdb(path.c_str(), nullptr, nullptr, 0);
  Entry empty = make_entry({}, "");
  put_pdb(path.c_str(), empty.get(), nullptr, 0);
  EXPECT_EQ(std::fopen(path.c_str(), "r"), nullptr);  // no file created
  EXPECT_EQ(put_pdb_checked(path.c_str(), empty.get(), nullptr, 0), 1);

  Entry e = make_entry({{make_atom(1, "CA", 'A', 1)}}, "A");
  testing::internal::CaptureStderr();
  put_pdb("/nonexistent/dir/out.pdb", e.get(), nullptr, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? put_pdb: Cannot open /nonexistent/dir/out.pdb\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(put_pdb_checked("/nonexistent/dir/out.pdb", e.get(), nullptr, 0), -1);
  testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  // /dev/full is a Linux device that opens normally and fails writes with "no space left", so this
  // reaches the write error and not the open error.
  EXPECT_EQ(put_pdb_checked("/dev/full", e.get(), nullptr, 0), -2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "? put_pdb: Cannot write /dev/full\n");
}

TEST(Writer, ZeroCharactersGoOutAsBlanks) {
  pdb_atom a = make_atom(1, "CA", 'A', 1);
  a.alt_loc = 0;
  a.ins_code = 0;
  // The length is given because a plain "\0" literal would make an empty string, with no
  // identifier for the chain.
  Entry e = make_entry({{a}}, std::string(1, '\0'));
  const std::string text = written(*e);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(starting_with(records(text), "ATOM")[0],
            "ATOM      1  CA  ALA     1       0.000   0.000   0.000  1.00  0.00");
}

}  // namespace
