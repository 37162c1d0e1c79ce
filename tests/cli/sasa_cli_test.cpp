// protkit sasa as a user runs it: a table of invocations with the exit
// status and the output expected.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using cli_test::Invocation;

// Runs "protkit sasa ARGS" in the test data folder, so files are named as a
// user in that folder names them.
Invocation run(const std::string& args) { return cli_test::run_protkit("sasa " + args, PROTKIT_TEST_DATA); }

// Every '|'-separated part must occur in the text.
bool contains(const std::string& text, const std::string& parts) {
  std::istringstream in(parts);
  for (std::string part; std::getline(in, part, '|');)
    if (text.find(part) == std::string::npos) return false;
  return true;
}

TEST(SasaCli, InvocationsAndTheirOutput) {
  const struct {
    const char* args;
    int status;
    const char* out_part;  // must occur in stdout (parts separated by '|')
    const char* err_part;  // must occur in stderr
  } cases[] = {
      {"1ubq.pdb --format csv", 0, "chain,resnum,icode,resname,area\nA,1,,MET,56.85\nA,2,,GLN,", ""},
      {"1ubq.pdb --format csv --relative", 0, "chain,resnum,icode,resname,area,relative\nA,1,,MET,56.85,0.254\n", ""},
      {"1ubq.pdb --format csv --relative=Ahmad", 0, "A,1,,MET,56.85,0.284\n", ""},
      {"1ubq.pdb --format csv --per-atom", 0, "chain,resnum,icode,resname,atom,serial,area\nA,1,,MET,N,1,", ""},
      {"1ubq.pdb", 0, "chain A total 4872.35\ntotal 4872.35\n", ""},
      {"1ubq.pdb --depth 2 --radii protor", 0, "\ntotal 4813.3", ""},
      {"1ubq.pdb --format json --relative", 0, "\"chains\": [\n    {\"chain\": \"A\", \"area\": 4872.35, \"residues\": [\n      {\"resnum\": 1, \"icode\": \"\", \"resname\": \"MET\", \"area\": 56.85, \"relative\": 0.254}", ""},
      {"icode.pdb --format csv", 0, "A,1,,MET,87.57\nA,1,A,GLN,65.95\nA,1,B,ILE,", "lacks CA C O"},
      {"3bzd_trimmed.pdb", 0, "chain A total 5080.46\n|chain B total 11281.40\ntotal 16361.86\n", ""},
      {"3bzd_trimmed.pdb --separate-chains", 0, "chain A total 5708.91\n|chain B total 11933.49\ntotal 17642.40\n", ""},
      {"3bzd_trimmed.pdb --chain B", 0, "chain B total 11933.49\ntotal 11933.49\n", ""},
      {"3bzd_trimmed.pdb --chain Q", 1, "", "protkit: error: no chain 'Q' in the first model of 3bzd_trimmed.pdb\n"},
      // One line with the system's reason, and no second message of the reader's.
      {"no_such_file.pdb", 1, "", "protkit: cannot read no_such_file.pdb: No such file or directory\n"},
      {".", 1, "", "protkit: cannot read .: Is a directory\n"},
      {"1ubq.pdb --chain AB", 2, "", "a chain identifier is one character"},
      {"1ubq.pdb --radii vdw", 2, "", "--radii"},
      {"1ubq.pdb --depth 11", 2, "", "--depth"},
      {"1ubq.pdb --threads 0", 2, "", "--threads"},
      {"1ubq.pdb --format xml", 2, "", "--format"},
      {"1ubq.pdb --relative Rose", 2, "", "--relative"},
      {"1ubq.pdb --relative Wilke --per-atom", 2, "", "excludes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(contains(r.out, c.out_part)) << r.out.substr(0, 600);
    EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
    if (c.status == 1) {
      EXPECT_EQ(r.err, c.err_part);
    }
  }
}

TEST(SasaCli, AFileWithoutAtomsIsAFailure) {
  const std::string path = cli_test::write_scratch(
      "no_atoms.pdb", "HETATM    1  O   HOH A   1       0.000   0.000   0.000  1.00  0.00           O\nEND\n");
  const Invocation r = run("'" + path + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "protkit: error: no atoms in " + path + "\n");
}

TEST(SasaCli, StandardOutputThatFailsIsAFailure) {
  const std::string ubq = std::string(PROTKIT_TEST_DATA) + "/1ubq.pdb";
  for (const std::string& args : {"sasa " + ubq, "sasa " + ubq + " --format csv --per-atom", std::string("sasa --help")}) {
    cli_test::expect_output_failure_reported(args);
  }
}

TEST(SasaCli, ThreadsDoNotChangeTheResult) {
  const Invocation one = run("3bzd_trimmed.pdb --format csv --per-atom --depth 2");
  const Invocation four = run("3bzd_trimmed.pdb --format csv --per-atom --depth 2 --threads 4");
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.out, four.out);
}

TEST(SasaCli, CsvRowsAddUpToTheTextTotal) {
  const Invocation csv = run("1A8O.pdb --format csv");
  std::istringstream in(csv.out);
  std::string line;
  std::getline(in, line);
  double sum = 0;
  int rows = 0;
  while (std::getline(in, line)) {
    sum += std::stod(line.substr(line.rfind(',') + 1));
    ++rows;
  }
  EXPECT_EQ(rows, 66);
  const Invocation text = run("1A8O.pdb");
  const double total = std::stod(text.out.substr(text.out.rfind("total ") + 6));
  EXPECT_NEAR(sum, total, 0.005 * rows);
}

}  // namespace
