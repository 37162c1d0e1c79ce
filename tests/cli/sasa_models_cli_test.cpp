// protkit sasa --models, --join-models, --format pdb and --output-depth:
// each model alone under its number, all models as one structure, the
// atoms' areas in PDB records and reports of the totals only, against
// FreeSASA's --separate-models, --join-models, --format=pdb and --depth
// where it is installed.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli_test::contains;
using cli_test::Invocation;

Invocation run(const std::string& args) {
  return cli_test::run_protkit("sasa " + args, PROTKIT_TEST_DATA);
}

std::string data(const std::string& name) { return std::string(PROTKIT_TEST_DATA) + "/" + name; }

bool have_freesasa() { return std::system("command -v freesasa >/dev/null 2>&1") == 0; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The file's header records and the records of model `number` alone: the
// model as a file of its own.
std::string model_alone(const std::string& pdb, int number) {
  std::string out;
  bool inside = false, before = true;
  for (const std::string& line : lines_of(pdb)) {
    if (line.rfind("MODEL", 0) == 0) {
      before = false;
      inside = std::stoi(line.substr(5)) == number;
      continue;
    }
    if (line.rfind("ENDMDL", 0) == 0) {
      inside = false;
      continue;
    }
    if (before || inside) out += line + "\n";
  }
  return out;
}

TEST(SasaModels, InvocationsAndTheirOutput) {
  const struct {
    const char* args;
    int status;
    const char* out_part;
    const char* err_part;
  } cases[] = {
      {"2jo4.pdb --models 1,3 --radii protor --algorithm lee-richards", 0,
       "MODEL 1\nchain  resnum |total 4853.92\n\nMODEL 3\n", ""},
      {"2jo4.pdb --models 2-3 --format csv", 0, "model,chain,resnum,icode,resname,area\n2,A,2,,ALA,",
       ""},
      {"2jo4.pdb --models 10 --format json", 0, "[\n{\n  \"file\": \"2jo4.pdb\",|\"model\": 10,|\n]\n",
       ""},
      {"2jo4.pdb --join-models --radii protor --algorithm lee-richards --format json", 0,
       "\"join_models\": true,|\"total\": 5588.65", ""},
      {"2jo4.pdb --models 2 --chain A", 0, "MODEL 2\n", "protkit: leaving out chains 'B', 'C', 'D' of model 2\n"},
      {"2jo4.pdb --models 2 --format asa", 0, "MODEL        2\nATOM      7  N   ALA A   2|ENDMDL\n", ""},
      {"2jo4.pdb --models 11", 1, "", "protkit: error: no model 11 in 2jo4.pdb (its models: 1-10)\n"},
      {"2jo4.pdb --models 9-12", 1, "", "no model 11 in 2jo4.pdb"},
      {"2jo4.pdb --models 3 --chain Q", 1, "", "protkit: error: no chain 'Q' in model 3 of 2jo4.pdb\n"},
      {"2jo4.pdb --models 0", 2, "", "--models: a model number is at least 1, not 0"},
      {"2jo4.pdb --models 3-1", 2, "", "the range 3-1 of --models runs backwards"},
      {"2jo4.pdb --models 1,2-4,4", 2, "", "model 4 is listed twice in --models"},
      {"2jo4.pdb --models first", 2, "", "--models takes 'all' or model numbers and ranges"},
      {"2jo4.pdb --models 1,", 2, "", "--models takes 'all'"},
      {"2jo4.pdb --models 1 --join-models", 2, "", "--models excludes --join-models"},
      {"2jo4.pdb --models all --format rsa", 2, "", "--format rsa holds one model"},
      {"2jo4.pdb --models all --plot x.svg", 2, "", "--plot: draws one model"},
      {"1ubq.pdb --format pdb --relative", 2, "", "--format pdb has no relative areas"},
      {"1ubq.pdb --format pdb --interface A:B", 2, "", "not pdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(contains(r.out, c.out_part)) << r.out.substr(0, 2000);
    EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
    // Chosen models say nothing of the models left out.
    EXPECT_EQ(r.err.find("using model"), std::string::npos) << r.err;
  }
}

// Model k of the file gives the rows of model k written out alone, in every
// layout (the model column or heading aside), and its own MODEL number in
// the file's numbering.
TEST(SasaModels, EachModelEqualsThatModelAlone) {
  const std::string whole = cli_test::slurp(data("2jo4.pdb"));
  for (const int k : {1, 4, 10}) {
    SCOPED_TRACE("model " + std::to_string(k));
    const std::string alone = cli_test::write_scratch("2jo4_model_" + std::to_string(k) + ".pdb",
                                                      model_alone(whole, k));
    for (const char* format : {"csv", "text", "json"}) {
      SCOPED_TRACE(format);
      const std::string options = std::string(" --format ") + format + " --per-atom";
      const Invocation one = cli_test::run_protkit("sasa '" + alone + "'" + options);
      const Invocation chosen = run("2jo4.pdb --models " + std::to_string(k) + options);
      ASSERT_EQ(one.status, 0) << one.err;
      ASSERT_EQ(chosen.status, 0) << chosen.err;
      std::string expected = one.out;
      if (std::string(format) == "csv") {
        // The model's number before every row, "model," before the heading.
        std::string with;
        for (size_t n = 0; const std::string& line : lines_of(one.out))
          with += (n++ == 0 ? "model," : std::to_string(k) + ",") + line + "\n";
        expected = with;
      } else if (std::string(format) == "text") {
        expected = "MODEL " + std::to_string(k) + "\n" + one.out;
      } else {
        const std::string file = "\"file\": ";
        const size_t name = expected.find(file);
        const size_t end = expected.find(",\n", name);
        expected = "[\n" + expected.substr(0, name) + file + "\"2jo4.pdb\"" +
                   expected.substr(end, expected.find("  \"chains\"") - end) + "  \"model\": " +
                   std::to_string(k) + ",\n" + expected.substr(expected.find("  \"chains\"")) +
                   "]\n";
        // (The model stands after "separate_chains"; the alone file is named
        // by its scratch path.)
      }
      EXPECT_TRUE(chosen.out == expected) << chosen.out.substr(0, 600) << "\n---\n"
                                          << expected.substr(0, 600);
    }
  }
}

// Numbers as the MODEL records give them, not counted from 1.
TEST(SasaModels, NumbersAreTheFilesOwn) {
  std::string renumbered;
  for (std::string line : lines_of(cli_test::slurp(data("2jo4_two_models.pdb")))) {
    if (line.rfind("MODEL", 0) == 0) line = line.find(" 1") != std::string::npos ? "MODEL        5" : "MODEL        7";
    renumbered += line + "\n";
  }
  const std::string file = cli_test::write_scratch("2jo4_models_5_7.pdb", renumbered);
  const Invocation all = cli_test::run_protkit("sasa --models all --format csv '" + file + "'");
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_TRUE(contains(all.out, "\n5,A,2,,ALA,|\n7,A,2,,ALA,")) << all.out.substr(0, 300);
  const Invocation one = cli_test::run_protkit("sasa --models 1 '" + file + "'");
  EXPECT_EQ(one.status, 1);
  EXPECT_TRUE(contains(one.err, "no model 1 in " + file + " (its models: 5, 7)\n")) << one.err;
}

// A batch keeps its files in input order whatever --jobs, each with its
// models: the columns file, model, then the rows.
TEST(SasaModels, BatchesKeepTheirOrder) {
  const std::string args = "2jo4_two_models.pdb 2jo4.pdb --models 1-2 --format csv";
  const Invocation one = run(args + " --jobs 1");
  const Invocation many = run(args + " --jobs 3");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_TRUE(one.out == many.out);
  EXPECT_TRUE(contains(one.out,
                       "file,model,chain,resnum,icode,resname,area\n2jo4_two_models.pdb,1,A,2,,ALA,|"
                       "\n2jo4_two_models.pdb,2,A,2,|\n2jo4.pdb,1,A,2,|\n2jo4.pdb,2,A,2,"))
      << one.out.substr(0, 400);
}

// --format pdb of a batch: each file's records after a remark naming it,
// and one END at most (none: a reader stops at END).
TEST(SasaModels, PdbBatchesNameTheirFiles) {
  const Invocation r = run("2jo4_two_models.pdb 1ubq.pdb --models 1 --format pdb --jobs 2 --quiet");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "REMARK   1 FILE: 2jo4_two_models.pdb\nREMARK 999 |ENDMDL\n"
                              "REMARK   1 FILE: 1ubq.pdb\nREMARK 999 |\nMODEL        1\nATOM      1  N   MET A   1"))
      << r.out.substr(0, 400);
  EXPECT_EQ(r.out.find("\nEND\n"), std::string::npos);
}

