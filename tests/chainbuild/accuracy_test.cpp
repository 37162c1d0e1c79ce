// The rebuilt main chain of real structures against their real atoms: the
// deviations stay within those measured for it (bench/rebuild_accuracy
// prints them for every structure), every atom stands for its own residue,
// and the slot of a proline's hydrogen holds its CD.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "rebuild_accuracy.h"
#include "trace_text.h"

namespace {

using namespace chainbuild_test;

// The residues of the first chain of a file in tests/data, rebuilt from
// their C-alphas into the stores.
std::vector<RealResidue> rebuilt(const std::string& file) {
  std::vector<RealResidue> real;
  EXPECT_TRUE(read_real_chain(std::string(PROTKIT_TEST_DATA) + "/" + file, real));
  std::string trace;
  for (const RealResidue& r : real) trace += r.ca_line + "\n";
  clear_stores();
  std::string report;
  EXPECT_EQ(build(trace, &report), CHAINBUILD_OK) << report;
  EXPECT_EQ(cas.nres, static_cast<int>(real.size()));
  return real;
}

double apart(const float a[3], const Position& b) {
  double sq = 0;
  for (int k = 0; k < 3; ++k) sq += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(sq);
}

TEST(RebuildAccuracy, RealStructuresStayWithinTheMeasuredDeviations) {
  struct Case {
    const char* file;
    int residues;
    double bound[kKinds];  // RMSD in angstrom over all residues: N, C, O, CB
  } cases[] = {
      {"1ubq.pdb", 76, {0.37, 0.48, 1.32, 0.51}},  // measured 0.353 0.466 1.300 0.489
      {"1orc.pdb", 64, {0.34, 0.56, 1.50, 0.58}},  // measured 0.328 0.541 1.480 0.560
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const RebuildAccuracy acc = measure_rebuild(std::string(PROTKIT_TEST_DATA) + "/" + c.file);
    ASSERT_TRUE(acc.error.empty()) << acc.error;
    ASSERT_TRUE(acc.full_atom);
    EXPECT_EQ(acc.residues, c.residues);
    for (int k = 0; k < kKinds; ++k) {
      SCOPED_TRACE(kKindNames[k]);
      EXPECT_GT(acc.all[k].count, 0);
      EXPECT_LT(acc.all[k].rmsd(), c.bound[k]);
    }
  }
}

const std::optional<Position>& real_n(const RealResidue& r) { return r.atom[kN]; }
const std::optional<Position>& real_c(const RealResidue& r) { return r.atom[kC]; }
const std::optional<Position>& real_o(const RealResidue& r) { return r.atom[kO]; }
const std::optional<Position>& real_cb(const RealResidue& r) { return r.atom[kCB]; }
const std::optional<Position>& real_h(const RealResidue& r) { return r.h; }

bool is_proline(const RealResidue& r) { return r.key.compare(0, 3, "PRO") == 0; }

// One atom slot of the store, the real atom it stands for, and the residues
// whose slot follows another rule.
struct Slot {
  const char* name;
  const float (*rebuilt)[3];
  const std::optional<Position>& (*real)(const RealResidue&);
  bool (*left_out)(const RealResidue& residue, int r, int n);
  bool judged_over_the_chain;
};

std::vector<Slot> slots() {
  auto none = [](const RealResidue&, int, int) { return false; };
  return {
      {"N", atoms.xn, real_n, [](const RealResidue&, int r, int) { return r == 0; }, false},
      {"C", atoms.xc, real_c, [](const RealResidue&, int r, int n) { return r == n - 1; }, false},
      {"CB", atoms.xcb, real_cb, none, false},
      {"H", atoms.xh, real_h,
       [](const RealResidue& residue, int r, int) { return r == 0 || is_proline(residue); }, false},
      {"O", atoms.xo, real_o, none, true},
  };
}

// Each rebuilt atom stands for the atom of its own residue: it lies nearer
// that residue's real atom than the same atom of the residue before or
// after, which lie about a C-alpha step away. An atom placed into the slot
// of a neighbour, or by the rule of another atom, fails this. The first N
// and the last C follow the rule toward the origin (trace_test.cpp) and are
// left out; the H slot is judged where the structure has amide hydrogens,
// except for prolines, whose slot holds the CD. The carbonyl O, placed by
// the plane of three C-alphas alone, is on the wrong side in a few per cent
// of the residues, so it is judged over the chain.
TEST(RebuildAccuracy, EveryAtomLiesNearestTheSameAtomOfItsOwnResidue) {
  struct Case {
    const char* file;
    double o_share;  // the least share of O atoms that pass
  } cases[] = {
      {"1ubq.pdb", 0.92},  // measured 72/76
      {"1orc.pdb", 0.88},  // 58/64, a chain with insertion codes
      {"1d3z.pdb", 0.92},  // 72/76; an NMR model with amide hydrogens
      {"3nig.pdb", 0.90},  // 417/457
      {"1A8O.pdb", 0.92},  // 63/66
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<RealResidue> real = rebuilt(c.file);
    const int n = cas.nres;
    for (const Slot& slot : slots()) {
      SCOPED_TRACE(slot.name);
      int judged = 0, passed = 0;
      for (int r = 0; r < n; ++r) {
        const std::optional<Position>& own = slot.real(real[r]);
        if (!own || slot.left_out(real[r], r, n)) continue;
        const double d = apart(slot.rebuilt[r], *own);
        bool nearest = true;
        for (const int other : {r - 1, r + 1}) {
          if (other < 0 || other >= n) continue;
          const std::optional<Position>& theirs = slot.real(real[other]);
          if (theirs && !(d < apart(slot.rebuilt[r], *theirs))) nearest = false;
        }
        ++judged;
        passed += nearest;
        if (!slot.judged_over_the_chain) {
          EXPECT_TRUE(nearest) << real[r].key;
        }
      }
      if (slot.judged_over_the_chain) {
        EXPECT_GE(passed, c.o_share * judged) << passed << " of " << judged;
      }
      if (slot.real != real_h || std::string(c.file) == "1d3z.pdb") {
        EXPECT_GT(judged, 0);
      }
    }
  }
}

// The H slot of a proline inside the chain holds its CD, placed toward the
// C-beta side: it comes within 0.6 A of the real CD on average, where the
// amide-hydrogen rule of the other residues would leave 1.3 A.
TEST(RebuildAccuracy, TheHydrogenSlotOfAProlineHoldsItsCD) {
  struct Case {
    const char* file;
    int prolines;
    double bound;  // RMS distance to the real CD
  } cases[] = {
      {"1ubq.pdb", 3, 0.70},   // measured 0.60 (1.26 by the amide-hydrogen rule)
      {"1d3z.pdb", 3, 0.70},   // 0.59 (1.33)
      {"3nig.pdb", 27, 0.72},  // 0.63 (1.26)
      {"1A8O.pdb", 4, 0.70},   // 0.56 (1.35)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<RealResidue> real = rebuilt(c.file);
    double sum_sq = 0;
    int prolines = 0;
    for (int r = 1; r + 1 < cas.nres; ++r) {
      if (!is_proline(real[r]) || !real[r].cd) continue;
      sum_sq += std::pow(apart(atoms.xh[r], *real[r].cd), 2);
      ++prolines;
    }
    EXPECT_EQ(prolines, c.prolines);
    EXPECT_LT(std::sqrt(sum_sq / prolines), c.bound);
  }
}

}  // namespace
