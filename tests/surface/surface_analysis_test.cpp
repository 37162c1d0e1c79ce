// Areas by atom class and the buried area between groups of chains, on real
// complexes.
//
// Buried surface areas of reference: freesasa 2.1.2, Lee-Richards with 100
// slices and ProtOr radii, from `freesasa --chain-groups=A+B+AB`:
//   3bzd_trimmed  A 5644.42, B 11794.45, AB 16104.26: 1334.61
//   1a0q          L 11038.66, H 10966.14, LH 18930.80: 3074.00
// Ours at depth 3 came within 0.2% of both; the test allows 0.5%.
#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/structfile.h>
#include <protkit/surface_analysis.h>
#include <protkit/surfacetables.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ModelDeleter {
  void operator()(ResidueModel* m) const { ResidueModelDelete(m); }
};
using ModelPtr = std::unique_ptr<ResidueModel, ModelDeleter>;

ModelPtr read_model(const char* name, const char* set = nullptr) {
  pdb_entry* e = get_pdb((std::string(PROTKIT_TEST_DATA "/") + name).c_str(), 0, 0);
  if (e == nullptr) return nullptr;
  ModelLoadOptions o = ModelLoadDefaults;
  if (set != nullptr) {
    o.radii = MODEL_RADII_FUNCTION;
    o.radius = SurfaceRadiusFunction;
    o.radius_data = const_cast<char*>(set);
  }
  ModelPtr m(ResidueModelRead(e, &o));
  free_pdb(e);
  return m;
}

// The interface record, released at the end of its scope.
struct Interface : SurfaceInterface {
  Interface() : SurfaceInterface{} {}
  ~Interface() { SurfaceInterfaceRelease(this); }
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;
};

// Names near the main-chain ones (NE, OX, OXT1, CAB) are side chain.
TEST(SurfaceAtomClass, MainChainAndPolarity) {
  const struct {
    const char* set;
    const char* res;
    const char* atom;
    int main, polar;
  } cases[] = {
      {nullptr, "GLY", "CA", 1, 0},   {nullptr, "GLY", "OXT", 1, 1},
      {nullptr, "SER", "OG", 0, 1},   {nullptr, "LYS", "NZ", 0, 1},
      {nullptr, "MET", "SD", 0, 0},   {nullptr, "ALA", "CB", 0, 0},
      {nullptr, "ALA", "1HB", 0, 0},  {"protor", "MET", "SD", 0, 1},
      {"naccess", "MET", "SD", 0, 0}, {"oons", "ALA", "C", 1, 1},
      {"protor", "XYZ", "Q1", 0, 0},  {"nosuchset", "SER", "OG", 0, 1},
      {nullptr, "ALA", "N", 1, 1},    {nullptr, "ALA", "C", 1, 0},
      {nullptr, "ALA", "O", 1, 1},    {nullptr, "ARG", "NE", 0, 1},
      {nullptr, "XYZ", "OX", 0, 1},   {nullptr, "XYZ", "OXT1", 0, 1},
      {nullptr, "XYZ", "CAB", 0, 0},  {nullptr, "XYZ", "", 0, 0},
      {"PROTOR", "MET", "SD", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.set ? c.set : "element") + " " + c.res + " " + c.atom);
    EXPECT_EQ(SurfaceAtomMainChain(c.atom), c.main);
    EXPECT_EQ(SurfaceAtomIsPolar(c.set, c.res, c.atom), c.polar);
  }
  EXPECT_EQ(SurfaceAtomPolar("protor", "XYZ", "Q1"), -1);
  EXPECT_EQ(SurfaceAtomMainChain(nullptr), 0);
  EXPECT_EQ(SurfaceAtomIsPolar(nullptr, nullptr, "N"), 0);
}