// FreeSASA's totals and chain totals of each model (--separate-models), or
// its total of all models as one (--join-models), with the same radii
// (ProtOr, FreeSASA's default classifier) and method. FreeSASA's chain
// totals of joined models do not follow the chains (chain D gets the atoms
// of the later models), so only the total is compared there.
TEST(SasaModels, TotalsMatchFreesasa) {
  if (!have_freesasa()) GTEST_SKIP() << "freesasa is not installed";
  const struct {
    const char* file;
    const char* ours;    // after "sasa FILE --radii protor"
    const char* theirs;  // after "freesasa"
    double tolerance;    // relative
  } cases[] = {
      {"2jo4.pdb", "--models all --algorithm lee-richards", "--separate-models", 1e-6},
      {"1d3z.pdb", "--models all --algorithm lee-richards", "--separate-models", 1e-6},
      {"2jo4.pdb", "--join-models --algorithm lee-richards", "--join-models", 1e-6},
      // Other points on the sphere: near, not equal.
      {"2jo4.pdb", "--models all --depth 3", "--separate-models --shrake-rupley --resolution=1280",
       5e-3},
      {"2jo4.pdb", "--join-models --depth 3", "--join-models --shrake-rupley --resolution=1280",
       5e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.ours);
    const std::string path = cli_test::scratch_path("freesasa_models.txt");
    ASSERT_EQ(std::system(("freesasa " + std::string(c.theirs) + " '" + data(c.file) + "' > '" +
                           path + "' 2>/dev/null")
                              .c_str()),
              0);
    // Their totals in order, each "Total" or "CHAIN X" line of a model.
    std::vector<std::vector<std::pair<std::string, double>>> theirs;
    for (const std::string& line : lines_of(cli_test::slurp(path))) {
      if (line.rfind("Total   :", 0) == 0) theirs.push_back({{"total", std::stod(line.substr(9))}});
      if (line.rfind("CHAIN ", 0) == 0 && !theirs.empty())
        theirs.back().push_back({line.substr(6, line.find(' ', 6) - 6),
                                 std::stod(line.substr(line.find(':') + 1))});
    }
    const Invocation r = run(std::string(c.file) + " --radii protor " + c.ours);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<std::pair<std::string, double>>> ours(1);
    for (const std::string& line : lines_of(r.out)) {
      if (line.rfind("chain ", 0) == 0 && line.find(" total ") != std::string::npos)
        ours.back().push_back({line.substr(6, line.find(' ', 6) - 6),
                               std::stod(line.substr(line.rfind(' ') + 1))});
      if (line.rfind("total ", 0) == 0) {
        ours.back().insert(ours.back().begin(), {"total", std::stod(line.substr(6))});
        ours.emplace_back();
      }
    }
    ours.pop_back();
    const bool joined = std::string(c.ours).find("join") != std::string::npos;
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t m = 0; m < ours.size(); ++m) {
      SCOPED_TRACE("model " + std::to_string(m + 1));
      ASSERT_EQ(ours[m].size() == theirs[m].size() || joined, true);
      for (size_t k = 0; k < (joined ? 1 : ours[m].size()); ++k) {
        EXPECT_EQ(ours[m][k].first, theirs[m][k].first);
        EXPECT_NEAR(ours[m][k].second, theirs[m][k].second,
                    std::max(0.0101, c.tolerance * theirs[m][k].second));
      }
    }
  }
}

