// Residue areas of real proteins against values from other programs.
//
// The references (tests/data/):
//   NAME.element_lr.seq, NAME.protor_lr.seq  freesasa 2.1.2, Lee-Richards with
//       100 slices, with our element radii or with ProtOr; made by
//       tests/tools/make_freesasa_reference
//   1ubq.seq.reference  freesasa's own published values: Shrake-Rupley with
//       100 points and ProtOr, whose sampling error is itself about 0.6% of
//       the total
//   1A8O.rsa  NACCESS 2.1.1's published residue areas (its own radii, which
//       the naccess set reproduces for these atoms)
//
// Tolerances were measured and rounded up a little: at depth 3 the largest
// residue difference was 1.03 and 0.98 (1ubq element, ProtOr), 1.16 (1A8O
// element), 2.32 (NACCESS) and 8.2 (freesasa's 100-point values) square
// angstrom; the totals differed by 0.04%, 0.04%, 0.04%, 0.15% and 0.67%.
// At depth 2 the totals stayed within 0.4% of the Lee-Richards values.
#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/spherearea.h>
#include <protkit/structfile.h>
#include <protkit/surfacetables.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Key = std::pair<char, std::string>;  // chain, residue number with insertion code

// "SEQ A    1  MET :   50.77" (freesasa) or "RES ASP A 152   171.48 ..." (NACCESS).
std::map<Key, double> read_reference(const std::string& path) {
  std::map<Key, double> out;
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string tag, a, b, c, colon;
    double area = 0;
    if (line.rfind("SEQ ", 0) == 0 && (f >> tag >> a >> b >> c >> colon >> area))
      out[{a[0], b}] = area;
    else if (line.rfind("RES ", 0) == 0 && (f >> tag >> c >> a >> b >> area))
      out[{a[0], b}] = area;
  }
  return out;
}

struct Case {
  const char* pdb;
  const char* reference;
  const char* radii;  // "element" or a radius set
  int depth;
  double residue_tol;  // square angstrom
  double total_tol;    // fraction of the reference total
};

TEST(ResidueAreaReference, RealProteinsAgreeWithOtherPrograms) {
  const Case cases[] = {
      {"1ubq.pdb", "1ubq.element_lr.seq", "element", 3, 1.5, 0.002},
      {"1ubq.pdb", "1ubq.protor_lr.seq", "protor", 3, 1.5, 0.002},
      {"1A8O.pdb", "1A8O.element_lr.seq", "element", 3, 1.5, 0.002},
      {"1A8O.pdb", "1A8O.rsa", "naccess", 3, 3.0, 0.004},
      {"1ubq.pdb", "1ubq.seq.reference", "protor", 3, 9.0, 0.01},
      {"1ubq.pdb", "1ubq.element_lr.seq", "element", 2, 4.5, 0.006},
      {"1A8O.pdb", "1A8O.element_lr.seq", "element", 2, 4.5, 0.006},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pdb) + " vs " + c.reference + ", depth " + std::to_string(c.depth));
    const auto reference = read_reference(std::string(PROTKIT_TEST_DATA "/") + c.reference);
    std::unique_ptr<pdb_entry, void (*)(pdb_entry*)> entry(
        get_pdb((std::string(PROTKIT_TEST_DATA "/") + c.pdb).c_str(), 0, 0), free_pdb);
    ASSERT_NE(entry, nullptr);
    ModelLoadOptions o = ModelLoadDefaults;
    if (std::string(c.radii) != "element") {
      o.radii = MODEL_RADII_FUNCTION;
      o.radius = SurfaceRadiusFunction;
      o.radius_data = const_cast<char*>(c.radii);
    }
    ASSERT_EQ(ResidueModelLoad(entry.get(), &o), static_cast<int>(reference.size()));
    std::vector<double> area(lchain + 1);
    ASSERT_EQ(FlagaccessAreas(c.depth, nullptr, nullptr, nullptr, area.data()), 0);

    double ours = 0, theirs = 0, worst = 0;
    for (int i = 1; i <= lchain; ++i) {
      std::string num = std::to_string(chain[i].res_num);
      if (chain[i].ins_code != ' ') num += chain[i].ins_code;
      const auto hit = reference.find({chain[i].chain_id, num});
      ASSERT_NE(hit, reference.end()) << "residue " << num;
      EXPECT_NEAR(area[i], hit->second, c.residue_tol) << chain[i].name << " " << num;
      EXPECT_EQ(chain[i].access, static_cast<int>(std::floor(area[i] + 0.5)));
      worst = std::max(worst, std::fabs(area[i] - hit->second));
      ours += area[i];
      theirs += hit->second;
    }
    EXPECT_NEAR(ours, theirs, c.total_tol * theirs);
    std::printf("  %-9s vs %-20s depth %d: largest residue difference %.2f, total %.2f vs %.2f\n", c.pdb,
                c.reference, c.depth, worst, ours, theirs);
    ResidueModelFree();
  }
}

}  // namespace

namespace {

// A C-alpha trace: the placeholders for N, C and O add no area and hide
// nothing, so each residue gets exactly what its C-alpha alone gets.
TEST(ResidueAreaReference, PlaceholdersChangeNoArea) {
  std::unique_ptr<pdb_entry, void (*)(pdb_entry*)> entry(get_pdb(PROTKIT_TEST_DATA "/incomplete.pdb", 0, 0),
                                                         free_pdb);
  ASSERT_NE(entry, nullptr);
  testing::internal::CaptureStderr();
  ASSERT_EQ(ResidueModelLoad(entry.get(), nullptr), 3);
  testing::internal::GetCapturedStderr();
  std::vector<double> area(lchain + 1), main(4 * (lchain + 1));
  ASSERT_EQ(FlagaccessAreas(3, nullptr, main.data(), nullptr, area.data()), 0);

  CAS* cas = CASCreate(3);
  for (int i = 1; i <= lchain; ++i) {
    const ModelAtom& c = chain[i].mainatom[1];
    CASResetAtoms(cas);
    CASSetCenterAtom(cas, c.x, c.y, c.z, c.radius + 1.4);
    for (int j = 1; j <= lchain; ++j) {
      const ModelAtom& o = chain[j].mainatom[1];
      const double d2 = (o.x - c.x) * (o.x - c.x) + (o.y - c.y) * (o.y - c.y) + (o.z - c.z) * (o.z - c.z);
      if (d2 < (c.radius + o.radius + 2.8) * (c.radius + o.radius + 2.8))
        CASAddNeigbourAtom(cas, o.x, o.y, o.z, o.radius + 1.4, d2);
    }
    const double alone = CASSurface(cas);
    EXPECT_DOUBLE_EQ(area[i], alone) << "residue " << i;
    EXPECT_EQ(main[4 * i + 0], 0.0);
    EXPECT_EQ(main[4 * i + 2], 0.0);
    EXPECT_EQ(main[4 * i + 3], 0.0);
    EXPECT_LT(alone, 12.56637 * 3.1 * 3.1);  // neighbours 3.8 apart do overlap
  }
  CASDelete(cas);
  ResidueModelFree();
}

}  // namespace
