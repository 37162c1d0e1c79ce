// Residue accessibility over hand-made residue models.
#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/spherearea.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kSphereArea = 12.56637;
constexpr double kProbe = 1.4;

struct Res {
  ModelAtom main[4];
  std::vector<ModelAtom> side;
  char flag = ' ';
};

// A main-atom slot that stands for a missing atom, as the loader makes it.
ModelAtom placeholder(double x, double y, double z) { return {x, y, z, -kProbe}; }

class ResidueModelTest : public testing::Test {
 protected:
  void TearDown() override { ResidueModelFree(); }

  static void build(const std::vector<Res>& residues) {
    int nside = 0;
    for (const auto& r : residues) nside += static_cast<int>(r.side.size());
    ASSERT_EQ(ResidueModelAlloc(static_cast<int>(residues.size()), nside), 0);
    int next = 0;
    for (size_t i = 0; i < residues.size(); ++i) {
      ModelResidue& m = chain[i + 1];
      for (int k = 0; k < 4; ++k) {
        m.mainatom[k] = residues[i].main[k];
        m.present[k] = residues[i].main[k].radius > 0;
      }
      m.flag = residues[i].flag;
      m.firstside = next;
      m.nside = static_cast<int>(residues[i].side.size());
      for (const auto& a : residues[i].side) sidechain[next++] = a;
    }
  }

  // Residue areas as FlagaccessAreas gives them, index 1..lchain.
  static std::vector<double> areas(int depth, int threads = 1) {
    std::vector<double> res(lchain + 1, -1.0);
    FlagaccessOptions options = FlagaccessDefaults;
    options.threads = threads;
    EXPECT_EQ(FlagaccessAreas(depth, &options, nullptr, nullptr, res.data()), 0);
    return res;
  }
};

double full(double r) { return kSphereArea * (r + kProbe) * (r + kProbe); }

TEST_F(ResidueModelTest, IsolatedResidueGetsWholeSpheres) {
  const double radii[5] = {1.55, 1.70, 1.70, 1.52, 1.80};
  Res r;
  for (int k = 0; k < 4; ++k) r.main[k] = {20.0 * k, 0, 0, radii[k]};
  r.side = {{0, 20, 0, radii[4]}};
  build({r});
  double expected = 0;
  for (double radius : radii) expected += full(radius);
  chain[1].access = -5;
  const auto a = areas(2);
  EXPECT_NEAR(a[1], expected, 1e-9);
  EXPECT_EQ(chain[1].access, static_cast<int>(std::floor(expected + 0.5)));
  // The radii are back (up to the last bits) and the boxes were made with
  // the enlarged radii.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(chain[1].mainatom[k].radius, radii[k], 1e-12);
  EXPECT_NEAR(sidechain[0].radius, radii[4], 1e-12);
  EXPECT_NEAR(chain[1].boxlow[0], 0 - 1.80 - kProbe, 1e-12);  // the side-chain atom
  EXPECT_NEAR(chain[1].boxhigh[1], 20 + 1.80 + kProbe, 1e-12);
}

// Finds a radius (perhaps below 0: only the enlarged radius matters) whose whole enlarged sphere,
// at depth 0 (the same sum of weights in the same order as the calculator), is exactly `target`.
double radius_for_exact_area(double target) {
  CAS* cas = CASCreate(0);
  double sum = 0;
  for (int i = 0; i < cas->polyeder->npoints; ++i) sum += cas->polyeder->weights[i];
  CASDelete(cas);
  double r = std::sqrt(target / sum) - kProbe;
  for (int step = 0; step < 100000; ++step) {
    const double R = r + kProbe;
    const double area = R * R * sum;
    if (area == target) return r;
    r = std::nextafter(r, area < target ? 1e9 : -1e9);
  }
  return std::nan("");
}

