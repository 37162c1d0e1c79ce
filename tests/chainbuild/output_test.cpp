// caord and its variants: record layout, atom order and serials, the
// asterisk fields, and the failures of the output file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "trace_text.h"

namespace {

using namespace chainbuild_test;

// Fills the global stores cas and atoms, by hand or by rebuilding a short trace, lets the writer
// turn them into text and compares that text by column. Most tests go through a temporary stream
// and split the result into lines; the others name a real file, standard output or a target that
// cannot be written. Because the stores are shared by the whole program, the fixture clears them
// before each test, and a test has to set the residue count and names before it writes.
void set(float v[3], float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// Gives every slot a coordinate that tells where it came from: tens for the residue, units for the
// axis and tenths for the atom (CA 0, N 1, O 2, C 3, CB 4, H 5). The x of residue 2's O is thus
// 20.2, and a record that reads the wrong slot shows at once. The count cas.nres is left to the
// caller.
void set_residue(int r, const char* name, int number) {
  std::memcpy(cas.resnam[r], name, 3);
  cas.resnum[r] = number;
  for (int k = 0; k < 3; ++k) {
    cas.xca[r][k] = 10.0f * r + k;
    atoms.xn[r][k] = 10.0f * r + k + 0.1f;
    atoms.xo[r][k] = 10.0f * r + k + 0.2f;
    atoms.xc[r][k] = 10.0f * r + k + 0.3f;
    atoms.xcb[r][k] = 10.0f * r + k + 0.4f;
    atoms.xh[r][k] = 10.0f * r + k + 0.5f;
  }
}

// The newline that ends the last record adds no empty entry, so the size of the result is the
// number of records, and empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Returns what the stores give at this moment as one string. The temporary file is open for both
// writing and reading, so it has to be rewound before it is read back. The null report of size 0
// also shows that a caller may do without the message.
std::string written() {
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(trycaordfile(out, nullptr, 0), CHAINBUILD_OK);
  std::rewind(out);
  std::string text;
  for (int ch; (ch = std::getc(out)) != EOF;) text += static_cast<char>(ch);
  std::fclose(out);
  return text;
}

// Without the clearing, coordinates and names left by an earlier test would show up in slots that
// a later test expects to be zero.
class Caord : public ::testing::Test {
 protected:
  void SetUp() override { clear_stores(); }
};

TEST_F(Caord, RecordLayout) {
  cas.nres = 1;
  std::memcpy(cas.resnam[0], "ALA", 3);
  cas.resnum[0] = 1;
  set(atoms.xn[0], 1.5f, 2.25f, -3.75f);
  set(cas.xca[0], 2.125f, 2.0f, -3.5f);
  set(atoms.xo[0], 0.5f, -0.5f, 0.0f);
  // Only N, CA and O were given coordinates. C and CB are still written, from their zeroed slots,
  // which makes five records.
  const auto lines = lines_of(written());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "ATOM      1  N   ALA     1       1.500   2.250  -3.750  1.00  9.99");
  EXPECT_EQ(lines[1], "ATOM      2  CA  ALA     1       2.125   2.000  -3.500  1.00  9.99");
  EXPECT_EQ(lines[2], "ATOM      3  O   ALA     1       0.500  -0.500   0.000  1.00  9.99");
  // The record ends with the 9.99 field: 30 columns up to the coordinates, 3 * 8 for these and 2 *
  // 6 for the last two numbers.
  for (const auto& line : lines) EXPECT_EQ(line.size(), 66u);
}

TEST_F(Caord, AtomOrderAndSerials) {
  cas.nres = 5;
  set_residue(0, "GLY", 1);
  set_residue(1, "PRO", 2);
  set_residue(2, "ALA", 3);
  set_residue(3, "gly", 4);  // names compare exactly: this one gets a CB
  set_residue(4, "pro", 5);  // and this one no CG, CD
  const auto lines = lines_of(written());
  const char* want[][2] = {
      {"1", "  N   GLY"},  {"2", "  CA  GLY"},  {"3", "  O   GLY"},  {"4", "  C   GLY"},
      {"5", "  N   PRO"},  {"6", "  CA  PRO"},  {"7", "  O   PRO"},  {"8", "  C   PRO"},
      {"9", "  CB  PRO"},  {"10", "  CG  PRO"}, {"11", "  CD  PRO"}, {"12", "  N   ALA"},
      {"13", "  CA  ALA"}, {"14", "  O   ALA"}, {"15", "  C   ALA"}, {"16", "  CB  ALA"},
      {"17", "  N   gly"}, {"18", "  CA  gly"}, {"19", "  O   gly"}, {"20", "  C   gly"},
      {"21", "  CB  gly"}, {"22", "  N   pro"}, {"23", "  CA  pro"}, {"24", "  O   pro"},
      {"25", "  C   pro"}, {"26", "  CB  pro"},
  };
  // 4 records for GLY, 7 for PRO and 5 for each of the other three make 26.
  ASSERT_EQ(lines.size(), std::size(want));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // The serial is right-aligned in seven columns after ATOM and runs on across residues; stoi
    // passes over the blanks before it.
    EXPECT_EQ(std::stoi(lines[i].substr(4, 7)), std::stoi(want[i][0]));
    EXPECT_EQ(lines[i].substr(11, 9), want[i][1]);
  }
  // Coordinates come from the slot of each atom; CG from addcg, CD from xh.
  float cg[3];
  // CG has no slot in the stores, so the expected value is computed here from the same CA, CB, N
  // and H slots of the proline.
  addcg(cas.xca[1], atoms.xcb[1], atoms.xn[1], atoms.xh[1], cg);
  char expect[32];
  std::snprintf(expect, sizeof expect, "%8.3f%8.3f%8.3f", cg[0], cg[1], cg[2]);
  EXPECT_EQ(lines[9].substr(30, 24), expect);
  std::snprintf(expect, sizeof expect, "%8.3f", atoms.xh[1][0]);
  EXPECT_EQ(lines[10].substr(30, 8), expect);
  std::snprintf(expect, sizeof expect, "%8.3f", atoms.xo[2][0]);
  EXPECT_EQ(lines[13].substr(30, 8), expect);
}

