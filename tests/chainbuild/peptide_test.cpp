// addmain and addmaic: the distances of the worked examples at several
// angles, the proline rule, and collinear C-alphas.
#include <gtest/gtest.h>

#include <cmath>

#include "trace_text.h"

namespace {

using chainbuild_test::distance;
using chainbuild_test::Vec;

// a1 at the origin side, a2 3.8 from a1 and 3.8 from a3, angle a1-a2-a3 in degrees.
struct Triple {
  Vec a1, a2, a3;
};
// Puts a1 on the +x side of a2 and turns a3 about a2 within the plane z = 7, so the plane normal
// lies along z and the angle is the one thing that varies. At 90 degrees a3 is (10, -0.2, 7).
Triple three_cas(double angle_deg) {
  const double t = angle_deg * M_PI / 180.0;
  const Vec a2 = {10.0f, -4.0f, 7.0f};
  return {{a2[0] + 3.8f, a2[1], a2[2]},
          a2,
          {float(a2[0] + 3.8 * std::cos(t)), float(a2[1] + 3.8 * std::sin(t)), a2[2] + 0.0f}};
}

// Output slots of one placement call. They start uninitialised, so they may only be read after
// addmain or addmaic has filled them.
struct Peptide {
  float c[3], n[3], o[3], h[3], cb[3];
};

// Places the peptide between a1 and a2: C belongs to a1, N to a2, and cb is the C-beta of a2. The
// name decides whether the proline rule applies.
Peptide inner(const Triple& t, const char* name) {
  Peptide p;
  addmain(t.a1.data(), t.a2.data(), t.a3.data(), p.c, p.n, p.o, p.h, p.cb, 1.0f, name);
  return p;
}

// Places the peptide between a2 and a3, so here C belongs to a2 and N to a3, while cb still
// belongs to a2. No residue name goes in, hence no proline rule.
Peptide last(const Triple& t) {
  Peptide p;
  addmaic(t.a1.data(), t.a2.data(), t.a3.data(), p.c, p.n, p.o, p.h, p.cb, 1.0f);
  return p;
}

// 179 stops just short of a straight line, where the bisector and the plane normal used below
// would vanish.
const double kAngles[] = {60, 90, 110, 121, 150, 179};
// Expected distances split into a part along the C-alpha step and a part across it. N and C sit
// three eighths of the step from their own C-alpha; e is the eighth left between C and the
// midpoint.
const double q = 3.8 * 3.0 / 8.0;  // 1.425
const double e = 3.8 / 8.0;        // 0.475

TEST(Addmain, DistancesDoNotDependOnTheAngle) {
  for (double angle : kAngles) {
    SCOPED_TRACE(angle);
    const Triple t = three_cas(angle);
    const Peptide p = inner(t, "ALA");
    EXPECT_NEAR(distance(p.n, t.a2.data()), std::sqrt(q * q + 0.25 * 0.25), 1e-4);  // 1.45
    EXPECT_NEAR(distance(p.c, t.a1.data()), std::sqrt(q * q + 0.5 * 0.5), 1e-4);    // 1.51
    EXPECT_NEAR(distance(p.o, p.c), std::sqrt(e * e + 1.3 * 1.3), 1e-4);            // 1.38
    EXPECT_NEAR(distance(p.h, p.n), std::sqrt(e * e + 0.75 * 0.75), 1e-4);          // 0.888
    // The provisional C-beta of the middle residue: 1.5 from its C-alpha,
    // 0.9128 radians off the outward bisector of the C-alpha angle, on the
    // side into which (a2 - a1) x (a2 - a3) points.
    double out[3], bisector[3], normal[3];
    for (int k = 0; k < 3; ++k) {
      // Both vectors start at a2. The sum of the two differences points away from both neighbours,
      // which is the outward bisector when the two steps are equally long.
      out[k] = p.cb[k] - t.a2[k];
      bisector[k] = (t.a2[k] - t.a1[k]) + (t.a2[k] - t.a3[k]);
    }
    const double u[3] = {t.a2[0] - t.a1[0], t.a2[1] - t.a1[1], t.a2[2] - t.a1[2]};
    const double v[3] = {t.a2[0] - t.a3[0], t.a2[1] - t.a3[1], t.a2[2] - t.a3[2]};
    normal[0] = u[1] * v[2] - u[2] * v[1];
    normal[1] = u[2] * v[0] - u[0] * v[2];
    normal[2] = u[0] * v[1] - u[1] * v[0];
    auto dot = [](const double* a, const double* b) {
      return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    const double len = std::sqrt(dot(out, out));
    EXPECT_NEAR(len, 1.5, 1e-5);
    // The arc cosine gives the size of the tilt but not its side, so the sign against the normal
    // is checked separately.
    EXPECT_NEAR(std::acos(dot(out, bisector) / (len * std::sqrt(dot(bisector, bisector)))), 0.9128,
                1e-4);
    EXPECT_GT(dot(out, normal), 0.0);
  }
}

TEST(Addmain, OnlyTheExactNamePROIsAProline) {
  const Triple t = three_cas(115);
  const Peptide plain = inner(t, "ALA");
  const Peptide pro = inner(t, "PRO");
  // These four checks show only that the atoms moved; the exact place of the proline's H slot is
  // tested below.
  EXPECT_GT(distance(pro.n, plain.n), 0.01);
  EXPECT_GT(distance(pro.c, plain.c), 0.01);
  EXPECT_GT(distance(pro.o, plain.o), 0.01);
  EXPECT_GT(distance(pro.h, plain.h), 0.01);
  // The CD slot: 1.8 from the midpoint toward the provisional C-beta side.
  const float mid[3] = {(t.a1[0] + t.a2[0]) / 2, (t.a1[1] + t.a2[1]) / 2, (t.a1[2] + t.a2[2]) / 2};
  EXPECT_NEAR(distance(pro.h, mid), 1.8, 1e-4);

  // Names that differ in case or in a single letter must run the plain arithmetic, so the
  // coordinates are compared exactly and not within a tolerance.
  for (const char* name : {"pro", "PRo", "PRX", "XRO", "GLY"}) {
    SCOPED_TRACE(name);
    const Peptide other = inner(t, name);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(other.n[k], plain.n[k]);
      EXPECT_EQ(other.h[k], plain.h[k]);
    }
  }
}

TEST(Addmaic, DistancesOfTheLastPeptide) {
  for (double angle : kAngles) {
    SCOPED_TRACE(angle);
    const Triple t = three_cas(angle);
    const Peptide p = last(t);
    // N of the last peptide stays on the a2-a3 line, so its distance has no part across the step,
    // unlike the N that addmain places.
    EXPECT_NEAR(distance(p.n, t.a3.data()), q, 1e-5);
    EXPECT_NEAR(distance(p.c, t.a2.data()), std::sqrt(q * q + 0.25), 1e-4);  // 1.51
    EXPECT_NEAR(distance(p.o, p.c), std::sqrt(e * e + 1.5 * 1.5), 1e-4);     // 1.57
    EXPECT_NEAR(distance(p.h, p.n), std::sqrt(e * e + 1.0), 1e-4);           // 1.11
    EXPECT_NEAR(distance(p.cb, t.a2.data()), 1.5, 1e-5);
  }
}

TEST(Addmaic, ShiftsToTheOtherSideOfThePlaneThanAddmain) {
  const Triple t = three_cas(100);
  const Peptide p = last(t);
  float u[3], v[3], normal[3];
  for (int k = 0; k < 3; ++k) {
    // Reversing both differences leaves their cross product unchanged, so this normal points the
    // same way as the one in the addmain test.
    u[k] = t.a1[k] - t.a2[k];
    v[k] = t.a3[k] - t.a2[k];
  }
  cross(u, v, normal);
  const float mid[3] = {(t.a2[0] + t.a3[0]) / 2, (t.a2[1] + t.a3[1]) / 2, (t.a2[2] + t.a3[2]) / 2};
  double along_o = 0, along_h = 0;
  for (int k = 0; k < 3; ++k) {
    // Only the sign of the projection matters, so the normal is not scaled to unit length.
    along_o += (p.o[k] - mid[k]) * normal[k];
    along_h += (p.h[k] - mid[k]) * normal[k];
  }
  EXPECT_GT(along_o, 0);  // addmain puts its O against the normal
  EXPECT_LT(along_h, 0);
}

TEST(PeptidePlacement, CollinearCAlphasGiveFiniteAtomsAtTheUsualDistances) {
  const Triple cases[] = {
      {{3.8f, 0, 0}, {0, 0, 0}, {-3.8f, 0, 0}},  // straight, a2 in the middle
      {{1, 1, 1}, {1, 1, 1}, {5, 1, 1}},         // a1 on a2
      {{2, 3, 4}, {2, 3, 4}, {2, 3, 4}},         // all on one point
      {{3.8f, 0, 0}, {0, 0, 0}, {7.6f, 0, 0}},   // folded back onto itself
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << t.a1[0] << " " << t.a3[0]);
    for (const Peptide& p : {inner(t, "ALA"), inner(t, "PRO"), last(t)}) {
      for (const auto* v : {p.c, p.n, p.o, p.h, p.cb})
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(v[k]));
    }
    const Peptide p = inner(t, "ALA");
    // The step can be zero here. With a1 on a2 the part along the line vanishes and N must still
    // lie 0.25 from a2; with a step of 3.8 the part is 1.425 as usual.
    const double ul = distance(t.a1.data(), t.a2.data()) * 3.0 / 8.0;
    EXPECT_NEAR(distance(p.n, t.a2.data()), std::sqrt(ul * ul + 0.0625), 1e-4);
    EXPECT_NEAR(distance(last(t).cb, t.a2.data()), 1.5, 1e-5);
  }
}

}  // namespace
