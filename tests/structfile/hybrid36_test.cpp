// Hybrid-36 serial and residue numbers: the encoding at its boundaries, the
// reader's columns, and trees written and read back without a column
// shifting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hybrid36.h"
#include "pdb_fixture.h"

namespace structfile_test {
namespace {

using protkit::structfile::hy36_put;
using protkit::structfile::hy36_read;

// One value with the result hy36_put must give for it in width columns. Decimal text is padded on
// the left with blanks to the width, while a value beyond both ranges is written as its plain
// decimal digits and so comes out wider than the field.
struct Code {
  long long value;
  std::size_t width;
  const char* text;
  int kind;  // 0 decimal, 1 hybrid-36, -1 beyond both
};

// The rows sit on both sides of each change of form. In 5 columns the capitals start at 100000 and
// cover 26 * 36^4 = 43670016 values, so the small letters start at 43770016 and end at 87440031.
// In 4 columns the same sum with 26 * 36^3 = 1213056 gives 10000, 1223056 and 2436111. Within a
// range the digits count in base 36: 15532 is 5532 past A000, and 5532 = 4 * 1296 + 9 * 36 + 24,
// which is A49O.
const Code kCodes[] = {
    {0, 5, "    0", 0},        {99999, 5, "99999", 0},      {100000, 5, "A0000", 1},
    {100001, 5, "A0001", 1},   {100035, 5, "A000Z", 1},     {100036, 5, "A0010", 1},
    {1779616, 5, "B0000", 1},  {43770015, 5, "ZZZZZ", 1},   {43770016, 5, "a0000", 1},
    {43770017, 5, "a0001", 1}, {87440031, 5, "zzzzz", 1},   {87440032, 5, "87440032", -1},
    {-9999, 5, "-9999", 0},    {-10000, 5, "-10000", -1},   {0, 4, "   0", 0},
    {9999, 4, "9999", 0},      {10000, 4, "A000", 1},       {10001, 4, "A001", 1},
    {15532, 4, "A49O", 1},     {1223055, 4, "ZZZZ", 1},     {1223056, 4, "a000", 1},
    {2436111, 4, "zzzz", 1},   {2436112, 4, "2436112", -1}, {-999, 4, "-999", 0},
    {-1000, 4, "-1000", -1},
};

TEST(Hybrid36, EncodingAtEveryBoundary) {
  for (const Code& c : kCodes) {
    SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
    std::string text;
    EXPECT_EQ(hy36_put(text, c.value, c.width), c.kind);
    EXPECT_EQ(text, c.text);
    // Only hybrid-36 rows are read back, because hy36_read refuses decimal text.
    if (c.kind == 1) {
      int back = -1;
      EXPECT_TRUE(hy36_read(text.c_str(), c.width, back));
      EXPECT_EQ(back, c.value);
    }
  }
}

TEST(Hybrid36, EveryValueComesBack) {
  // A stride that visits every digit position and both cases.
  for (const std::size_t width : {4u, 5u}) {
    const long long top = width == 5 ? 87440031 : 2436111;
    const long long first = width == 5 ? 100000 : 10000;
    // The first 50000 values are taken one by one, more than 36^3 = 46656, so the last three
    // digits pass through all their combinations. After that the step is 997, which shares no
    // factor with 36, so the last digit keeps changing while the loop reaches the small letters in
    // reasonable time.
    for (long long v = first; v <= top; v += (v < first + 50000 ? 1 : 997)) {
      std::string text;
      ASSERT_EQ(hy36_put(text, v, width), 1) << v;
      ASSERT_EQ(text.size(), width);
      int back = -1;
      ASSERT_TRUE(hy36_read(text.c_str(), width, back)) << text;
      ASSERT_EQ(back, v) << text;
    }
  }
}

// The last literal is split because "\000" would be a single octal escape; in two pieces it is a
// NUL followed by two zeros, which a reader that passed over the NUL would take for digits. A
// refused text must also leave the output value alone, hence the 7.
TEST(Hybrid36, TextsThatAreNoHybrid36) {
  // Decimal text is for the decimal reader; mixed case, blanks inside and
  // short fields are nothing.
  for (const char* text : {"12345", " A000", "A00a", "a00A", "A 00", "A00", "-A000", "A00-0", "",
                           "A0\0"
                           "00"}) {
    SCOPED_TRACE(text);
    int value = 7;
    EXPECT_FALSE(hy36_read(text, 5, value));
    EXPECT_EQ(value, 7);
  }
}

// ATOM lines with the serial and residue number columns as given.
std::string atom_text(const std::string& serial, const std::string& res_num, float x = 1.5f) {
  // The replacements are by position, so serial must be exactly 5 characters and res_num exactly
  // 4; any other length would shift the insertion code and the coordinates behind them.
  std::string line = atom_line(1, "CA", ' ', "ALA", 'A', 1, ' ', x, -2.25f, 3.125f);
  line.replace(6, 5, serial);
  line.replace(22, 4, res_num);
  return line;
}

TEST(Hybrid36, ReaderTakesTheColumns) {
  struct Case {
    const char* serial;
    const char* res_num;
    int want_serial;
    int want_res;
  };
  const Case cases[] = {
      {"99999", "9999", 99999, 9999},
      {"A0000", "A000", 100000, 10000},
      {"A0001", "A001", 100001, 10001},
      {"ZZZZZ", "ZZZZ", 43770015, 1223055},
      {"a0000", "a000", 43770016, 1223056},
      {"zzzzz", "zzzz", 87440031, 2436111},
      {"    7", "  -3", 7, -3},
      {"A00a0", "A0a0", 0, 0},  // mixed case: read as today, as nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.serial) + " " + c.res_num);
    Entry e = read_text(atom_text(c.serial, c.res_num));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->nchains, 1);
    ASSERT_EQ(e->chains[0].natoms, 1);
    const pdb_atom& a = e->chains[0].atoms[0];
    EXPECT_EQ(a.serial, c.want_serial);
    EXPECT_EQ(a.res_num, c.want_res);
    // The fields behind the residue number show that reading it took four columns and no more.
    EXPECT_EQ(a.ins_code, ' ');
    EXPECT_FLOAT_EQ(a.x, 1.5f);
    EXPECT_FLOAT_EQ(a.z, 3.125f);
  }
}

// The CONECT card leaves the first four partner fields blank. A partner at offset 31 becomes atom2
// of a hydrogen bond whose atom1 is the card's own atom; a partner at offset 46 becomes atom1,
// with the card's atom as atom2.
TEST(Hybrid36, ConectAndAnnotationRecords) {
  const std::string text =
      card("HELIX    1  H1 ALA A A000  GLY A A002  1") +
      card("SHEET    1   S 1 ALA AA000  GLY AA001B 0") +
      card("TURN     1  T1 ALA AA000  GLY AA001") + card("SSBOND   1 CYS A A000    CYS A A001C") +
      atom_text("A0000", "A000") + atom_text("A0001", "A001") + atom_text("A0002", "A002") +
      card("CONECTA0000" + std::string(20, ' ') + "A0001" + std::string(10, ' ') + "A0002");
  Entry e = read_text(text);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 1);
  const pdb_chain& c = e->chains[0];
  ASSERT_EQ(c.nsecstr, 3);
  EXPECT_EQ(c.secstr[0].init_num, 10000);
  EXPECT_EQ(c.secstr[0].end_num, 10002);
  EXPECT_EQ(c.secstr[1].end_num, 10001);
  EXPECT_EQ(c.secstr[1].end_ins, 'B');
  EXPECT_EQ(c.secstr[2].end_num, 10001);
  ASSERT_EQ(c.nssbonds, 1);
  EXPECT_EQ(c.ssbonds[0].res_num1, 10000);
  EXPECT_EQ(c.ssbonds[0].res_num2, 10001);
  EXPECT_EQ(c.ssbonds[0].ins2, 'C');
  ASSERT_EQ(c.nhbonds, 2);
  EXPECT_EQ(c.hbonds[0].atom1, 100002);
  EXPECT_EQ(c.hbonds[0].atom2, 100000);
  EXPECT_EQ(c.hbonds[1].atom1, 100000);
  EXPECT_EQ(c.hbonds[1].atom2, 100001);
}