// The class areas of every residue are the sums, atom by atom, of what
// SurfaceAtomMainChain and SurfaceAtomIsPolar say of each atom, for every
// set (looked up once per residue and atom name inside).
TEST(ResidueModelClassAreas, AreTheSumsOfTheAtomClasses) {
  ModelPtr m = read_model("1a0q.pdb");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(ResidueModelSurface(m.get(), nullptr), 0);
  for (const char* set : {"element", "protor", "NACCESS", "oons", "nosuchset"}) {
    SCOPED_TRACE(set);
    std::vector<ResidueClassAreas> c(m->nresidues + 1);
    ASSERT_EQ(ResidueModelClassAreas(m.get(), set, c.data()), 0);
    for (int i = 1; i <= m->nresidues; ++i) {
      const ModelResidue& res = m->residues[i];
      ResidueClassAreas want{};
      auto add = [&](const char* atom, double area) {
        want.total += area;
        (SurfaceAtomMainChain(atom) ? want.main : want.side) += area;
        (SurfaceAtomIsPolar(set, res.name, atom) ? want.polar : want.apolar) += area;
      };
      for (int k = 0; k < 4; ++k)
        if (res.present[k]) add(res.mainlabel[k].name, res.mainarea[k]);
      for (int j = 0; j < res.nside; ++j)
        add(m->sidelabel[res.firstside + j].name, m->sidearea[res.firstside + j]);
      ASSERT_EQ(std::memcmp(&c[i], &want, sizeof want), 0) << "residue " << i;
    }
  }
}

// Each split adds up to the residue's area, and the classes land where the
// atoms say: glycine has no side chain, the terminal oxygen is main chain.
TEST(ResidueModelClassAreas, SplitsAddUpToTheResidueArea) {
  ModelPtr m = read_model("1ubq.pdb", "protor");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(ResidueModelSurface(m.get(), nullptr), 0);
  m->residues[5].flag = '!';  // keeps its areas from the run, but gets zeros here
  std::vector<ResidueClassAreas> c(m->nresidues + 1);
  ASSERT_EQ(ResidueModelClassAreas(m.get(), "protor", c.data()), 0);
  double polar = 0, total = 0;
  for (int i = 1; i <= m->nresidues; ++i) {
    SCOPED_TRACE(i);
    if (i == 5) {
      EXPECT_EQ(c[i].total, 0.0);
      continue;
    }
    EXPECT_NEAR(c[i].total, m->residues[i].area, 1e-9);
    EXPECT_NEAR(c[i].side + c[i].main, c[i].total, 1e-9);
    EXPECT_NEAR(c[i].polar + c[i].apolar, c[i].total, 1e-9);
    if (std::string(m->residues[i].name) == "GLY") {
      EXPECT_EQ(c[i].side, 0.0);
    }
    polar += c[i].polar;
    total += c[i].total;
  }
  const ResidueClassAreas& last = c[m->nresidues];  // GLY 76, with OXT
  EXPECT_GT(last.main, m->residues[m->nresidues].mainarea[3]);
  // freesasa's rsa of 1ubq: polar 2504.2 of 4804.1 (without residue 5, 0 there).
  EXPECT_NEAR(polar / total, 2504.2 / 4804.1, 0.005);

  testing::internal::CaptureStderr();
  EXPECT_EQ(ResidueModelClassAreas(nullptr, nullptr, c.data()), -1);
  EXPECT_EQ(ResidueModelClassAreas(m.get(), nullptr, nullptr), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("? ResidueModelClassAreas(): "),
            std::string::npos);
}

