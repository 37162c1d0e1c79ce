// The rebuilt main chain of two real structures stays within the deviations
// measured for it (bench/rebuild_accuracy prints them for every structure).
#include <gtest/gtest.h>

#include "rebuild_accuracy.h"

namespace {

using namespace chainbuild_test;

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

}  // namespace