// A real stretch of chain (ubiquitin 35-40, renamed so that prolines stand
// first, inside, twice in a row and last, with a glycine between), rebuilt
// and written: every placement rule, the atom order, the serials and the
// record layout show in the text. The values do not depend on whether the
// formulas are evaluated in float or in double.
TEST_F(Caord, ARebuiltChainIsWrittenRecordForRecord) {
  const std::string trace =
      "ATOM    270  CA  PRO A  35      42.345  34.269  14.431  1.00  6.29           C  \n"
      "ATOM    274  CA  GLY A  36      40.226  33.716  17.509  1.00  6.07           C  \n"
      "ATOM    282  CA  PRO A  37      41.461  30.751  19.594  1.00  9.18           C  \n"
      "ATOM    289  CA  PRO A  38      38.817  28.020  19.889  1.00  9.08           C  \n"
      "ATOM    296  CA  ASP A  39      39.063  28.063  23.695  1.00 14.96           C  \n"
      "ATOM    304  CA  PRO A  40      37.738  31.637  23.712  1.00 10.76           C  \n";
  // Four prolines of 7 records, a glycine of 4 and an aspartate of 5 give the 37 records below.
  // The CA coordinates come back unchanged, while the chain letter and the last two numbers of the
  // input are not carried over.
  ASSERT_EQ(build(trace), CHAINBUILD_OK);
  EXPECT_EQ(written(),
            "ATOM      1  N   PRO    35      41.218  33.357  14.047  1.00  9.99\n"
            "ATOM      2  CA  PRO    35      42.345  34.269  14.431  1.00  9.99\n"
            "ATOM      3  O   PRO    35      42.356  35.096  16.905  1.00  9.99\n"
            "ATOM      4  C   PRO    35      41.848  34.368  15.845  1.00  9.99\n"
            "ATOM      5  CB  PRO    35      42.400  35.600  13.662  1.00  9.99\n"
            "ATOM      6  CG  PRO    35      41.294  34.319  13.521  1.00  9.99\n"
            "ATOM      7  CD  PRO    35      40.466  32.749  13.791  1.00  9.99\n"
            "ATOM      8  N   GLY    36      40.872  33.770  16.225  1.00  9.99\n"
            "ATOM      9  CA  GLY    36      40.226  33.716  17.509  1.00  9.99\n"
            "ATOM     10  O   GLY    36      40.352  31.676  16.912  1.00  9.99\n"
            "ATOM     11  C   GLY    36      40.553  32.449  17.835  1.00  9.99\n"
            "ATOM     12  N   PRO    37      41.066  31.940  19.040  1.00  9.99\n"
            "ATOM     13  CA  PRO    37      41.461  30.751  19.594  1.00  9.99\n"
            "ATOM     14  O   PRO    37      39.717  30.952  20.522  1.00  9.99\n"
            "ATOM     15  C   PRO    37      40.352  30.162  19.921  1.00  9.99\n"
            "ATOM     16  CB  PRO    37      42.371  30.931  20.821  1.00  9.99\n"
            "ATOM     17  CG  PRO    37      42.088  32.068  20.982  1.00  9.99\n"
            "ATOM     18  CD  PRO    37      41.335  32.791  20.191  1.00  9.99\n"
            "ATOM     19  N   PRO    38      39.867  28.827  19.670  1.00  9.99\n"
            "ATOM     20  CA  PRO    38      38.817  28.020  19.889  1.00  9.99\n"
            "ATOM     21  O   PRO    38      37.256  27.417  21.908  1.00  9.99\n"
            "ATOM     22  C   PRO    38      38.441  27.863  21.348  1.00  9.99\n"
            "ATOM     23  CB  PRO    38      39.160  26.674  19.229  1.00  9.99\n"
            "ATOM     24  CG  PRO    38      40.068  26.776  18.821  1.00  9.99\n"
            "ATOM     25  CD  PRO    38      40.561  27.819  18.961  1.00  9.99\n"
            "ATOM     26  N   ASP    39      39.205  28.134  22.252  1.00  9.99\n"
            "ATOM     27  CA  ASP    39      39.063  28.063  23.695  1.00  9.99\n"
            "ATOM     28  O   ASP    39      40.272  30.544  23.575  1.00  9.99\n"
            "ATOM     29  C   ASP    39      39.034  29.577  23.669  1.00  9.99\n"
            "ATOM     30  CB  ASP    39      40.225  27.400  24.454  1.00  9.99\n"
            "ATOM     31  N   PRO    40      38.235  30.297  23.706  1.00  9.99\n"
            "ATOM     32  CA  PRO    40      37.738  31.637  23.712  1.00  9.99\n"
            "ATOM     33  O   PRO    40      36.357  30.479  22.844  1.00  9.99\n"
            "ATOM     34  C   PRO    40      36.702  30.769  23.061  1.00  9.99\n"
            "ATOM     35  CB  PRO    40      38.469  32.711  22.889  1.00  9.99\n"
            "ATOM     36  CG  PRO    40      37.959  31.163  23.176  1.00  9.99\n"
            "ATOM     37  CD  PRO    40      37.465  29.503  23.768  1.00  9.99\n");
}

