// Memory running out at any allocation of the tree: get_pdb reports it,
// leaves nothing behind (the sanitizer build checks for leaks) and returns
// NULL; with enough memory the same read succeeds.
#include <gtest/gtest.h>

#include <string>

#include "heap.h"
#include "pdb_fixture.h"

namespace {

using namespace structfile_test;

TEST(AllocationFailure, EveryTreeAllocation) {
  const std::string files[] = {"1a0q.pdb", "3bkr.pdb"};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string path = std::string(PROTKIT_TEST_DATA) + "/" + file;
    int failures = 0;
    for (long n = 0;; ++n) {
      protkit::structfile::fail_tree_allocations_after(n);
      testing::internal::CaptureStderr();
      pdb_entry* e = get_pdb(path.c_str(), -1, 0);
      const std::string messages = testing::internal::GetCapturedStderr();
      protkit::structfile::fail_tree_allocations_after(-1);
      if (e != nullptr) {
        EXPECT_EQ(messages, "");
        free_pdb(e);
        break;
      }
      EXPECT_EQ(messages, "? get_pdb(): Out of memory\n");
      ASSERT_LT(++failures, 10000);
    }
    EXPECT_GT(failures, 5);
  }
}

// get_structure_ex says nothing: the record tells that memory ran out, and
// only that (a bad file would be a bad format, a missing one not found).
TEST(AllocationFailure, RecordedByTheCallsThatPrintNothing) {
  const std::string path = std::string(PROTKIT_TEST_DATA) + "/1ubq.cif";
  int failures = 0;
  for (long n = 0;; ++n) {
    protkit::structfile::fail_tree_allocations_after(n);
    protkit_clear_error();
    testing::internal::CaptureStderr();
    pdb_entry* e = get_structure_ex(path.c_str(), nullptr, nullptr);
    const std::string messages = testing::internal::GetCapturedStderr();
    protkit::structfile::fail_tree_allocations_after(-1);
    EXPECT_EQ(messages, "");
    if (e != nullptr) {
      EXPECT_EQ(protkit_last_error()->kind, PROTKIT_ERROR_NONE);
      free_pdb(e);
      break;
    }
    EXPECT_EQ(protkit_last_error()->kind, PROTKIT_ERROR_OUT_OF_MEMORY) << n;
    EXPECT_EQ(std::string(protkit_last_error()->message), path + ": out of memory") << n;
    ASSERT_LT(++failures, 10000);
  }
  EXPECT_GT(failures, 5);
}

}  // namespace
