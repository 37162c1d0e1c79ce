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

void set(float v[3], float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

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

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string written() {
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(trycaordfile(out, nullptr, 0), CHAINBUILD_OK);
  std::rewind(out);
  std::string text;
  for (int ch; (ch = std::getc(out)) != EOF;) text += static_cast<char>(ch);
  std::fclose(out);
  return text;
}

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
  const auto lines = lines_of(written());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "ATOM      1  N   ALA     1       1.500   2.250  -3.750  1.00  9.99");
  EXPECT_EQ(lines[1], "ATOM      2  CA  ALA     1       2.125   2.000  -3.500  1.00  9.99");
  EXPECT_EQ(lines[2], "ATOM      3  O   ALA     1       0.500  -0.500   0.000  1.00  9.99");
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
  ASSERT_EQ(lines.size(), std::size(want));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(std::stoi(lines[i].substr(4, 7)), std::stoi(want[i][0]));
    EXPECT_EQ(lines[i].substr(11, 9), want[i][1]);
  }
  // Coordinates come from the slot of each atom; CG from addcg, CD from xh.
  float cg[3];
  addcg(cas.xca[1], atoms.xcb[1], atoms.xn[1], atoms.xh[1], cg);
  char expect[32];
  std::snprintf(expect, sizeof expect, "%8.3f%8.3f%8.3f", cg[0], cg[1], cg[2]);
  EXPECT_EQ(lines[9].substr(30, 24), expect);
  std::snprintf(expect, sizeof expect, "%8.3f", atoms.xh[1][0]);
  EXPECT_EQ(lines[10].substr(30, 8), expect);
  std::snprintf(expect, sizeof expect, "%8.3f", atoms.xo[2][0]);
  EXPECT_EQ(lines[13].substr(30, 8), expect);
}

TEST_F(Caord, NumbersThatDoNotFitBecomeAsterisks) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int resnum;
    float x;
    const char* resnum_field;
    const char* x_field;
  } cases[] = {
      {1, 9999.999f, "   1", "9999.999"},  {9999, 10000.0f, "9999", "********"},
      {10000, -999.999f, "****", "-999.999"}, {-999, -1000.0f, "-999", "********"},
      {-1000, 0.5f, "****", "   0.500"},     {0, -0.5f, "   0", "  -0.500"},
      {12, nan, "  12", "********"},         {12, -inf, "  12", "********"},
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
    EXPECT_EQ(lines[1].substr(38), "   0.000   0.000  1.00  9.99");
  }
}

TEST_F(Caord, AFileIsReplacedAndTwoCallsWriteTheSame) {
  const std::string path = write_temp("old content that must go\n", "out.pdb");
  cas.nres = 0;
  caord(padded(path).data());
  EXPECT_EQ(slurp(path), "");

  ASSERT_EQ(build(trace_of(helix(6), "PRO")), CHAINBUILD_OK);
  caord(padded(path).data());
  const std::string first = slurp(path);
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
  EXPECT_EXIT(caord(padded(nowhere).data()), testing::ExitedWithCode(1),
              "\\? caord\\(\\): cannot create .*no-such-folder/out\\.pdb");

  if (std::FILE* full = std::fopen("/dev/full", "w")) {
    EXPECT_EQ(trycaordfile(full, report, sizeof report), CHAINBUILD_EWRITE);
    std::fclose(full);
    EXPECT_EQ(trycaord(padded("/dev/full").data(), report, sizeof report), CHAINBUILD_EWRITE);
    EXPECT_EXIT(caord(padded("/dev/full").data()), testing::ExitedWithCode(1),
                "\\? caord\\(\\): cannot write /dev/full");
  }
}

}  // namespace
