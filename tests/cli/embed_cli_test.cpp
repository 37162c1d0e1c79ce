// protkit embed as a user runs it: a table of invocations with their exit
// status and messages, and the coordinates checked against the distances.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli_test::Invocation;
using cli_test::run_protkit;
using cli_test::scratch_path;
using cli_test::slurp;
using cli_test::write_scratch;

using Point = std::array<double, 3>;
const std::vector<Point> kPoints = {{0, 0, 0},       {3.8, 0, 0},     {1.9, 3.29, 0},
                                    {1.9, 1.1, 3.1}, {5.5, 2.6, 1.0}, {0.2, 3.0, 3.4}};

double distance(const Point& a, const Point& b) {
  return std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2));
}

// The distances of kPoints, square or lower-triangular.
std::string distance_text(bool square) {
  std::string text;
  char buf[32];
  for (std::size_t i = 0; i < kPoints.size(); ++i) {
    const std::size_t end = square ? kPoints.size() : i + 1;
    for (std::size_t j = 0; j < end; ++j) {
      std::snprintf(buf, sizeof buf, "%s%.6f", j ? " " : "", distance(kPoints[i], kPoints[j]));
      text += buf;
    }
    text += "\n";
  }
  return text;
}

std::vector<Point> read_xyz(const std::string& text) {
  std::vector<Point> p;
  std::istringstream in(text);
  Point q;
  while (in >> q[0] >> q[1] >> q[2]) p.push_back(q);
  return p;
}

