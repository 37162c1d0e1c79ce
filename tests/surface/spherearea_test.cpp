// The tessellated sphere and the atom surface calculator, through the public
// calculator record.
#include <protkit/spherearea.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks the point sphere and the exposed-area calculator by reading, and at times writing, the
// fields of the CAS record. The tests set a centre atom, then add neighbours, each stored as an
// offset from the centre and a plane value w; CASSurface sums the weights of the points that no
// plane covers. The marks it leaves in the polyeder drive CASGetNextPoint, which needs keeppoints
// set before the run and CASNResetNextPoint after it. Expected results come from closed formulas,
// from an icosahedron laid out by hand, or from the plain double loop in area_by_definition.
constexpr double kSphereArea = 12.56637;

// Routes unique_ptr through CASDelete, so the calculator is also released when a failed ASSERT
// leaves a test early.
struct CasDeleter {
  void operator()(CAS* c) const { CASDelete(c); }
};
using CasPtr = std::unique_ptr<CAS, CasDeleter>;

// EXPECT is used here because a fatal ASSERT can only stand in a function that returns void.
CasPtr make(int depth) {
  CasPtr c(CASCreate(depth));
  EXPECT_NE(c, nullptr);
  return c;
}

double sum_weights(const Polyeder* p) {
  double s = 0;
  for (int i = 0; i < p->npoints; ++i) s += p->weights[i];
  return s;
}

TEST(Polyeder, PointCountsWeightsAndUnitLength) {
  struct Case {
    int depth;
    int npoints;
    double minweight, maxweight, tol;  // tol 0: not checked
  };
  // Each depth splits every triangle in four, so there are 20 * 4^depth points: 20 * 64 = 1280 at
  // depth 3. A negative depth counts as 0. From depth 1 on the weights differ, since the triangles
  // pushed out to the sphere are not all the same size.
  const Case cases[] = {
      {-3, 20, kSphereArea / 20, kSphereArea / 20, 1e-8},
      {0, 20, kSphereArea / 20, kSphereArea / 20, 1e-8},
      {1, 80, 0.150, 0.178, 5e-4},
      {2, 320, 0, 0, 0},
      {3, 1280, 0.00913, 0.0118, 5e-5},
      {4, 5120, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth);
    CasPtr cas = make(c.depth);
    const Polyeder* p = cas->polyeder;
    ASSERT_EQ(p->npoints, c.npoints);
    // A new sphere has its walk position at the end, so CASNResetNextPoint has to come before a
    // walk.
    EXPECT_EQ(p->nextpoint, p->npoints);
    EXPECT_NEAR(sum_weights(p), kSphereArea, 1e-9);
    double lo = 1e9, hi = 0;
    for (int i = 0; i < p->npoints; ++i) {
      const double* u = p->points[i];
      EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1.0, 1e-12);
      EXPECT_GT(p->weights[i], 0.0);
      EXPECT_EQ(p->marks[i], 0);
      lo = std::min(lo, p->weights[i]);
      hi = std::max(hi, p->weights[i]);
    }
    if (c.tol > 0) {
      EXPECT_NEAR(lo, c.minweight, c.tol);
      EXPECT_NEAR(hi, c.maxweight, c.tol);
    }
  }
}

// The icosahedron vertices in the order they are built, and the faces in the
// order the search finds them.
constexpr double A = 0.5257311, B = 0.8506508;
// Adjacent vertices are 2A apart, as 0 and 3 are, and each face is three mutually adjacent ones.
// The rows of kFace rise in lexicographic order. Keep the digits of A and B: centres are compared
// to 1e-12, and a more exact value would move some of them further than that.
constexpr double kVertex[12][3] = {{0, -B, -A}, {-A, 0, -B}, {-B, -A, 0}, {0, -B, A},
                                   {A, 0, -B},  {-B, A, 0},  {0, B, -A},  {-A, 0, B},
                                   {B, -A, 0},  {0, B, A},   {A, 0, B},   {B, A, 0}};
constexpr int kFace[20][3] = {{0, 1, 2},  {0, 1, 4},  {0, 2, 3},  {0, 3, 8},   {0, 4, 8},
                              {1, 2, 5},  {1, 4, 6},  {1, 5, 6},  {2, 3, 7},   {2, 5, 7},
                              {3, 7, 10}, {3, 8, 10}, {4, 6, 11}, {4, 8, 11},  {5, 6, 9},
                              {5, 7, 9},  {6, 9, 11}, {7, 9, 10}, {8, 10, 11}, {9, 10, 11}};