TEST(ResidueModelInterface, BuriedAreaOfRealComplexes) {
  const struct {
    const char* pdb;
    const char* a;
    const char* b;
    double freesasa;
  } cases[] = {{"3bzd_trimmed.pdb", "A", "B", 1334.61}, {"1a0q.pdb", "L", "H", 3074.00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pdb);
    ModelPtr m = read_model(c.pdb, "protor");
    ASSERT_NE(m, nullptr);
    Interface ab, ba;
    ASSERT_EQ(ResidueModelInterface(m.get(), c.a, c.b, nullptr, &ab), 0);
    ASSERT_EQ(ResidueModelInterface(m.get(), c.b, c.a, nullptr, &ba), 0);
    EXPECT_NEAR(ab.buried, c.freesasa, 0.005 * c.freesasa);
    // The same three computations in another order: the same numbers.
    EXPECT_EQ(ab.buried, ba.buried);
    EXPECT_EQ(ab.buried_a, ba.buried_b);
    EXPECT_NEAR(ab.buried_a + ab.buried_b, ab.buried, 1e-6);
    double alone = 0, complex = 0;
    for (int i = 1; i <= m->nresidues; ++i) {
      ASSERT_NE(ab.group[i], 0);
      EXPECT_EQ(ab.group[i], 3 - ba.group[i]);
      EXPECT_GE(ab.area_alone[i] - ab.area_complex[i], -1e-9)
          << i;  // a partner hides, never uncovers
      alone += ab.area_alone[i];
      complex += ab.area_complex[i];
      EXPECT_EQ(m->residues[i].flag, ' ');
      EXPECT_EQ(m->residues[i].area, ab.area_complex[i]);
    }
    EXPECT_NEAR(alone, ab.area_a + ab.area_b, 1e-6);
    EXPECT_NEAR(complex, ab.area_ab, 1e-6);
  }
}

// Chain B moved 100 A away buries nothing; a third chain takes no part.
TEST(ResidueModelInterface, ChainsFarApartBuryNothing) {
  ModelPtr m = read_model("3bzd_trimmed.pdb");
  ASSERT_NE(m, nullptr);
  Interface near_by;
  ASSERT_EQ(ResidueModelInterface(m.get(), "A", "B", nullptr, &near_by), 0);
  EXPECT_NEAR(near_by.buried, 1280.54, 0.005);  // element radii
  for (int i = 1; i <= m->nresidues; ++i) {
    ModelResidue& r = m->residues[i];
    if (r.chain_id != 'B') continue;
    for (ModelAtom& a : r.mainatom) a.x += 100.0;
    for (int j = 0; j < r.nside; ++j) m->sidechain[r.firstside + j].x += 100.0;
  }
  Interface apart;
  ASSERT_EQ(ResidueModelInterface(m.get(), "A", "B", nullptr, &apart), 0);
  EXPECT_EQ(apart.buried_a, 0.0);
  EXPECT_EQ(apart.buried_b, 0.0);
  EXPECT_NEAR(apart.buried, 0.0, 1e-9);
  for (int i = 1; i <= m->nresidues; ++i)
    EXPECT_EQ(apart.area_alone[i], apart.area_complex[i]) << i;
  EXPECT_NEAR(apart.area_a, near_by.area_a, 1e-9);
}

TEST(ResidueModelInterface, RefusesGroupsItCannotUse) {
  ModelPtr m = read_model("3bzd_trimmed.pdb");
  ASSERT_NE(m, nullptr);
  m->residues[3].flag = '!';
  const struct {
    const char* a;
    const char* b;
    const char* message;
  } cases[] = {
      {"A", "A", "? ResidueModelInterface(): Chain 'A' is in both groups\n"},
      {"AB", "B", "? ResidueModelInterface(): Chain 'B' is in both groups\n"},
      {"", "B", "? ResidueModelInterface(): Empty group\n"},
      {"A", "Q", "? ResidueModelInterface(): No residue in chain 'Q'\n"},
      {"A", nullptr, "? ResidueModelInterface(): No model, group or output given\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + ":" + (c.b ? c.b : "NULL"));
    Interface out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ResidueModelInterface(m.get(), c.a, c.b, nullptr, &out), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(out.group, nullptr);
    EXPECT_EQ(m->residues[3].flag, '!');
  }
  // Residues flagged '!' take no part.
  Interface without;
  ASSERT_EQ(ResidueModelInterface(m.get(), "A", "B", nullptr, &without), 0);
  EXPECT_EQ(without.group[3], 0);
  EXPECT_EQ(without.area_alone[3], 0.0);
  EXPECT_EQ(m->residues[3].flag, '!');
  testing::internal::CaptureStderr();
  EXPECT_EQ(ResidueModelInterface(m.get(), "A", "B", nullptr, nullptr), -1);
  testing::internal::GetCapturedStderr();
  SurfaceInterfaceRelease(nullptr);
}

}  // namespace
