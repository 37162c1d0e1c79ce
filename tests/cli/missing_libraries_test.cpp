// A system without the libraries that the protkit program loads only when a
// subcommand needs them: the program's forwarders are built here to load
// libraries that no system has, as if libcairo2, libparasail8, zlib1g and
// libdeflate0 were not installed. The first call must end the program with a message naming the
// library and the loader's reason (and, for a plot, leave no file behind);
// what needs no library must still work.
#include <gtest/gtest.h>
#include <protkit/structfile.h>
#include <protkit/superpose_align.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "files.h"
#include "plot.h"
#include "scratch.h"

namespace {

namespace plot = protkit::cli::plot;

TEST(MissingLibraries, PlotEndsNamingCairoAndWritesNothing) {
  plot::Figure f;
  f.panels.push_back({"chain A", {{1, ' ', 5.0, false}}, {}});
  for (const char* name : {"missing.png", "missing.svg"}) {
    SCOPED_TRACE(name);
    const std::string path = test_support::scratch_path(name);
    EXPECT_EXIT(plot::write_figure(f, path), testing::ExitedWithCode(1),
                "^protkit: error: cannot load cairo from " PROTKIT_CAIRO_SONAME
                ": .*" PROTKIT_CAIRO_SONAME ".*\n$");
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Figures refused before drawing need no library.
  EXPECT_EQ(plot::write_figure(f, test_support::scratch_path("plot.jpg")), EINVAL);
}

TEST(MissingLibraries, AlignmentEndsNamingParasail) {
  sequence_alignment al{};
  EXPECT_EXIT(align_sequences("MKV", 3, "MRV", 3, nullptr, &al), testing::ExitedWithCode(1),
              "^protkit: error: cannot load parasail from " PROTKIT_PARASAIL_SONAME
              ": .*" PROTKIT_PARASAIL_SONAME ".*\n$");
  // An empty sequence aligns without parasail: all gaps.
  ASSERT_EQ(align_sequences("MKV", 3, "", 0, nullptr, &al), 0);
  EXPECT_STREQ(al.row_b, "---");
  free_sequence_alignment(&al);
}

TEST(MissingLibraries, CompressedFilesEndNamingTheirLibrary) {
  // Written through zlib.
  const std::string written = test_support::scratch_path("out.pdb.gz");
  EXPECT_EXIT(
      {
        protkit::cli::OutputFile out(written);
        (void)out.open();
        std::fputs("END\n", out.stream());
        (void)out.commit();
      },
      testing::ExitedWithCode(1),
      "^protkit: error: cannot load zlib from " PROTKIT_ZLIB_SONAME ": .*" PROTKIT_ZLIB_SONAME
      ".*\n$");
  // Read through libdeflate: a file that starts as gzip does.
  const char gzip_start[] = "\x1f\x8b\x08\x00 rest";
  const std::string read =
      test_support::write_scratch("in.pdb.gz", std::string(gzip_start, sizeof gzip_start - 1));
  EXPECT_EXIT(get_pdb(read.c_str(), 0, 0), testing::ExitedWithCode(1),
              "^protkit: error: cannot load libdeflate from " PROTKIT_LIBDEFLATE_SONAME
              ": .*" PROTKIT_LIBDEFLATE_SONAME ".*\n$");
  // Plain files need neither.
  const std::string plain = test_support::write_scratch(
      "plain.pdb",
      "ATOM      1  N   MET A   1      27.340  24.430   2.614  1.00  9.67           N\n");
  pdb_entry* entry = get_pdb(plain.c_str(), 0, 0);
  ASSERT_NE(entry, nullptr);
  free_pdb(entry);
}

}  // namespace