// Normalises a sum of two or three vectors; a null b or c counts as zero. Scaling makes the sum as
// good as the mean, so two corners give the edge midpoint on the sphere and three give the
// triangle's centre. The squared length must be complete before the second loop divides.
void unit_sum(const double* a, const double* b, const double* c, double out[3]) {
  double len = 0;
  for (int k = 0; k < 3; ++k) {
    out[k] = a[k] + (b ? b[k] : 0) + (c ? c[k] : 0);
    len += out[k] * out[k];
  }
  for (int k = 0; k < 3; ++k) out[k] /= std::sqrt(len);
}

TEST(Polyeder, DepthZeroPointsAreFaceCentresInFaceOrder) {
  CasPtr cas = make(0);
  for (int f = 0; f < 20; ++f) {
    SCOPED_TRACE(testing::Message() << "face " << f);
    double centre[3];
    unit_sum(kVertex[kFace[f][0]], kVertex[kFace[f][1]], kVertex[kFace[f][2]], centre);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cas->polyeder->points[f][k], centre[k], 1e-12);
  }
}

TEST(Polyeder, DepthOneSubTrianglesComeDepthFirst) {
  // Face (0,1,2) splits into (c1,m12,m13), (m12,m23,m13), (m12,c2,m23), (m23,c3,m13).
  const double* c1 = kVertex[0];
  const double* c2 = kVertex[1];
  const double* c3 = kVertex[2];
  double m12[3], m23[3], m13[3];
  unit_sum(c1, c2, nullptr, m12);
  unit_sum(c2, c3, nullptr, m23);
  unit_sum(c1, c3, nullptr, m13);
  const double* sub[4][3] = {{c1, m12, m13}, {m12, m23, m13}, {m12, c2, m23}, {m23, c3, m13}};
  CasPtr cas = make(1);
  // Only the first face is checked. Its four sub-triangles hold points 0 to 3, because a face is
  // finished before the next one starts.
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(testing::Message() << "sub-triangle " << s);
    double centre[3];
    unit_sum(sub[s][0], sub[s][1], sub[s][2], centre);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cas->polyeder->points[s][k], centre[k], 1e-12);
  }
}

TEST(CASSurface, AreasOfSimpleArrangements) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* what;
    int depth;
    double R;
    std::vector<std::array<double, 5>> neighbours;  // x, y, z, r, dsq
    double expected, tol;
  };
  // A point u of the unit sphere is covered when its dot product with the offset exceeds w = (R*R
  // - r*r + dsq) / (2R). Touching: w = 4 / 2 = 2, but the dot product reaches 2 at most, so
  // nothing is covered. Enclosing: w = (1 - 9 + 0.25) / 2 = -3.875, below every dot product, which
  // is at least -0.5. Two unit spheres: w = 0.5 cuts off a cap of area pi and leaves 3 pi.
  const Case cases[] = {
      {"no neighbours", 2, 1.7, {}, kSphereArea * 1.7 * 1.7, 1e-9},
      {"touching neighbour covers nothing", 2, 1.0, {{2, 0, 0, 1, 4}}, kSphereArea, 1e-9},
      {"distant neighbour covers nothing", 3, 1.0, {{0, 5, 0, 1, 25}}, kSphereArea, 1e-9},
      {"enclosing neighbour covers all", 2, 1.0, {{0.5, 0, 0, 3, 0.25}}, 0.0, 0.0},
      {"two unit spheres, depth 2", 2, 1.0, {{1, 0, 0, 1, 1}}, 3 * pi, 0.02},
      {"two unit spheres, depth 3", 3, 1.0, {{1, 0, 0, 1, 1}}, 3 * pi, 0.01},
      {"the centre atom itself is dropped", 2, 1.0, {{0, 0, 0, 1, 0}}, kSphereArea, 1e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CasPtr cas = make(c.depth);
    CASResetAtoms(cas.get());
    CASSetCenterAtom(cas.get(), 0, 0, 0, c.R);
    for (const auto& n : c.neighbours) CASAddNeigbourAtom(cas.get(), n[0], n[1], n[2], n[3], n[4]);
    EXPECT_NEAR(CASSurface(cas.get()), c.expected, c.tol);
  }
}