void expect_distances(const std::vector<Point>& got) {
  ASSERT_EQ(got.size(), kPoints.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_NEAR(distance(got[i], got[j]), distance(kPoints[i], kPoints[j]), 0.01)
          << i << "," << j;
}

TEST(EmbedCli, FailuresAndUsageErrors) {
  const std::string good = write_scratch("good.dist", distance_text(false));
  const std::string ragged = write_scratch("ragged.dist", "0 1 2\n1 0\n2 1 0\n");
  const std::string word = write_scratch("word.dist", "0\n1 0\n2 two 0\n3 3 3 0\n");
  const std::string negative = write_scratch("negative.dist", "0\n1 0\n2 -2 0\n3 3 3 0\n");
  const std::string skew = write_scratch("skew.dist", "0 1 2 3\n1 0 2 3\n2 2 0 3\n3 3 4 0\n");
  const std::string three = write_scratch("three.dist", "0\n1 0\n1 1 0\n");
  const std::string small_weights = write_scratch("small.weights", "1\n1 1\n");
  const std::string bad_weights =
      write_scratch("bad.weights", "1\n1 1\n1 1 1\n1 1 2 1\n1 1 1 1 1\n1 1 1 1 1 1\n");
  const std::string missing = scratch_path("missing.dist");
  const std::string folder = testing::TempDir();
  const std::string binary =
      write_scratch("binary.dist", std::string("0\n1 \x01\xff\0a'b\\c 0\n", 15));
  const std::string long_word = write_scratch("long.dist", std::string(100000, 'x') + "\n");
  const std::string long_number =
      write_scratch("number.dist", "0\n" + std::string(5000, '1') + " 0\n");
  std::string zeros;
  for (int k = 0; k < 40; ++k) zeros += "\\x00";
  struct Case {
    std::string args;
    int status;
    std::string err;  // the whole of standard error, or for usage errors a part of it
  } cases[] = {
      {"embed " + ragged, 1,
       "protkit: error: " + ragged + ": line 2, column 4: row has 2 values, expected 3\n"},
      {"embed " + word, 1,
       "protkit: error: " + word + ": line 3, column 3: 'two' is not a number\n"},
      {"embed " + negative, 1,
       "protkit: error: " + negative + ": line 3, column 3: negative distance -2\n"},
      {"embed " + skew, 1,
       "protkit: error: " + skew +
           ": line 3, column 7: value 3 differs from its mirror 4 at line 4, "
           "column 5; a square matrix must be symmetric\n"},
      {"embed " + three, 1,
       "protkit: error: " + three + ": 3 points; embedding needs at least 4\n"},
      {"embed " + good + " --weights " + small_weights, 1,
       "protkit: error: " + small_weights + ": 2 points, but " + good + " has 6\n"},
      {"embed " + good + " --weights " + bad_weights, 1,
       "protkit: error: " + bad_weights + ": line 4, column 5: weight 2 is not between 0 and 1\n"},
      // One line that names the file and gives the system's reason.
      {"embed " + missing, 1, "protkit: cannot read " + missing + ": No such file or directory\n"},
      {"embed " + good + " --weights " + folder, 1,
       "protkit: cannot read " + folder + ": Is a directory\n"},
      {"embed " + good + " --quiet --out /nonexistent/dir/x.pdb", 1,
       "protkit: cannot write /nonexistent/dir/x.pdb: No such file or directory\n"},
      {"embed " + good + " --quiet --out " + folder, 1,
       "protkit: cannot write " + folder + ": Is a directory\n"},
      // An offending token is quoted to 40 characters at most, escaped.
      {"embed " + binary, 1,
       "protkit: error: " + binary +
           ": line 2, column 3: '\\x01\\xff\\x00a\\'b\\\\c' is not a number\n"},
      {"embed " + long_word, 1,
       "protkit: error: " + long_word + ": line 1, column 1: '" + std::string(40, 'x') +
           "...' is not a number\n"},
      {"embed " + long_number, 1,
       "protkit: error: " + long_number + ": line 2, column 1: '" + std::string(40, '1') +
           "...' is not a number\n"},
      // The matrix is checked as it is read: endless input fails at once.
      {"embed /dev/zero", 1,
       "protkit: error: /dev/zero: line 1, column 1: '" + zeros + "...' is not a number\n"},
      {"embed " + good + " --mode 1", 2, "--mode"},
      {"embed " + good + " --method walk", 2, "--method"},
      {"embed", 2, "DIST_FILE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run_protkit(c.args);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 2) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(r.out, "");
  }
}

// Names in `folder` that begin with `prefix`: temporary files left behind.
std::vector<std::string> names_starting(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  }
  return found;
}

// An output that cannot be completed leaves the path as it was: a link
// stays a link, the file it names keeps its text, a device stays a device,
// and no temporary file is left next to it.
TEST(EmbedCli, OutThatFailsLeavesThePathAlone) {
  // A tetrahedron of 300 km edges: its coordinates do not fit PDB columns.
  const std::string huge =
      write_scratch("huge.dist", "0\n300000 0\n300000 300000 0\n300000 300000 300000 0\n");
  const std::string kept = write_scratch("kept.pdb", "earlier\n");
  const std::string link = scratch_path("link.pdb");
  const std::string device = scratch_path("device.pdb");
  std::filesystem::create_symlink(kept, link);
  std::filesystem::create_symlink("/dev/null", device);
  for (const std::string& out : {link, device}) {
    SCOPED_TRACE(out);
    const Invocation r = run_protkit("embed " + huge + " --quiet --out " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "protkit: error: the coordinates of point 1 do not fit the 8-column fields of PDB files\n");
    EXPECT_TRUE(std::filesystem::is_symlink(out));
  }
  EXPECT_EQ(slurp(kept), "earlier\n");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  const std::string folder = std::filesystem::path(kept).parent_path().string();
  EXPECT_EQ(names_starting(folder, "." + std::filesystem::path(kept).filename().string()),
            std::vector<std::string>());

  // Written through the link, the file it names gets the coordinates.
  const std::string lower = write_scratch("lower.dist", distance_text(false));
  const Invocation ok = run_protkit("embed " + lower + " --quiet --out " + link);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  const std::string records = slurp(kept);
  EXPECT_EQ(records.rfind("ATOM      1  CA  UNK A   1", 0), 0u) << records;
  EXPECT_NE(records.find("TER\nEND\n"), std::string::npos);
}

TEST(EmbedCli, StandardOutputThatFailsIsAFailure) {
  const std::string lower = write_scratch("lower.dist", distance_text(false));
  cli_test::expect_output_failure_reported("embed " + lower);
  cli_test::expect_output_failure_reported("embed " + lower + " --quiet");
  cli_test::expect_output_failure_reported("embed --help");
}

TEST(EmbedCli, CoordinatesKeepTheDistances) {
  const std::string square = write_scratch("square.dist", distance_text(true));
  const std::string lower = write_scratch("lower.dist", distance_text(false));
  for (const std::string& args :
       {"embed " + square + " --quiet", "embed " + lower + " --quiet --method drag",
        "embed " + lower + " --quiet --mode 0"}) {
    SCOPED_TRACE(args);
    const Invocation r = run_protkit(args);
    EXPECT_EQ(r.status, 0);
    expect_distances(read_xyz(r.out));
  }
}

TEST(EmbedCli, ListingAndReportsUnlessQuiet) {
  const std::string lower = write_scratch("lower.dist", distance_text(false));
  const Invocation grad = run_protkit("embed " + lower);
  EXPECT_EQ(grad.status, 0);
  EXPECT_EQ(grad.out.rfind("Dij      0     0     0.000000 1.000000\n", 0), 0u) << grad.out;
  EXPECT_NE(grad.out.find("Projection dimension = "), std::string::npos);
  EXPECT_NE(grad.out.find("RMS dev.(have-want) = "), std::string::npos);
  // The line with the deviation and weight sums (15 pairs of weight 1) is
  // stepembed's; the front end holds both libraries and each keeps its own.
  EXPECT_NE(grad.out.find(" 15.000000\nRMS dev."), std::string::npos) << grad.out;
  const Invocation drag = run_protkit("embed " + lower + " --method drag");
  EXPECT_EQ(drag.status, 0);
  EXPECT_EQ(drag.out.find("Dij"), std::string::npos);
  EXPECT_EQ(drag.out.rfind("Projection dimension = ", 0), 0u) << drag.out;
  EXPECT_EQ(drag.out.find("15.000000"), std::string::npos) << drag.out;
}

TEST(EmbedCli, WritesPdbOrXyzFiles) {
  const std::string lower = write_scratch("lower.dist", distance_text(false));
  const std::string pdb = scratch_path("out.pdb"), xyz = scratch_path("out.xyz");
  EXPECT_EQ(run_protkit("embed " + lower + " --quiet --out " + pdb).status, 0);
  EXPECT_EQ(run_protkit("embed " + lower + " --quiet --out " + xyz).status, 0);
  const std::string records = slurp(pdb);
  std::istringstream in(records);
  std::string line;
  std::vector<Point> atoms;
  while (std::getline(in, line)) {
    if (line.rfind("ATOM  ", 0) != 0) continue;
    EXPECT_EQ(line.size(), 80u) << line;
    EXPECT_EQ(line.substr(12, 14), " CA  UNK A   " + std::to_string(atoms.size() + 1)) << line;
    atoms.push_back({std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)),
                     std::stod(line.substr(46, 8))});
  }
  EXPECT_NE(records.find("TER\nEND\n"), std::string::npos);
  expect_distances(atoms);
  expect_distances(read_xyz(slurp(xyz)));
  // Names ending in .gz are written compressed, in the format of the name
  // inside.
  const std::string pdb_gz = scratch_path("out.pdb.gz"), xyz_gz = scratch_path("out.xyz.gz");
  EXPECT_EQ(run_protkit("embed " + lower + " --quiet --out " + pdb_gz).status, 0);
  EXPECT_EQ(run_protkit("embed " + lower + " --quiet --out " + xyz_gz).status, 0);
  EXPECT_EQ(slurp(pdb_gz).substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(cli_test::slurp_gunzipped(pdb_gz), records);
  EXPECT_EQ(cli_test::slurp_gunzipped(xyz_gz), slurp(xyz));
}

}  // namespace