// --format pdb: FreeSASA's ATOM records column by column (1-66); the
// element stands in columns 77-78 beyond them, a TER closes each chain,
// and each model has its block.
TEST(SasaModels, PdbRecordsMatchFreesasa) {
  const Invocation ours = run("2jo4.pdb --models 1-2 --format pdb --radii protor --algorithm lee-richards");
  ASSERT_EQ(ours.status, 0) << ours.err;
  EXPECT_TRUE(contains(ours.out, "REMARK 999 |\nMODEL        1\nATOM      7  N   ALA A   2       "
                                 "0.734  14.234   2.362  1.64 25.96           N\n|"
                                 "TER     275      TYR A  21 \n|ENDMDL\nMODEL        2\n|ENDMDL\nEND\n"))
      << ours.out.substr(0, 600);
  if (!have_freesasa()) GTEST_SKIP() << "freesasa is not installed";
  for (const char* method : {"--algorithm lee-richards", "--depth 4"}) {
    SCOPED_TRACE(method);
    const bool sphere = std::string(method) == "--depth 4";
    const std::string path = cli_test::scratch_path("freesasa_models.pdb");
    ASSERT_EQ(std::system(("freesasa --format=pdb --separate-models " +
                           std::string(sphere ? "--shrake-rupley --resolution=5120 " : "") + "'" +
                           data("2jo4.pdb") + "' > '" + path + "' 2>/dev/null")
                              .c_str()),
              0);
    std::vector<std::string> theirs, mine;
    for (const std::string& line : lines_of(cli_test::slurp(path)))
      if (line.rfind("ATOM", 0) == 0 || line.rfind("MODEL", 0) == 0) theirs.push_back(line);
    const Invocation r = run("2jo4.pdb --models all --format pdb --radii protor " + std::string(method));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& line : lines_of(r.out))
      if (line.rfind("ATOM", 0) == 0 || line.rfind("MODEL", 0) == 0) mine.push_back(line.substr(0, 66));
    ASSERT_EQ(mine.size(), theirs.size());
    // The same records up to the areas; Lee-Richards areas the same but for
    // a last digit rounded the other way, the sphere's other points near.
    int differ = 0;
    for (size_t k = 0; k < mine.size(); ++k) {
      EXPECT_EQ(mine[k].substr(0, 60), theirs[k].substr(0, 60));
      if (mine[k].rfind("ATOM", 0) != 0) continue;
      const double apart = std::abs(std::stod(mine[k].substr(60)) - std::stod(theirs[k].substr(60)));
      if (!sphere)
        EXPECT_LE(apart, 0.0101) << mine[k] << "\n" << theirs[k];
      else if (apart > 1.0)
        ++differ;
    }
    EXPECT_LT(differ, static_cast<int>(mine.size()) / 100);
  }
}

