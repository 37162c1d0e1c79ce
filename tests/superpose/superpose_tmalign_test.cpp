// TM-score of a given pairing and superposition against TM-align (Debian's
// tm-align): for TM-align's own alignment and rotation, tm_score gives the
// TM-scores it prints, normalised by either chain. Pairs of different
// proteins and of homologues. Skipped when TMalign is not installed.
#include <protkit/superpose_refine.h>
#include <protkit/superpose_scores.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "scratch.h"

namespace {

using test_support::scratch_path;

const std::string kData = PROTKIT_TEST_DATA;

// The ATOM records of one chain of a file, written to a scratch file so that
// TM-align reads that chain alone; and their C-alphas, one per residue.
std::string one_chain(const std::string& file, char chain, std::vector<std::array<double, 3>>& ca) {
  std::ifstream in(kData + "/" + file);
  const std::string path = scratch_path("tmalign_" + file);
  std::ofstream out(path);
  std::string line, last_residue;
  while (std::getline(in, line)) {
    if (line.rfind("ATOM  ", 0) != 0 || line.size() < 54 || line[21] != chain) continue;
    out << line << "\n";
    if (line.compare(12, 4, " CA ") == 0 && line.substr(22, 5) != last_residue) {
      last_residue = line.substr(22, 5);
      ca.push_back({std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)),
                    std::stod(line.substr(46, 8))});
    }
  }
  out << "END\n";
  return path;
}

double number_after(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern + R"(\s*([-0-9.]+))"))) return std::nan("");
  return std::stod(m[1]);
}

TEST(TmAlign, TmScoreOfItsAlignmentAndSuperposition) {
  if (access("/usr/bin/TMalign", X_OK) != 0)
    GTEST_SKIP() << "TMalign not installed (Debian tm-align)";
  const struct {
    std::string file_a;
    char chain_a;
    std::string file_b;
    char chain_b;
  } cases[] = {
      {"1ubq.pdb", 'A', "3bkr.pdb", 'A'},  // ubiquitin, sterol carrier protein: different folds
      {"1orc.pdb", 'A', "1ubq.pdb", 'A'},  // Cro repressor, ubiquitin
      {"1a0q.pdb", 'L', "1a0q.pdb", 'H'},  // light and heavy chain of one Fab: homologous domains
      {"1a0q.pdb", 'L', "3nig.pdb", 'L'},  // light chains of two antibodies
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_a + " " + c.chain_a + " onto " + c.file_b + " " + c.chain_b);
    std::vector<std::array<double, 3>> ca_a, ca_b;
    const std::string a = one_chain(c.file_a, c.chain_a, ca_a),
                      b = one_chain(c.file_b, c.chain_b, ca_b);
    const std::string matrix = scratch_path("tmalign_matrix.txt");
    const test_support::Outcome tmalign =
        test_support::run_program("/usr/bin/TMalign", {a, b, "-m", matrix});
    const std::string out = tmalign.out + tmalign.err;  // its complaints show in the messages
    const double tm_by_a = number_after(out, R"(TM-score=)");
    const double tm_by_b =
        number_after(out, R"(\(if normalized by length of Chain_1\)\s*TM-score=)");
    const int length_a = int(number_after(out, "Length of Chain_1:"));
    const int length_b = int(number_after(out, "Length of Chain_2:"));
    ASSERT_EQ(length_a, int(ca_a.size())) << out;
    ASSERT_EQ(length_b, int(ca_b.size())) << out;

    // The three alignment lines follow the legend line.
    std::istringstream lines(out);
    std::string line, row_a, marks, row_b;
    while (std::getline(lines, line))
      if (line.rfind("(\":\" denotes", 0) == 0) break;
    std::getline(lines, row_a);
    std::getline(lines, marks);
    std::getline(lines, row_b);
    ASSERT_EQ(row_a.size(), row_b.size()) << out;

    // TM-align's rotation: X = t + u x carries chain 1 onto chain 2.
    pair_fit fit{};
    std::ifstream m(matrix);
    std::getline(m, line);
    std::getline(m, line);
    for (int i = 0; i < 3; ++i) {
      int index = 0;
      ASSERT_TRUE(m >> index >> fit.centre_b[i] >> fit.rotation[3 * i] >> fit.rotation[3 * i + 1] >>
                  fit.rotation[3 * i + 2]);
    }

    std::vector<double> xa, xb;
    std::size_t ia = 0, ib = 0;
    for (std::size_t col = 0; col < row_a.size(); ++col) {
      if (row_a[col] != '-' && row_b[col] != '-') {
        ASSERT_LT(ia, ca_a.size());
        ASSERT_LT(ib, ca_b.size());
        xa.insert(xa.end(), ca_a[ia].begin(), ca_a[ia].end());
        xb.insert(xb.end(), ca_b[ib].begin(), ca_b[ib].end());
      }
      if (row_a[col] != '-') ++ia;
      if (row_b[col] != '-') ++ib;
    }
    const int n = int(xa.size() / 3);
    ASSERT_GT(n, 20);
    std::vector<double> d(n);
    pair_distances(&fit, xa.data(), xb.data(), n, d.data());
    EXPECT_NEAR(tm_score(d.data(), n, length_b), tm_by_b, 1e-3);
    EXPECT_NEAR(tm_score(d.data(), n, length_a), tm_by_a, 1e-3);
  }
}

}  // namespace