TEST(CASSurface, PlaneValueOfTwoUnitSpheresAndMarksWithoutNeighbours) {
  CasPtr cas = make(1);
  CASSetCenterAtom(cas.get(), 3, 4, 5, 1.0);
  CASAddNeigbourAtom(cas.get(), 4, 4, 5, 1.0, 1.0);
  ASSERT_EQ(cas->nneighbours, 1);
  // Entries are relative to the centre: 4 - 3 = 1 in x, and w = (1 - 1 + 1) / 2 = 0.5.
  EXPECT_DOUBLE_EQ(cas->neighbours[0][0], 1.0);
  EXPECT_DOUBLE_EQ(cas->neighbours[0][3], 0.5);

  // The reset drops the neighbours but keeps the centre and radius, so the next run needs no new
  // CASSetCenterAtom. Open points are marked even while keeppoints is 0.
  CASResetAtoms(cas.get());
  EXPECT_NEAR(CASSurface(cas.get()), kSphereArea, 1e-9);
  for (int i = 0; i < cas->polyeder->npoints; ++i) EXPECT_EQ(cas->polyeder->marks[i], 1);
}

TEST(CASAddNeigbourAtom, GrowsByDoublingAndKeepsEntries) {
  CasPtr cas = make(0);
  EXPECT_EQ(cas->maxneighbours, 256);
  CASSetCenterAtom(cas.get(), 0, 0, 0, 2.0);
  // The 257th entry is the first that does not fit the initial 256, which forces one doubling to
  // 512.
  for (int i = 0; i < 257; ++i) {
    const double x = 3.0 + 0.01 * i;  // plane values rise with i: no swaps
    CASAddNeigbourAtom(cas.get(), x, 0, 0, 1.5, x * x);
  }
  EXPECT_EQ(cas->nneighbours, 257);
  EXPECT_EQ(cas->maxneighbours, 512);
  for (int i = 0; i < 257; ++i) {
    const double x = 3.0 + 0.01 * i;
    ASSERT_DOUBLE_EQ(cas->neighbours[i][0], x) << i;
    // For i = 0, with R = 2 and r = 1.5, this is (4 - 2.25 + 9) / 4 = 2.6875.
    ASSERT_DOUBLE_EQ(cas->neighbours[i][3], (4.0 - 2.25 + x * x) / 4.0) << i;
  }
}

TEST(CASAddNeigbourAtom, EntryZeroHoldsSmallestPlaneValueAfterReset) {
  CasPtr cas = make(0);
  CASSetCenterAtom(cas.get(), 0, 0, 0, 1.0);
  // Smaller than any plane value added later. If it survived the reset as the minimum, 0.9 would
  // not move to the front below.
  CASAddNeigbourAtom(cas.get(), 0.1, 0, 0, 1.0, 0.01);  // plane value 0.005
  CASResetAtoms(cas.get());
  EXPECT_EQ(cas->nneighbours, 0);
  const double xs[] = {1.8, 1.2, 1.5, 0.9, 1.6};
  // The plane values are 1.62, 0.72, 1.125, 0.405 and 1.28. 1.2 swaps with 1.8 at the front; later
  // 0.9 arrives at index 3 and swaps with 1.2, giving 0.9, 1.8, 1.5, 1.2, 1.6.
  for (double x : xs) CASAddNeigbourAtom(cas.get(), x, 0, 0, 1.0, x * x);
  ASSERT_EQ(cas->nneighbours, 5);
  EXPECT_DOUBLE_EQ(cas->neighbours[0][0], 0.9);
  EXPECT_DOUBLE_EQ(cas->neighbours[0][3], 0.9 * 0.9 / 2);
  // The displaced entry moved to the place of the new one.
  EXPECT_DOUBLE_EQ(cas->neighbours[3][0], 1.2);
}