TEST_F(ResidueModelTest, RoundingGoesHalfUp) {
  const struct {
    double area;
    int access;
  } cases[] = {{12.5, 13}, {14.5, 15}, {12.4, 12}, {12.6, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    // The halves must come out exactly; the others need not.
    const bool half = c.area - std::floor(c.area) == 0.5;
    const double r =
        half ? radius_for_exact_area(c.area) : std::sqrt(c.area / kSphereArea) - kProbe;
    ASSERT_FALSE(std::isnan(r));
    Res res;
    res.main[0] = {1, 2, 3, r};
    for (int k = 1; k < 4; ++k) res.main[k] = placeholder(1, 2, 3);
    build({res});
    Flagaccess(0);
    EXPECT_EQ(chain[1].access, c.access);
  }
}

TEST_F(ResidueModelTest, AreasBeyondAnIntAreBounded) {
  const struct {
    double radius;
    int access;
  } cases[] = {{1e10, INT_MAX}, {1e200, INT_MAX}, {std::nan(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    Res res;
    res.main[0] = {0, 0, 0, c.radius};
    for (int k = 1; k < 4; ++k) res.main[k] = placeholder(0, 0, 0);
    build({res});
    Flagaccess(0);
    EXPECT_EQ(chain[1].access, c.access);
  }
}

TEST_F(ResidueModelTest, FlaggedResidueKeepsAccessAndHidesNothing) {
  auto residue = [](double x, char flag) {
    Res r;
    for (int k = 0; k < 4; ++k) r.main[k] = {x + 1.2 * k, 0.3 * k, 0, 1.7};
    r.side = {{x + 0.5, 1.5, 0.2, 1.8}};
    r.flag = flag;
    return r;
  };
  build({residue(0, ' '), residue(3, ' ')});
  const auto alone = areas(2);

  build({residue(0, ' '), residue(1.5, '!'), residue(3, ' ')});
  chain[2].access = 4242;
  std::vector<double> side(nsidechain, -1), res(lchain + 1, -1), main(4 * (lchain + 1), -1);
  ASSERT_EQ(FlagaccessAreas(2, nullptr, main.data(), side.data(), res.data()), 0);
  EXPECT_EQ(chain[2].access, 4242);
  EXPECT_DOUBLE_EQ(res[1], alone[1]);
  EXPECT_DOUBLE_EQ(res[3], alone[2]);
  EXPECT_EQ(res[2], 0.0);
  EXPECT_EQ(side[1], 0.0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(main[4 * 2 + k], 0.0);
  // Atom areas add up to the residue areas, main chain first.
  double sum = main[4] + main[5] + main[6] + main[7] + side[0];
  EXPECT_DOUBLE_EQ(sum, res[1]);
  // The skipped residue's radii are restored too.
  EXPECT_NEAR(chain[2].mainatom[0].radius, 1.7, 1e-12);
  EXPECT_NEAR(sidechain[1].radius, 1.8, 1e-12);
}

TEST_F(ResidueModelTest, TouchingAtomsOfOtherResiduesHideNothing) {
  // Enlarged radii 2.0 each: centres 4.0 apart just touch.
  const struct {
    double distance;
    bool hidden;
  } cases[] = {{4.0, false}, {3.9, true}, {4.01, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Res a, b;
    a.main[0] = {0, 0, 0, 0.6};
    b.main[0] = {c.distance, 0, 0, 0.6};
    for (int k = 1; k < 4; ++k) {
      a.main[k] = placeholder(0, 0, 0);
      b.main[k] = placeholder(c.distance, 0, 0);
    }
    build({a, b});
    const auto got = areas(3);
    if (c.hidden)
      EXPECT_LT(got[1], full(0.6) - 1e-3);
    else
      EXPECT_NEAR(got[1], full(0.6), 1e-9);
  }
}

TEST_F(ResidueModelTest, NoResiduesStillRestoresRadii) {
  ASSERT_EQ(ResidueModelAlloc(0, 2), 0);
  sidechain[0].radius = 1.7;
  sidechain[1].radius = 1.52;
  Flagaccess(2);
  EXPECT_NEAR(sidechain[0].radius, 1.7, 1e-12);
  EXPECT_NEAR(sidechain[1].radius, 1.52, 1e-12);
  EXPECT_EQ(FlagaccessAreas(2, nullptr, nullptr, nullptr, nullptr), 0);
}

// Random "proteins": the sieves must hand the calculator every atom that
// overlaps, so the areas equal those of a plain all-pairs computation, and
// any thread count gives the same numbers. Two clusters far apart make the
// residue grid coarsen its cells.
class SieveTest : public ResidueModelTest, public testing::WithParamInterface<double> {};

TEST_P(SieveTest, SievesMissNoNeighbourAndThreadsAgree) {
  const double second_cluster = GetParam();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(-9, 9), jitter(-1.5, 1.5), rad(1.1, 1.9);
  std::vector<Res> residues(60);
  for (size_t i = 0; i < residues.size(); ++i) {
    Res& r = residues[i];
    const double c[3] = {pos(rng) + (i % 2 ? second_cluster : 0.0), pos(rng), pos(rng)};
    for (auto& m : r.main)
      m = {c[0] + jitter(rng), c[1] + jitter(rng), c[2] + jitter(rng), rad(rng)};
    r.side.resize(rng() % 5);
    for (auto& s : r.side)
      s = {c[0] + jitter(rng), c[1] + jitter(rng), c[2] + jitter(rng), rad(rng)};
  }
  residues[10].main[2] =
      placeholder(residues[10].main[0].x, residues[10].main[0].y, residues[10].main[0].z);
  build(residues);

  std::vector<const ModelAtom*> atoms;
  std::vector<int> owner;
  for (int i = 1; i <= lchain; ++i) {
    for (const auto& m : chain[i].mainatom) atoms.push_back(&m), owner.push_back(i);
    for (int j = 0; j < chain[i].nside; ++j)
      atoms.push_back(&sidechain[chain[i].firstside + j]), owner.push_back(i);
  }
  std::vector<double> brute(lchain + 1, 0.0);
  CAS* cas = CASCreate(2);
  for (size_t a = 0; a < atoms.size(); ++a) {
    const ModelAtom& c = *atoms[a];
    CASResetAtoms(cas);
    CASSetCenterAtom(cas, c.x, c.y, c.z, c.radius + kProbe);
    for (const ModelAtom* o : atoms) {
      const double dx = o->x - c.x, dy = o->y - c.y, dz = o->z - c.z;
      const double d2 = dx * dx + dy * dy + dz * dz;
      const double reach = c.radius + o->radius + 2 * kProbe;
      if (d2 < reach * reach) CASAddNeigbourAtom(cas, o->x, o->y, o->z, o->radius + kProbe, d2);
    }
    brute[owner[a]] += CASSurface(cas);
  }
  CASDelete(cas);

  const auto one = areas(2, 1);
  const auto four = areas(2, 4);
  double total = 0;
  for (int i = 1; i <= lchain; ++i) {
    EXPECT_NEAR(one[i], brute[i], 1e-9) << "residue " << i;
    EXPECT_EQ(one[i], four[i]) << "residue " << i;
    total += one[i];
  }
  EXPECT_GT(total, 100.0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SieveTest, testing::Values(0.0, 5000.0));

// Neighbours far apart in number (the first and the last residue side by
// side, the rest strung out alone): the residue grid hands them over in
// ascending order whichever way it puts them in order, so the areas are
// those of the pair on its own, bit for bit.
TEST_F(ResidueModelTest, NeighboursFarApartInNumber) {
  const auto residue = [](double x) {
    Res r;
    for (int k = 0; k < 4; ++k) r.main[k] = {x, 1.2 * k, 0.3 * k, 1.6};
    return r;
  };
  build({residue(0.0), residue(-3.0)});
  const auto pair = areas(2);
  ResidueModelFree();
  std::vector<Res> strung;
  for (int i = 0; i < 699; ++i) strung.push_back(residue(20.0 * i));
  strung.push_back(residue(-3.0));
  build(strung);
  const auto all = areas(2);
  EXPECT_EQ(all[1], pair[1]);
  EXPECT_EQ(all[700], pair[2]);
  EXPECT_LT(all[1], all[2] - 1.0);
}

// More overlapping boxes than the 20000 entries the list once had room for.
// The module's list has no reader outside the module, so what is checked is
// what can be seen: the same scan over the process-wide model takes every
// residue in order, FindNeighbourRes reports no shortage of room, and the
// model around it is left as it was (an overrun shows in the sanitizer runs).
TEST_F(ResidueModelTest, ManyOverlappingBoxesDoNotOverrunTheNeighbourList) {
  const int n = 25000;
  ASSERT_EQ(ResidueModelAlloc(n, 0), 0);
  for (int i = 1; i <= n; ++i)
    for (auto& m : chain[i].mainatom) m = {0.001 * i, 0, 0, 1.5};
  CalcResidueCenters();
  double low[3] = {-100, -100, -100}, high[3] = {100, 100, 100};

  const ResidueModel global{chain, lchain, sidechain, sidelabel, nullptr, nsidechain};
  std::vector<int> out(n + 1, 0);
  ASSERT_EQ(ResidueModelNeighbours(&global, low, high, out.data()), n);
  for (int i = 1; i <= n; ++i) ASSERT_EQ(out[i], i);

  testing::internal::CaptureStderr();
  FindNeighbourRes(low, high);  // every residue overlaps: 25000 entries
  FindNeighbourRes(nullptr, high);
  FindNeighbourRes(low, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(lchain, n);
  for (int i = 1; i <= n; ++i) {
    for (const auto& m : chain[i].mainatom) {
      ASSERT_EQ(m.x, 0.001 * i) << "residue " << i;
      ASSERT_EQ(m.radius, 1.5) << "residue " << i;
    }
    ASSERT_EQ(chain[i].flag, ' ') << "residue " << i;
  }
}

TEST_F(ResidueModelTest, ResiduesAtTheEndsOfTheNumberRangeGetWholeSpheres) {
  // Boxes so far apart that their spread is not a finite number: the work
  // must still end, with every atom alone.
  const double far = 1e308;
  Res a, b;
  a.main[0] = {-far, 0, 0, 1.7};
  b.main[0] = {far, 0, 0, 1.7};
  for (int k = 1; k < 4; ++k) {
    a.main[k] = placeholder(-far, 0, 0);
    b.main[k] = placeholder(far, 0, 0);
  }
  build({a, b});
  const auto got = areas(1);
  EXPECT_NEAR(got[1], full(1.7), 1e-9);
  EXPECT_NEAR(got[2], full(1.7), 1e-9);
}

TEST_F(ResidueModelTest, ProgressReportsReachTheTotal) {
  std::vector<Res> residues(30);
  for (size_t i = 0; i < residues.size(); ++i)
    for (int k = 0; k < 4; ++k) residues[i].main[k] = {3.0 * i, 1.0 * k, 0, 1.6};
  build(residues);
  struct Seen {
    int calls = 0, last_done = -1, total = -1;
    bool increasing = true;
  } seen;
  FlagaccessOptions options = FlagaccessDefaults;
  options.threads = 3;
  options.progress = [](int done, int total, void* data) {
    auto* s = static_cast<Seen*>(data);
    s->increasing = s->increasing && done >= s->last_done;
    s->last_done = done;
    s->total = total;
    ++s->calls;
  };
  options.progress_data = &seen;
  ASSERT_EQ(FlagaccessAreas(1, &options, nullptr, nullptr, nullptr), 0);
  EXPECT_GE(seen.calls, 1);
  EXPECT_TRUE(seen.increasing);
  EXPECT_EQ(seen.last_done, 30);
  EXPECT_EQ(seen.total, 30);
}

}  // namespace