TEST(Hybrid36, WrittenTreesKeepEveryColumn) {
  // Serials and residue numbers pair up by index: the last decimal value, the first and last with
  // capitals, then the first and last with small letters.
  const int serials[] = {99999, 100000, 43770015, 43770016, 87440031};
  const int res_nums[] = {9999, 10000, 1223055, 1223056, 2436111};
  std::vector<pdb_atom> atoms;
  for (int i = 0; i < 5; ++i)
    atoms.push_back(make_atom(serials[i], "CA", 'G', res_nums[i], 10.0f * i, -1.5f, 2.25f));
  Entry e = make_entry({atoms}, "B");
  e->chains[0].hbonds = static_cast<pdb_hbond*>(std::malloc(sizeof(pdb_hbond)));
  // A bond names its atoms by serial number, not by index; these are the second and the fifth
  // atom.
  e->chains[0].hbonds[0] = pdb_hbond{100000, 87440031};
  e->chains[0].nhbonds = 1;
  testing::internal::CaptureStderr();
  const std::string text = written(*e);
  // Serials of 4 atoms, residue numbers of 4 and of the TER line, and the
  // keys and partners of the two CONECT lines.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "! put_pdb: 13 values written in hybrid-36 to fit their columns\n");
  for (const std::string& line : split_lines(text)) ASSERT_EQ(line.size(), 80u) << line;
  const std::vector<std::string> lines = split_lines(text);
  std::vector<std::string> atom_lines;
  for (const std::string& l : lines)
    if (l.rfind("ATOM", 0) == 0) atom_lines.push_back(l);
  ASSERT_EQ(atom_lines.size(), 5u);
  EXPECT_EQ(atom_lines[1].substr(0, 54), "ATOM  A0000  CA  GLY BA000      10.000  -1.500   2.250");
  EXPECT_EQ(atom_lines[4].substr(0, 30), "ATOM  zzzzz  CA  GLY Bzzzz    ");
  bool ter = false, conect = false;
  for (const std::string& l : lines) {
    if (l.rfind("TER", 0) == 0) {
      // TER carries the small number 6 and not the last serial plus one, 87440032, which has no
      // five-column form. Only its residue number therefore counts among the 13 values.
      EXPECT_EQ(l.substr(0, 26), "TER       6      GLY Bzzzz");
      ter = true;
    }
    if (l.rfind("CONECT", 0) == 0) {
      // The one bond is written twice, once from each end: under zzzzz the partner A0000 stands at
      // offset 46, and under A0000 the partner zzzzz stands at offset 31.
      EXPECT_TRUE(l.rfind("CONECTzzzzz" + std::string(35, ' ') + "A0000", 0) == 0 ||
                  l.rfind("CONECTA0000" + std::string(20, ' ') + "zzzzz ", 0) == 0)
          << l;
      conect = true;
    }
  }
  // Without these flags the loop would also pass on a text that has no TER or CONECT line.
  EXPECT_TRUE(ter);
  EXPECT_TRUE(conect);

  Entry back = read_text(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->nchains, 1);
  ASSERT_EQ(back->chains[0].natoms, 5);
  for (int i = 0; i < 5; ++i) {
    const pdb_atom& a = back->chains[0].atoms[i];
    EXPECT_EQ(a.serial, serials[i]);
    EXPECT_EQ(a.res_num, res_nums[i]);
    EXPECT_FLOAT_EQ(a.x, 10.0f * i);
    EXPECT_FLOAT_EQ(a.y, -1.5f);
  }
  // Both CONECT lines describe the same bond, so reading them must give one entry, not two.
  ASSERT_EQ(back->chains[0].nhbonds, 1);
  EXPECT_EQ(back->chains[0].hbonds[0].atom1, 100000);
  EXPECT_EQ(back->chains[0].hbonds[0].atom2, 87440031);
}

// The highest and lowest decimals of each width, 99999 and -9999 in five columns and 9999 and -999
// in four, stay decimal and bring no message on stderr.
TEST(Hybrid36, ValuesThatFitAreWrittenAsBefore) {
  Entry e =
      make_entry({{make_atom(99999, "CA", 'A', 9999), make_atom(-9999, "CA", 'A', -999)}}, "A");
  testing::internal::CaptureStderr();
  const std::string text = written(*e);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(text.find("ATOM  99999  CA  ALA A9999"), std::string::npos);
  EXPECT_NE(text.find("ATOM  -9999  CA  ALA A-999"), std::string::npos);
}

}  // namespace
}  // namespace structfile_test