// Many neighbours at once are the same entries, in the same order, as one
// call each; the ones a call would drop are dropped and not counted.
TEST(CASAddNeigbourAtoms, SameEntriesAsOneCallEach) {
  CasPtr one = make(1), many = make(1);
  CASSetCenterAtom(one.get(), 0.5, -1, 2, 2.0);
  CASSetCenterAtom(many.get(), 0.5, -1, 2, 2.0);
  std::vector<double> x, y, z, r, dsq;
  for (int i = 0; i < 300; ++i) {  // past the first 256: the array grows
    x.push_back(0.5 + std::cos(i) * (1 + 0.01 * i));
    y.push_back(-1 + std::sin(i));
    z.push_back(2 + 0.001 * i);
    r.push_back(1.0 + 0.002 * (i % 37));
    const double dx = x.back() - 0.5, dy = y.back() + 1, dz = z.back() - 2;
    // A dsq of 0 is what gets an entry dropped, even though its coordinates differ from the
    // centre. It happens at i = 7, 57, 107, 157, 207 and 257, so 300 - 6 = 294 are taken.
    dsq.push_back(i % 50 == 7 ? 0.0 : dx * dx + dy * dy + dz * dz);
  }
  for (size_t i = 0; i < x.size(); ++i)
    CASAddNeigbourAtom(one.get(), x[i], y[i], z[i], r[i], dsq[i]);
  EXPECT_EQ(
      CASAddNeigbourAtoms(many.get(), 300, x.data(), y.data(), z.data(), r.data(), dsq.data()),
      294);
  ASSERT_EQ(many->nneighbours, one->nneighbours);
  EXPECT_EQ(many->maxneighbours, one->maxneighbours);
  for (int i = 0; i < one->nneighbours; ++i)
    for (int a = 0; a < 4; ++a)
      ASSERT_EQ(many->neighbours[i][a], one->neighbours[i][a]) << i << " " << a;
  EXPECT_EQ(CASSurface(many.get()), CASSurface(one.get()));
  // With a null calculator the count does not matter, and with a count of 0 the arrays may be
  // null.
  EXPECT_EQ(CASAddNeigbourAtoms(nullptr, 300, x.data(), y.data(), z.data(), r.data(), dsq.data()),
            0);
  EXPECT_EQ(CASAddNeigbourAtoms(many.get(), 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// Entries written in place by the caller and handed over: the same list as
// one call each, entry 0 the deepest; room past the first 256 grows the
// array, and a null calculator or a negative count gives no room.
TEST(CASNeighbourRoom, EntriesHandedOverAsOneCallEach) {
  CasPtr one = make(1), placed = make(1);
  const double cx = 0.5, cy = -1, cz = 2, R = 2.0;
  CASSetCenterAtom(one.get(), cx, cy, cz, R);
  CASSetCenterAtom(placed.get(), cx, cy, cz, R);
  CASAddNeigbourAtom(one.get(), 1.5, -1, 2, 1.0, 1.0);
  CASAddNeigbourAtom(placed.get(), 1.5, -1, 2, 1.0, 1.0);  // one there before
  // The room starts after the entry already held. Reserving it may grow the array but leaves
  // nneighbours alone; the entries count only once CASTakeNeighbourEntries is called.
  double(*room)[4] = CASNeighbourRoom(placed.get(), 300);
  ASSERT_NE(room, nullptr);
  EXPECT_GE(placed->maxneighbours, 301);
  EXPECT_EQ(placed->nneighbours, 1);
  for (int i = 0; i < 300; ++i) {
    const double x = cx + std::cos(i) * (1 + 0.01 * i), y = cy + std::sin(i), z = cz + 0.001 * i;
    const double r = 1.0 + 0.002 * (i % 37);
    const double dsq = (x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz);
    CASAddNeigbourAtom(one.get(), x, y, z, r, dsq);
    // The caller must write what CASAddNeigbourAtom would store: offsets from the centre, then the
    // plane value. The comparison below is exact, so even a differently rounded formula would fail
    // it.
    room[i][0] = x - cx;
    room[i][1] = y - cy;
    room[i][2] = z - cz;
    room[i][3] = (R * R - r * r + dsq) / (2.0 * R);
  }
  // Handing over also does the swaps that single calls would have done, which is why the two lists
  // match index by index.
  CASTakeNeighbourEntries(placed.get(), 300);
  ASSERT_EQ(placed->nneighbours, one->nneighbours);
  for (int i = 0; i < one->nneighbours; ++i)
    for (int a = 0; a < 4; ++a)
      ASSERT_EQ(placed->neighbours[i][a], one->neighbours[i][a]) << i << " " << a;
  EXPECT_EQ(CASSurface(placed.get()), CASSurface(one.get()));
  EXPECT_EQ(CASNeighbourRoom(nullptr, 4), nullptr);
  EXPECT_EQ(CASNeighbourRoom(placed.get(), -1), nullptr);
  // The 301 entries already held plus INT_MAX do not fit in an int, so the request has to be
  // refused before any size is computed from that sum.
  EXPECT_EQ(CASNeighbourRoom(placed.get(), INT_MAX), nullptr);
  CASTakeNeighbourEntries(nullptr, 3);
}

TEST(CASGetNextPoint, WalksExactlyTheAccessiblePoints) {
  CasPtr cas = make(2);
  const double R = 1.5, cx = 1, cy = -2, cz = 0.5;
  // The 7s are sentinels: a walk that finds no point must leave the outputs untouched.
  double x = 7, y = 7, z = 7, area = 7;

  // Without keeppoints the walk is empty, even though CASSurface marked points.
  CASSetCenterAtom(cas.get(), cx, cy, cz, R);
  CASAddNeigbourAtom(cas.get(), cx + 1.6, cy, cz, 1.2, 1.6 * 1.6);
  CASSurface(cas.get());
  CASNResetNextPoint(cas.get());
  EXPECT_EQ(CASGetNextPoint(cas.get(), &x, &y, &z, &area), 0);
  EXPECT_EQ(x, 7);

  // Has to be set before CASSurface runs, as the walk relies on marks made with it on. Here w =
  // (2.25 - 1.44 + 2.56) / 3, about 1.123, so points whose x exceeds about 0.70 are covered.
  cas->keeppoints = 1;
  const double total = CASSurface(cas.get());
  CASNResetNextPoint(cas.get());
  double sum = 0;
  int last = -1, walked = 0;
  while (CASGetNextPoint(cas.get(), &x, &y, &z, &area)) {
    // nextpoint already stands one past the point just returned. Every index jumped over since the
    // last one must be unmarked, or the walk would have missed an open point.
    const int i = cas->polyeder->nextpoint - 1;
    EXPECT_GT(i, last);
    for (int k = last + 1; k < i; ++k) EXPECT_EQ(cas->polyeder->marks[k], 0) << k;
    EXPECT_EQ(cas->polyeder->marks[i], 1);
    EXPECT_DOUBLE_EQ(x, cx + R * cas->polyeder->points[i][0]);
    EXPECT_DOUBLE_EQ(y, cy + R * cas->polyeder->points[i][1]);
    EXPECT_DOUBLE_EQ(z, cz + R * cas->polyeder->points[i][2]);
    // An accessible point lies outside the neighbour sphere.
    EXPECT_GE((x - cx - 1.6) * (x - cx - 1.6) + (y - cy) * (y - cy) + (z - cz) * (z - cz),
              1.2 * 1.2 - 1e-12);
    // Each area already includes R squared, so the plain sum can be compared with the total.
    sum += area;
    last = i;
    ++walked;
  }
  EXPECT_GT(walked, 0);
  EXPECT_LT(walked, cas->polyeder->npoints);
  for (int k = last + 1; k < cas->polyeder->npoints; ++k) EXPECT_EQ(cas->polyeder->marks[k], 0);
  EXPECT_NEAR(sum, total, 1e-9);
  // The area argument may be null, and the walk stays at its end.
  EXPECT_EQ(CASGetNextPoint(cas.get(), &x, &y, &z, nullptr), 0);
  // The failed calls leave the position just after the last open point and do not move it on to
  // npoints.
  EXPECT_EQ(cas->polyeder->nextpoint, last + 1);
}

TEST(CASSurface, MarksStayUntilKeeppointsClearsThem) {
  CasPtr cas = make(1);
  CASSetCenterAtom(cas.get(), 0, 0, 0, 1.0);
  CASSurface(cas.get());  // no neighbours: every point marked
  CASAddNeigbourAtom(cas.get(), 1, 0, 0, 1, 1);
  const double half = CASSurface(cas.get());
  EXPECT_LT(half, kSphereArea);
  const Polyeder* p = cas->polyeder;
  int marked = 0;
  for (int i = 0; i < p->npoints; ++i) marked += p->marks[i];
  EXPECT_EQ(marked, p->npoints);  // covered points keep their old marks

  // With keeppoints on, a run clears the old marks first, so afterwards they describe this run
  // alone. The radius is 1, so the open weights add up to the area without scaling.
  cas->keeppoints = 1;
  EXPECT_DOUBLE_EQ(CASSurface(cas.get()), half);
  double open = 0;
  marked = 0;
  for (int i = 0; i < p->npoints; ++i) {
    marked += p->marks[i];
    if (p->marks[i]) open += p->weights[i];
  }
  EXPECT_LT(marked, p->npoints);
  EXPECT_DOUBLE_EQ(open, half);
}

TEST(CASSurface, PointExactlyOnAPlaneIsNotCovered) {
  // At depth 0 the first point is the centre of face (0,1,2); a neighbour
  // along it whose plane value equals the point's dot product leaves it open.
  CasPtr cas = make(0);
  const double* u = cas->polyeder->points[0];
  CASSetCenterAtom(cas.get(), 0, 0, 0, 1.0);
  CASAddNeigbourAtom(cas.get(), u[0], u[1], u[2], 1.0, 1.0);  // w = 0.5
  const double dot = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
  // Writes the plane value straight into the record, which CASSurface reads as it stands. Covering
  // needs a dot product strictly greater than w, so equality leaves the point open; the next
  // smaller double, set below, is enough to cover it.
  cas->neighbours[0][3] = dot;
  cas->keeppoints = 1;
  CASSurface(cas.get());
  EXPECT_EQ(cas->polyeder->marks[0], 1);
  cas->neighbours[0][3] = std::nextafter(dot, 0.0);
  CASSurface(cas.get());
  EXPECT_EQ(cas->polyeder->marks[0], 0);
}

TEST(CAS, NullCalculatorAndOutputsAreHarmless) {
  CASResetAtoms(nullptr);
  CASSetCenterAtom(nullptr, 0, 0, 0, 1);
  CASAddNeigbourAtom(nullptr, 1, 0, 0, 1, 1);
  EXPECT_EQ(CASSurface(nullptr), 0.0);
  CASNResetNextPoint(nullptr);
  double x = 0;
  EXPECT_EQ(CASGetNextPoint(nullptr, &x, &x, &x, &x), 0);

  CasPtr cas = make(0);
  CASSetCenterAtom(cas.get(), 0, 0, 0, 1.0);
  cas->keeppoints = 1;
  CASSurface(cas.get());
  CASNResetNextPoint(cas.get());
  EXPECT_EQ(CASGetNextPoint(cas.get(), nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(cas->polyeder->nextpoint, 1);
  // A negative position counts as the start: the call returns point 0 and leaves nextpoint at 1.
  cas->polyeder->nextpoint = -7;  // a walk position written by a caller
  EXPECT_EQ(CASGetNextPoint(cas.get(), &x, &x, &x, nullptr), 1);
  EXPECT_EQ(cas->polyeder->nextpoint, 1);
}

TEST(CASCreate, RefusesTooDeepSpheres) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(CASCreate(CAS_MAX_DEPTH + 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? CASCreate(): Depth 11 is too large (at most 10)\n");
  CASDelete(nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
#define PROTKIT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines a macro for the sanitizer, while Clang answers through __has_feature. The test is
// nested because a preprocessor without __has_feature could not parse the call in the same
// condition.
#define PROTKIT_UNDER_ASAN 1
#endif
#endif

#ifndef PROTKIT_UNDER_ASAN
// Runs in a child process because the limit would otherwise hold for the tests that follow. Depth
// 10 has 20 * 4^10 = 20971520 points, whose coordinates alone take about 503 MB against the 256 MB
// allowed. Exit code 0 means that CASCreate returned null.
[[noreturn]] void create_under_memory_cap() {
  struct rlimit limit = {256u << 20, 256u << 20};
  setrlimit(RLIMIT_AS, &limit);
  CAS* c = CASCreate(CAS_MAX_DEPTH);
  std::exit(c == nullptr ? 0 : 1);
}
#endif

TEST(CASCreate, ReportsAnAllocationFailure) {
#ifdef PROTKIT_UNDER_ASAN
  GTEST_SKIP() << "an address-space limit does not mix with the sanitizer's shadow memory";
#else
  // In a child process, cap the address space well below the ~700 MB that the
  // deepest sphere needs.
  EXPECT_EXIT(create_under_memory_cap(), testing::ExitedWithCode(0),
              "\\? CASCreate\\(\\): Out of memory for a sphere of 20971520 points");
#endif
}

// The area of the definition: R squared times the sum, in point order, of
// the weights of the points no entry covers.
double area_by_definition(const CAS& cas, std::vector<char>& open) {
  // The reference for the test below: it tries the entries for each point and stops at the first
  // that covers it. Points are added in index order and R squared is applied once at the end,
  // since another order could round differently and the result is compared bit for bit. An entry
  // with a NaN makes the comparison false and so covers nothing.
  const Polyeder* p = cas.polyeder;
  open.assign(p->npoints, 0);
  double sum = 0;
  for (int i = 0; i < p->npoints; ++i) {
    const double* u = p->points[i];
    bool covered = false;
    for (int k = 0; k < cas.nneighbours && !covered; ++k) {
      const double* e = cas.neighbours[k];
      covered = u[0] * e[0] + u[1] * e[1] + u[2] * e[2] > e[3];
    }
    if (!covered) {
      sum += p->weights[i];
      open[i] = 1;
    }
  }
  return cas.radius * cas.radius * sum;
}

// However the calculator orders and narrows its work, every point gets the
// answer of the definition, bit for bit, in any order of the entries, on
// every depth; crowds of real-looking neighbours, entries that cover
// nothing or everything, ones that are not numbers and ones written into
// the record by hand included.
TEST(CASSurface, TheDefinitionsAnswerWhateverTheOrderOfTheEntries) {
  // The fixed seed repeats the same trials on every run, so a failure can be reproduced.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(-1, 1), reach(1.0, 6.2), radius(2.9, 3.3);
  for (int depth = 0; depth <= 4; ++depth) {
    CasPtr cas = make(depth);
    // Without this, marks from earlier trials would remain and the comparison with open would
    // fail.
    cas->keeppoints = 1;
    for (int trial = 0; trial < 12; ++trial) {
      SCOPED_TRACE("depth " + std::to_string(depth) + ", trial " + std::to_string(trial));
      const double R = radius(rng);
      CASResetAtoms(cas.get());
      CASSetCenterAtom(cas.get(), 1, 2, 3, R);
      // Trials 0, 4 and 8 get 3 neighbours, which leave much of the sphere open; the others get
      // between 20 and 60.
      const int count = trial % 4 == 0 ? 3 : 20 + 10 * (trial % 5);
      for (int k = 0; k < count; ++k) {
        double d[3] = {unit(rng), unit(rng), unit(rng)};
        const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double dist = reach(rng);
        for (double& v : d) v *= dist / len;
        CASAddNeigbourAtom(cas.get(), 1 + d[0], 2 + d[1], 3 + d[2], radius(rng), dist * dist);
      }
      // These entries bypass the add calls, so nneighbours is raised by hand and no swap puts the
      // smallest plane value first. The check against maxneighbours keeps the writes inside the
      // array.
      if (trial % 3 == 1) {  // odd entries, written by hand
        const int n = cas->nneighbours;
        if (n + 3 <= cas->maxneighbours) {
          const double odd[3][4] = {{NAN, 0, 1, 0}, {1, 0, 0, 1e9}, {0, 1, 0, -1e9}};
          for (int k = 0; k < (trial % 2 == 0 ? 3 : 2); ++k)
            std::copy(odd[k], odd[k] + 4, cas->neighbours[n + k]);
          cas->nneighbours = n + (trial % 2 == 0 ? 3 : 2);
        }
      }
      // One plane exactly through a point.
      const double* u = cas->polyeder->points[cas->polyeder->npoints / 2];
      double* e = cas->neighbours[cas->nneighbours - 1];
      // Same order of terms as in area_by_definition, so the dot product equals the plane value to
      // the last bit and this entry leaves the point open.
      e[3] = u[0] * e[0] + u[1] * e[1] + u[2] * e[2];
      // The first pass takes the entries as built, the second shuffles them, so entry 0 need not
      // hold the smallest plane value. The reference is computed again after the shuffle, from the
      // same list that CASSurface then reads.
      for (int order = 0; order < 2; ++order) {
        if (order == 1)
          std::shuffle(reinterpret_cast<std::array<double, 4>*>(cas->neighbours),
                       reinterpret_cast<std::array<double, 4>*>(cas->neighbours) + cas->nneighbours,
                       rng);
        std::vector<char> open;
        const double want = area_by_definition(*cas, open);
        const double got = CASSurface(cas.get());
        // Compares the bytes, because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << got << " vs " << want;
        EXPECT_TRUE(std::equal(open.begin(), open.end(), cas->polyeder->marks));
      }
    }
  }
}

}  // namespace