// A residue number has 4 columns and a coordinate 8, with three decimals, and the minus sign takes
// one of them. So 9999.999 and -999.999 just fit, while 10000.000 and -1000.000 need nine columns.
// A field that overflows is filled with asterisks instead of growing, which keeps the later
// columns in place.
TEST_F(Caord, NumbersThatDoNotFitBecomeAsterisks) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int resnum;
    float x;
    const char* resnum_field;
    const char* x_field;
  } cases[] = {
      {1, 9999.999f, "   1", "9999.999"},     {9999, 10000.0f, "9999", "********"},
      {10000, -999.999f, "****", "-999.999"}, {-999, -1000.0f, "-999", "********"},
      {-1000, 0.5f, "****", "   0.500"},      {0, -0.5f, "   0", "  -0.500"},
      {12, nan, "  12", "********"},          {12, -inf, "  12", "********"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x_field);
    clear_stores();
    cas.nres = 1;
    std::memcpy(cas.resnam[0], "GLY", 3);
    cas.resnum[0] = c.resnum;
    cas.xca[0][0] = c.x;
    const auto lines = lines_of(written());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].size(), 66u);
    EXPECT_EQ(lines[1].substr(22, 4), c.resnum_field);
    EXPECT_EQ(lines[1].substr(30, 8), c.x_field);
    // The y and z fields still start at their own columns after an overflowing x.
    EXPECT_EQ(lines[1].substr(38), "   0.000   0.000  1.00  9.99");
  }
}

