// protkit info and protkit convert: a table of invocations with the exit
// status and the texts expected on standard output, standard error and in
// the written file.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli_test::run_protkit;
using cli_test::scratch_path;
using cli_test::slurp;

int count_lines_starting(const std::string& text, const std::string& prefix) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

struct Outcome {
  int status;
  std::string out, err, file;
};

// Runs protkit with `args` (a shell word list); OUT in the arguments stands
// for a scratch output file, whose contents come back in `file`.
Outcome run(std::string args) {
  const std::string out_pdb = scratch_path("out.pdb");
  for (std::string::size_type at; (at = args.find("OUT")) != std::string::npos;) args.replace(at, 3, out_pdb);
  const cli_test::Invocation r = run_protkit(args);
  return {r.status, r.out, r.err, slurp(out_pdb)};
}

const std::string kData = PROTKIT_TEST_DATA;

TEST(InfoConvert, Invocations) {
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> out;  // texts expected on standard output
    std::vector<std::string> err;  // texts expected on standard error
    std::vector<std::string> file; // texts expected in the written file
  };
  const std::string ubq = kData + "/1ubq.pdb";
  const Case cases[] = {
      {"info " + ubq, 0,
       {"id: 1UBQ\n", "classification: CHROMOSOMAL PROTEIN\n", "deposited: 02-JAN-87\n",
        "compound: MOL_ID: 1; MOLECULE: UBIQUITIN; CHAIN: A; ENGINEERED: YES\n", "experiment: X-RAY DIFFRACTION\n",
        "resolution: 1.80\n", "chains: 1\n",
        "chain 'A' type P atoms 602 residues 76 secstr 7 ssbonds 0 hbonds 0 sequence "
        "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG\n",
        "ssbonds between chains: 0\n", "hbonds between chains: 0\n"},
       {},
       {}},
      {"info " + kData + "/1lzh.pdb", 0, {"chains: 2\n", "chain 'A' type A atoms 129", "chain 'B' type A atoms 129"}, {}, {}},
      {"info " + kData + "/pdb1gdr.ent", 0, {"resolution: 3.50\n", "chain ' ' type A atoms 105"}, {}, {}},
      {"info " + kData + "/icode.pdb", 0, {"resolution: not applicable\n", "residues 5"}, {}, {}},
      {"info " + kData + "/no-such.pdb", 1, {}, {"? get_pdb(): Cannot open ", "protkit: error: cannot read "}, {}},
      {"info", 2, {}, {"FILE is required"}, {}},
      {"info a.pdb b.pdb", 2, {}, {"b.pdb"}, {}},
      {"info --help", 0, {"Usage:", "FILE"}, {}, {}},
      {"convert " + ubq + " OUT", 0, {}, {},
       {"HEADER    CHROMOSOMAL PROTEIN", "REMARK   1 NOT A GENUINE PDB ENTRY!", "TER     603      GLY A  76",
        "MASTER        2    0    0    2    5    0    0    0  602    1    0    6"}},
      {"convert --ca-only " + ubq + " OUT", 0, {}, {},
       {"ATOM      2  CA  MET A   1      26.266  25.413   2.842  1.00 10.38      1UBQ  26\n",
        "MASTER        2    0    0    2    5    0    0    0   76    1    0    6"}},
      {"convert " + ubq + " OUT --remark 'first remark' --remark second", 0, {}, {},
       {"REMARK   4 first remark  ", "REMARK   4 second  ", "MASTER        4"}},
      {"convert " + kData + "/3bkr.pdb OUT --all-altlocs", 0, {}, {}, {"ATOM    296  CB BGLU A  37       6.300 -11.684   7.355  0.35 23.14"}},
      {"convert " + kData + "/1LCD.pdb OUT --aa-only", 0, {}, {}, {"MASTER"}},
      {"convert " + ubq + " OUT --remark " + std::string(62, 'r'), 2, {}, {"remark longer than 61 characters"}, {}},
      {"convert " + kData + "/no-such.pdb OUT", 1, {}, {"protkit: error: cannot read "}, {}},
      {"convert " + ubq + " /nonexistent/dir/x.pdb", 1, {},
       {"? put_pdb: Cannot open /nonexistent/dir/x.pdb\n", "protkit: error: cannot write /nonexistent/dir/x.pdb\n"}, {}},
      {"convert " + kData + "/1ubq.seq.reference OUT", 1, {}, {"nothing written"}, {}},
      {"convert " + ubq, 2, {}, {"OUT is required"}, {}},
      {"convert --bogus " + ubq + " OUT", 2, {}, {"--bogus"}, {}},
      {"convert --help", 0, {"--ca-only", "--all-altlocs", "--aa-only", "--remark"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const auto& text : c.out) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\nin:\n" << r.out;
    for (const auto& text : c.err) EXPECT_NE(r.err.find(text), std::string::npos) << text << "\nin:\n" << r.err;
    for (const auto& text : c.file) EXPECT_NE(r.file.find(text), std::string::npos) << text;
    if (c.status == 0 && c.args.rfind("info", 0) == 0) {
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(InfoConvert, FieldsTheFileLeftOutShowAsBlanks) {
  // A cut-off SSBOND record: no residue numbers, so no insertion codes.
  const std::string path = cli_test::write_scratch(
      "short_ssbond.pdb", "SSBOND   1 CYS A\nATOM      1  CA  CYS A   1       0.000   0.000   0.000  1.00  0.00\n");
  const Outcome r = run("info " + path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ssbond 1 'A' 0  ' ' 0 \n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
}

TEST(InfoConvert, ConvertedFileReadsTheSame) {
  const std::string first = run("convert " + kData + "/1a0q.pdb OUT").file;
  ASSERT_FALSE(first.empty());
  const std::string path = cli_test::write_scratch("converted.pdb", first);
  const Outcome a = run("info " + kData + "/1a0q.pdb");
  const Outcome b = run("info " + path);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(count_lines_starting(first, "SSBOND"), 4);
}

}  // namespace

namespace {

// Compressed files read like their text, whatever their name, and outputs
// named *.gz are written compressed.
TEST(InfoConvert, CompressedFilesInAndOut) {
  const std::string packed = scratch_path("1ubq.pdb.gz");
  const cli_test::Invocation made = run_protkit("convert " + kData + "/1ubq.pdb " + packed);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string bytes = slurp(packed);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
  const std::string plain = run("convert " + kData + "/1ubq.pdb OUT").file;

  // The compressed copy converts back to the same plain text, and info,
  // sasa and superpose read it as they read the plain file.
  EXPECT_EQ(run("convert " + packed + " OUT").file, plain);
  for (const std::string command : {"info ", "sasa "}) {
    SCOPED_TRACE(command);
    const cli_test::Invocation a = run_protkit(command + kData + "/1ubq.pdb");
    const cli_test::Invocation b = run_protkit(command + packed);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
  }
  const cli_test::Invocation sup = run_protkit("superpose " + packed + " " + kData + "/1ubq.pdb");
  EXPECT_EQ(sup.status, 0) << sup.err;

  // A damaged stream is an error that says why.
  const std::string cut = cli_test::write_scratch("cut.pdb.gz", bytes.substr(0, bytes.size() / 2));
  const cli_test::Invocation bad = run_protkit("info " + cut);
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("? get_pdb(): " + cut + ": compressed data is truncated\n"), std::string::npos) << bad.err;
}

}  // namespace

namespace {

// Hybrid-36 as molecular-dynamics programs write it, done here apart from
// the library's own code.
std::string hybrid36(long long value, int width) {
  const long long limit = width == 5 ? 100000 : 10000;
  if (value < limit) {
    std::string text = std::to_string(value);
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
  }
  long long step = 1;
  for (int i = 1; i < width; ++i) step *= 36;
  long long code = value - limit;
  const char* alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (code >= 26 * step) {
    code -= 26 * step;
    alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
  }
  code += 10 * step;
  std::string text(static_cast<std::size_t>(width), ' ');
  for (int i = width - 1; i >= 0; --i, code /= 36) text[static_cast<std::size_t>(i)] = alphabet[code % 36];
  return text;
}

// A system of 147,183 atoms and over 10,000 residues: three copies of 2btv side
// by side, numbered on from copy to copy as one simulation box would be.
TEST(InfoConvert, LargeSystemKeepsEverySerialAndResidueNumber) {
  std::vector<std::string> source;
  {
    std::istringstream in(cli_test::slurp(kData + "/2btv.pdb"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("ATOM  ", 0) == 0) source.push_back(line);
  }
  ASSERT_EQ(source.size(), 49061u);
  std::string text;
  std::vector<std::string> expected;  // columns 1-54 of every atom line
  long long serial = 0, residue = 0;
  for (int copy = 0; copy < 3; ++copy) {
    std::string last_residue;
    for (const std::string& line : source) {
      if (line.substr(21, 6) != last_residue) {
        last_residue = line.substr(21, 6);
        ++residue;
      }
      char xyz[32];
      std::snprintf(xyz, sizeof xyz, "%8.3f%8.3f%8.3f", std::stod(line.substr(30, 8)) + 200.0 * copy,
                    std::stod(line.substr(38, 8)), std::stod(line.substr(46, 8)));
      std::string atom = "ATOM  " + hybrid36(++serial, 5) + line.substr(11, 11) + hybrid36(residue, 4) + " " +
                         line.substr(27, 3) + xyz + line.substr(54, 12);
      expected.push_back(atom.substr(0, 54));
      text += atom + "\n";
    }
    text += "TER\n";
  }
  text += "END\n";
  ASSERT_GT(serial, 100000);
  ASSERT_GT(residue, 10000);
  const std::string input = cli_test::write_scratch("large_system.pdb", text);

  const std::string output = scratch_path("large_system_out.pdb");
  const cli_test::Invocation r = run_protkit("convert " + input + " " + output);
  ASSERT_EQ(r.status, 0) << r.err;
  // One warning for the whole file.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("! put_pdb: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" values written in hybrid-36 to fit their columns\n"), std::string::npos) << r.err;

  std::istringstream in(cli_test::slurp(output));
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    ASSERT_EQ(line.size(), 80u) << line;
    if (line.rfind("ATOM  ", 0) != 0) continue;
    ASSERT_LT(n, expected.size());
    // Serial, name, chain, residue number and coordinates column for
    // column; the residue name is written from its one-letter code.
    const std::string& want = expected[n++];
    ASSERT_EQ(line.substr(0, 17), want.substr(0, 17)) << "atom " << n;
    ASSERT_EQ(line.substr(20, 34), want.substr(20, 34)) << "atom " << n;
  }
  EXPECT_EQ(n, expected.size());
}

}  // namespace

namespace {

// An mmCIF file and the PDB file of the same entry give the same report,
// the same converted file and the same surface, but for the COMPND and
// SOURCE texts, which mmCIF files keep in other forms.
TEST(InfoConvert, MmcifReadsLikeThePdbFile) {
  auto without_texts = [](const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("compound:", 0) == 0 || line.rfind("source:", 0) == 0 || line.rfind("COMPND", 0) == 0 ||
          line.rfind("SOURCE", 0) == 0)
        continue;
      // The line stamp counts the lines left out too; gemmi names the
      // helices of its mmCIF files itself and numbers the atoms anew.
      if (line.size() == 80) line.resize(76);
      if (line.rfind("HELIX", 0) == 0) line.replace(11, 3, "   ");
      if (line.rfind("ATOM", 0) == 0) line.replace(6, 5, "     ");
      kept += line + "\n";
    }
    return kept;
  };
  // The first line that differs, so that a failure shows where.
  auto first_difference = [](const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    for (int n = 1;; ++n) {
      const bool more_x = static_cast<bool>(std::getline(x, p));
      const bool more_y = static_cast<bool>(std::getline(y, q));
      if (!more_x && !more_y) return std::string();
      if (p != q || more_x != more_y) return "line " + std::to_string(n) + ":\n" + p + "\n" + q;
    }
  };
  for (const std::string entry : {"1ubq", "1a0q", "3bkr"}) {
    SCOPED_TRACE(entry);
    const std::string pdb = kData + "/" + entry + ".pdb";
    const std::string cif = kData + "/" + entry + ".cif";
    for (const std::string command : {"info ", "sasa "}) {
      const cli_test::Invocation a = run_protkit(command + pdb);
      const cli_test::Invocation b = run_protkit(command + cif);
      EXPECT_EQ(b.status, 0) << b.err;
      EXPECT_EQ(first_difference(without_texts(a.out), without_texts(b.out)), "") << command;
    }
    EXPECT_EQ(first_difference(without_texts(run("convert " + cif + " OUT --all-altlocs").file),
                               without_texts(run("convert " + pdb + " OUT --all-altlocs").file)),
              "");
  }
}

}  // namespace
