// The built-in radius sets and largest-area tables.
#include <protkit/surfacetables.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Pins the atom radius and largest residue area lookups to known values, with -1 as the answer for
// a name that is not found. One test takes picked rows of three radius sets, the next compares a
// whole structure atom by atom, and the last takes picked rows of the area tables. Set and table
// names match whatever their letter case ("ProtOr", "SANDER"), but the residue name "ala" finds no
// area.
TEST(SurfaceRadius, LooksUpResidueAtomThenAnyAtom) {
  const struct {
    const char *set, *res, *atom;
    double radius;
  } cases[] = {
      {"protor", "ALA", "CA", 1.88},  {"protor", "ALA", "C", 1.61},
      {"protor", "SER", "OG", 1.46},  {"ProtOr", "CYS", "SG", 1.77},
      {"naccess", "GLY", "CA", 1.87}, {"naccess", "ASP", "N", 1.65},
      {"naccess", "CYS", "SG", 1.85}, {"oons", "LYS", "N", 1.55},
      {"oons", "PHE", "CA", 2.00},    {"protor", "ALA", "HB1", -1},
      {"protor", "XXX", "CA", -1},    {"nosuchset", "ALA", "CA", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set) + " " + c.res + " " + c.atom);
    EXPECT_DOUBLE_EQ(SurfaceRadius(c.set, c.res, c.atom), c.radius);
  }
  EXPECT_EQ(SurfaceRadiusSetKnown("naccess"), 1);
  EXPECT_EQ(SurfaceRadiusSetKnown("element"), 0);
  EXPECT_EQ(SurfaceRadius(nullptr, "ALA", "CA"), -1);
  char set[] = "oons";
  EXPECT_DOUBLE_EQ(SurfaceRadiusFunction("ALA", "O", set), 1.40);
}

// freesasa wrote the ProtOr radius of every atom of 1ubq into the occupancy
// column of 1ubq.B.pdb.
TEST(SurfaceRadius, ProtOrMatchesEveryAtomOf1ubq) {
  std::ifstream in(PROTKIT_TEST_DATA "/1ubq.B.pdb");
  ASSERT_TRUE(in);
  std::string line;
  int atoms = 0;
  auto trim = [](std::string s) {
    // An all-blank field ends up empty: this erase removes everything, and npos + 1 wraps to 0 in
    // the next.
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  };
  while (std::getline(in, line)) {
    if (line.rfind("ATOM", 0) != 0) continue;
    // Fixed PDB columns: the atom name is in 13-16 and the residue name in 18-20, padded with
    // blanks that the lookup names lack.
    const std::string atom = trim(line.substr(12, 4)), res = trim(line.substr(17, 3));
    const double radius = std::stod(line.substr(54, 6));
    // The column holds two decimals, so half a unit of the last one is allowed.
    EXPECT_NEAR(SurfaceRadius("protor", res.c_str(), atom.c_str()), radius, 0.005) << line;
    ++atoms;
  }
  // Without this count the test would pass on a file with no ATOM lines.
  EXPECT_EQ(atoms, 602);
}

TEST(MaxResidueArea, PublishedTables) {
  const struct {
    const char *table, *res;
    double area;
  } cases[] = {
      {"Wilke", "ALA", 129.0},  {"wilke", "TRP", 285.0},  {"Ahmad", "GLY", 78.7},
      {"Miller", "ARG", 241.0}, {"SANDER", "VAL", 142.0}, {"Wilke", "XXX", -1},
      {"Wilke", "ala", -1},     {"Rose", "ALA", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.res);
    EXPECT_DOUBLE_EQ(MaxResidueArea(c.table, c.res), c.area);
  }
  EXPECT_EQ(MaxResidueAreaKnown("miller"), 1);
  EXPECT_EQ(MaxResidueAreaKnown("residue"), 0);
}

}  // namespace