TEST_F(Caord, AFileIsReplacedAndTwoCallsWriteTheSame) {
  const std::string path = write_temp("old content that must go\n", "out.pdb");
  // With no residues the file is still created anew, so the old content goes and nothing takes its
  // place.
  cas.nres = 0;
  caord(padded(path).data());
  EXPECT_EQ(slurp(path), "");

  ASSERT_EQ(build(trace_of(helix(6), "PRO")), CHAINBUILD_OK);
  caord(padded(path).data());
  const std::string first = slurp(path);
  // The second call must neither append to the file nor find the stores changed by the first.
  caord(padded(path).data());
  EXPECT_EQ(slurp(path), first);
  EXPECT_EQ(lines_of(first).size(), 6u * 7u);
  EXPECT_EQ(first, written());
}

TEST_F(Caord, ABlankNameWritesToStandardOutput) {
  ASSERT_EQ(build(trace_of(helix(3), "GLY")), CHAINBUILD_OK);
  testing::internal::CaptureStdout();
  caord(padded("").data());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), written());
}

// The count is a plain field that a caller can set to anything. The writer has to limit it to 0 ..
// CHAINBUILD_MAXRES, or it would read past the arrays. Every name slot is set to GLY so that each
// residue gives exactly four records.
TEST_F(Caord, AResidueCountOutsideTheStoresIsKeptInside) {
  for (auto& name : cas.resnam) std::memcpy(name, "GLY", 3);
  cas.nres = CHAINBUILD_MAXRES + 500;
  EXPECT_EQ(lines_of(written()).size(), 4u * CHAINBUILD_MAXRES);
  cas.nres = -3;
  EXPECT_EQ(written(), "");
}

TEST_F(Caord, OutputFailuresAreFatalForCaordAndAStatusForTrycaord) {
  ASSERT_EQ(build(trace_of(helix(3))), CHAINBUILD_OK);
  const std::string nowhere = testing::TempDir() + "no-such-folder/out.pdb";
  char report[256];
  EXPECT_EQ(trycaord(padded(nowhere).data(), report, sizeof report), CHAINBUILD_EOPEN);
  EXPECT_NE(std::string(report).find("no-such-folder/out.pdb"), std::string::npos) << report;
  // The call ends the process, so it runs in a child process, whose exit status and standard error
  // are matched. The pattern is a regular expression, hence the escaped question mark, parentheses
  // and dot.
  EXPECT_EXIT(caord(padded(nowhere).data()), testing::ExitedWithCode(1),
              "\\? caord\\(\\): cannot create .*no-such-folder/out\\.pdb");

  // On Linux this device opens normally but refuses every write for lack of space; where it cannot
  // be opened, these checks are skipped.
  if (std::FILE* full = std::fopen("/dev/full", "w")) {
    // A few records may fit in the stream's buffer, where the error shows only on flushing. The
    // status is expected before fclose, so the call itself has to notice the failure.
    EXPECT_EQ(trycaordfile(full, report, sizeof report), CHAINBUILD_EWRITE);
    std::fclose(full);
    EXPECT_EQ(trycaord(padded("/dev/full").data(), report, sizeof report), CHAINBUILD_EWRITE);
    EXPECT_EXIT(caord(padded("/dev/full").data()), testing::ExitedWithCode(1),
                "\\? caord\\(\\): cannot write /dev/full");
  }
}

}  // namespace
