// A system without the libraries that the protkit program loads only when a
// subcommand needs them: the program's forwarders are built here to load
// libraries that no system has, as if libcairo2, libparasail8, zlib1g and
// libdeflate0 were not installed. The first call fails back to its caller
// (no process ends inside the libraries); from then on nothing more is
// written, and the program's failure reports name the library and the
// loader's reason, once, as the only line, and the program ends with
// status 1 (for a plot, leaving no file behind). What needs no library
// must still work.
//
// Each failing call runs inside a death test's child process: the failure
// is kept for the whole process, and the first one kept is the one named.
#include <gtest/gtest.h>
#include <protkit/structfile.h>
#include <protkit/superpose_align.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "command.h"
#include "files.h"
#include "plot.h"
#include "scratch.h"

namespace {

namespace cli = protkit::cli;
namespace plot = protkit::cli::plot;

// As the program's run sets it up: after the failure nothing more is
// written until the report.
class MissingLibraries : public testing::Test {
 protected:
  void SetUp() override { cli::end_at_load_failure(); }
};

TEST_F(MissingLibraries, PlotFailsNamingCairoAndWritesNothing) {
  plot::Figure f;
  f.panels.push_back({"chain A", {{1, ' ', 5.0, false}}, {}});
  for (const char* name : {"missing.png", "missing.svg"}) {
    SCOPED_TRACE(name);
    const std::string path = test_support::scratch_path(name);
    EXPECT_EXIT(
        {
          const int error = plot::write_figure(f, path);
          if (error != ELIBACC || std::filesystem::exists(path)) std::exit(3);
          cli::fail_file("write", path, error);
          std::exit(cli::work_status());
        },
        testing::ExitedWithCode(1),
        "^protkit: error: cannot load cairo from " PROTKIT_CAIRO_SONAME ": .*" PROTKIT_CAIRO_SONAME
        ".*\n$");
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Figures refused before drawing need no library.
  EXPECT_EQ(plot::write_figure(f, test_support::scratch_path("plot.jpg")), EINVAL);
}

TEST_F(MissingLibraries, AlignmentFailsNamingParasail) {
  EXPECT_EXIT(
      {
        sequence_alignment al{};
        if (align_sequences("MKV", 3, "MRV", 3, nullptr, &al) != -1) std::exit(3);
        cli::fail_work("the sequences cannot be aligned");
        std::exit(cli::work_status());
      },
      testing::ExitedWithCode(1),
      "^protkit: error: cannot load parasail from " PROTKIT_PARASAIL_SONAME
      ": .*" PROTKIT_PARASAIL_SONAME ".*\n$");
  // An empty sequence aligns without parasail: all gaps.
  sequence_alignment al{};
  ASSERT_EQ(align_sequences("MKV", 3, "", 0, nullptr, &al), 0);
  EXPECT_STREQ(al.row_b, "---");
  free_sequence_alignment(&al);
}

TEST_F(MissingLibraries, CompressedFilesFailNamingTheirLibrary) {
  // Written through zlib.
  const std::string written = test_support::scratch_path("out.pdb.gz");
  EXPECT_EXIT(
      {
        // (The compressing stream is opened when first asked for.)
        cli::OutputFile out(written);
        if (out.open() != 0 || out.stream() != nullptr) std::exit(3);
        cli::fail_file("write", written, EIO);
        std::exit(cli::work_status());
      },
      testing::ExitedWithCode(1),
      "^protkit: error: cannot load zlib from " PROTKIT_ZLIB_SONAME ": .*" PROTKIT_ZLIB_SONAME
      ".*\n$");
  // Read through libdeflate: a file that starts as gzip does.
  const char gzip_start[] = "\x1f\x8b\x08\x00 rest";
  const std::string read =
      test_support::write_scratch("in.pdb.gz", std::string(gzip_start, sizeof gzip_start - 1));
  EXPECT_EXIT(
      {
        if (get_pdb(read.c_str(), 0, 0) != nullptr) std::exit(3);
        cli::fail_file("read", read, EIO);
        std::exit(cli::work_status());
      },
      testing::ExitedWithCode(1),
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