// --output-depth: the total, the chains' totals, the residues (as without
// it) or the atoms (as --per-atom), in each layout that has depths.
TEST(SasaModels, OutputDepths) {
  const struct {
    const char* args;
    int status;
    const char* out;  // the whole output, or parts with '|' (status 2: stderr)
  } cases[] = {
      {"3bzd_trimmed.pdb --output-depth structure", 0, "total 16361.86\n"},
      {"3bzd_trimmed.pdb --output-depth structure --format csv", 0, "area\n16361.86\n"},
      {"3bzd_trimmed.pdb --output-depth structure --format json", 0,
       "{\n  \"file\": \"3bzd_trimmed.pdb\",\n  \"depth\": 3,\n  \"radii\": \"element\",\n"
       "  \"separate_chains\": false,\n  \"total\": 16361.86\n}\n"},
      {"3bzd_trimmed.pdb --output-depth chain", 0,
       "chain A total 5080.46\nchain B total 11281.40\ntotal 16361.86\n"},
      {"3bzd_trimmed.pdb --output-depth chain --format csv", 0, "chain,area\nA,5080.46\nB,11281.40\n"},
      {"3bzd_trimmed.pdb --output-depth chain --format json --select 'bb, name CA'", 0,
       "  \"chains\": [\n    {\"chain\": \"A\", \"area\": 5080.46},\n    {\"chain\": \"B\", \"area\": "
       "11281.40}\n  ],\n  \"total\": 16361.86,\n  \"selections\": "},
      {"2jo4.pdb --models 1-2 --output-depth chain --format csv", 0,
       "model,chain,area\n1,A,1244.27\n|\n2,D,1225.37\n"},
      {"1ubq.pdb --output-depth chain --relative", 2, "relative areas are per residue, not per chain"},
      {"1ubq.pdb --output-depth atom --relative", 2, "relative areas are per residue, not per atom"},
      {"1ubq.pdb --output-depth chain --per-atom", 2, "--per-atom: is --output-depth atom"},
      {"1ubq.pdb --output-depth chain --format rsa", 2, "--format rsa has no depth chain"},
      {"1ubq.pdb --output-depth residue --format asa", 2, "--format asa has no depth residue"},
      {"3bzd_trimmed.pdb --output-depth chain --interface A:B", 2, "per-residue tables"},
      {"1ubq.pdb --output-depth model", 2, "--output-depth: model not in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0)
      EXPECT_TRUE(contains(r.err, c.out)) << r.err;
    else if (std::string(c.out).find('|') == std::string::npos && c.out[0] != ' ')
      EXPECT_EQ(r.out, c.out);
    else
      EXPECT_TRUE(contains(r.out, c.out)) << r.out;
  }
  // residue and atom are the reports without the option and with --per-atom.
  for (const char* format : {"text", "csv", "json", "rsa"}) {
    SCOPED_TRACE(format);
    const std::string f = std::string(" --format ") + format;
    EXPECT_TRUE(run("1ubq.pdb --output-depth residue" + f).out == run("1ubq.pdb" + f).out);
  }
  for (const char* format : {"text", "csv", "json", "asa", "pdb"}) {
    SCOPED_TRACE(format);
    const std::string f = std::string(" --format ") + format;
    const Invocation depth = run("1ubq.pdb --output-depth atom" + f);
    EXPECT_EQ(depth.status, 0) << depth.err;
    EXPECT_TRUE(depth.out == run("1ubq.pdb --per-atom" + f).out);
  }
}

// The chains' totals of --output-depth chain are FreeSASA's --depth=chain.
TEST(SasaModels, ChainDepthMatchesFreesasa) {
  if (!have_freesasa()) GTEST_SKIP() << "freesasa is not installed";
  const std::string path = cli_test::scratch_path("freesasa_depth.json");
  ASSERT_EQ(std::system(("freesasa --format=json --depth=chain '" + data("3bzd_trimmed.pdb") +
                         "' > '" + path + "' 2>/dev/null")
                            .c_str()),
            0);
  const std::string theirs = cli_test::slurp(path);
  const Invocation r =
      run("3bzd_trimmed.pdb --radii protor --algorithm lee-richards --output-depth chain");
  ASSERT_EQ(r.status, 0) << r.err;
  // Their chain objects: "label" : "A", then its area's "total" : N.
  for (const std::string& line : lines_of(r.out)) {
    if (line.rfind("chain ", 0) != 0) continue;
    const std::string chain = line.substr(6, line.find(' ', 6) - 6);
    const double ours = std::stod(line.substr(line.rfind(' ') + 1));
    size_t at = theirs.find("\"label\":\"" + chain + "\"");
    if (at == std::string::npos) at = theirs.find("\"label\": \"" + chain + "\"");
    ASSERT_NE(at, std::string::npos) << chain << "\n" << theirs.substr(0, 800);
    at = theirs.find("\"total\":", at);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(ours, std::stod(theirs.substr(at + 8)), 0.0101) << chain;
  }
}

}  // namespace
