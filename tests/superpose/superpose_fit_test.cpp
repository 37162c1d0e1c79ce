// Pairing by sequence alignment, outlier rejection, TM-score and GDT, and
// ensemble fitting, from exact answers and invariances on real structures.
#include <protkit/superpose_align.h>
#include <protkit/superpose_ensemble.h>
#include <protkit/superpose_refine.h>
#include <protkit/superpose_scores.h>

#include <gtest/gtest.h>
#include <parasail/matrices/blosum62.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "pdb_atoms.h"

namespace {

using protkit_test::read_pdb_atoms;

// Checks a C interface that aligns sequences, fits paired points, scores distances and fits
// ensembles, mostly against answers the tests can work out themselves. Coordinates come from PDB
// files through calphas(), and moved() makes a rigid copy whose exact fit is therefore known.
// Alignments are judged by a second scorer and a plain dynamic programme written here, which share
// the blosum62() lookup. Result records own memory, so they go back through their free function,
// by a guard object or by hand. Tests of refused input capture stderr and compare the whole text,
// so the wording, number and order of messages count.
const std::string kData = PROTKIT_TEST_DATA;

// C-alphas of one model and chain as 3n doubles, and their residue numbers.
struct Calphas {
  // Point k takes xyz[3k] to xyz[3k + 2] and belongs to residue[k], so xyz is three times as long
  // as residue.
  std::vector<double> xyz;
  std::vector<int> residue;
};

// Keeps file order, and gives two empty vectors when no atom matches. The residue numbers are
// those of the file, so they must not be used as indices into xyz.
Calphas calphas(const std::string& file, int model, char chain) {
  Calphas out;
  for (const auto& a : read_pdb_atoms(kData + "/" + file))
    if (a.model == model && a.chain == chain && a.name == "CA") {
      out.xyz.insert(out.xyz.end(), a.xyz.begin(), a.xyz.end());
      out.residue.push_back(a.residue);
    }
  return out;
}

// A rigid motion: turned by `angle` about the axis (1, 2, 2)/3, then shifted.
std::vector<double> moved(const std::vector<double>& xyz, double angle,
                          std::array<double, 3> shift) {
  // The axis has to have length 1 for r to be a rotation: (1 + 4 + 4) / 9 = 1.
  const double u[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3}, c = std::cos(angle), s = std::sin(angle);
  double r[3][3];
  // First the symmetric part of the axis-angle formula, cos I + (1 - cos) u uT. The lines below
  // add the antisymmetric part, sin times the cross-product matrix of u, which gives the turn its
  // sense. At 90 degrees r[0][1] is 2/9 - 6/9 = -4/9 and r[1][0] is 2/9 + 6/9 = 8/9.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? c : 0.0) + (1 - c) * u[i] * u[j];
  r[0][1] -= s * u[2], r[0][2] += s * u[1], r[1][0] += s * u[2];
  r[1][2] -= s * u[0], r[2][0] -= s * u[1], r[2][1] += s * u[0];
  std::vector<double> out(xyz.size());
  // Steps over whole points, so the length of xyz must be a multiple of 3.
  for (std::size_t k = 0; k < xyz.size(); k += 3)
    for (int i = 0; i < 3; ++i)
      out[k + i] = r[i][0] * xyz[k] + r[i][1] * xyz[k + 1] + r[i][2] * xyz[k + 2] + shift[i];
  return out;
}

// Frees the record when the scope ends, also when an ASSERT_ macro returns from the test early.
// The guard holds a plain pointer, so it is declared after the record and is destroyed before it.
struct AlignmentRelease {
  sequence_alignment* al;
  ~AlignmentRelease() { free_sequence_alignment(al); }
};

TEST(AlignSequences, Table) {
  const struct {
    // In marks, '|' is an identical pair, ':' a different pair with a positive score, '.' another
    // pair and a blank a gap. The count of similar pairs includes the identical ones, so one ':'
    // among eight '|' gives 8 and 9.
    std::string a, b, row_a, marks, row_b;
    int identical, similar;
  } cases[] = {
      {"MQIFVKTLTG", "MQIFVKTLTG", "MQIFVKTLTG", "||||||||||", "MQIFVKTLTG", 10, 10},
      // One residue missing from b: one gap, the rest paired in order.
      {"MQIFVKTLTGK", "MQIFVTLTGK", "MQIFVKTLTGK",
       "|||||"
       " |||||",
       "MQIFV-TLTGK", 10, 10},
      // I and V score +3 in BLOSUM62, I and D -3.
      {"MKTAIAKQR", "MKTAVAKQR", "MKTAIAKQR", "||||:||||", "MKTAVAKQR", 8, 9},
      {"MKTAIAKQR", "MKTADAKQR", "MKTAIAKQR", "||||.||||", "MKTADAKQR", 8, 8},
      // Letters BLOSUM62 lacks are aligned as X and shown as given.
      {"MKTUAKQR", "MKTOAKQR", "MKTUAKQR", "|||.||||", "MKTOAKQR", 7, 7},
      // An empty sequence: all gaps.
      {"", "MKT", "---", "   ", "MKT", 0, 0},
      {"", "", "", "", "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    sequence_alignment al;
    AlignmentRelease release{&al};
    ASSERT_EQ(
        align_sequences(c.a.data(), int(c.a.size()), c.b.data(), int(c.b.size()), nullptr, &al), 0);
    // Building a std::string needs a terminated, non-null row, so even the case of two empty
    // sequences must hand back empty strings and not null pointers.
    EXPECT_EQ(std::string(al.row_a), c.row_a);
    EXPECT_EQ(std::string(al.marks), c.marks);
    EXPECT_EQ(std::string(al.row_b), c.row_b);
    EXPECT_EQ(al.identical, c.identical);
    EXPECT_EQ(al.similar, c.similar);
    // The three strings share one length, gaps included; a pair is a column whose mark is not
    // blank.
    EXPECT_EQ(al.length, int(c.row_a.size()));
    // Every pair joins the letters of one column, in order.
    ASSERT_EQ(al.npairs, int(c.marks.size() - std::count(c.marks.begin(), c.marks.end(), ' ')));
    for (int k = 0; k < al.npairs; ++k) {
      EXPECT_LT(al.pos_a[k], int(c.a.size()));
      EXPECT_LT(al.pos_b[k], int(c.b.size()));
      if (k > 0) {
        EXPECT_GT(al.pos_a[k], al.pos_a[k - 1]);
      }
    }
  }
}

int blosum62(char x, char y) {
  const parasail_matrix_t& m = parasail_blosum62;
  // The matrix is flat, row after row, and mapper turns a letter into its row or column number.
  // The cast keeps a negative char from becoming a negative index.
  return m.matrix[m.mapper[static_cast<unsigned char>(x)] * m.size +
                  m.mapper[static_cast<unsigned char>(y)]];
}

// The score of two gapped rows: substitutions, and open + (k - 1) extend for
// every run of k gap characters in either row.
int score_of_rows(const std::string& ra, const std::string& rb, const alignment_params& p) {
  int score = 0;
  for (std::size_t c = 0; c < ra.size(); ++c) {
    if (ra[c] != '-' && rb[c] != '-') {
      score += blosum62(ra[c], rb[c]);
    } else {
      // A run is followed within one row: a gap in a directly after a gap in b looks back at a
      // letter and pays gap_open again. Gaps at the ends cost the same as inner ones. With costs
      // {5, 2} a run of three costs 5 + 2 + 2 = 9.
      const std::string& gapped = ra[c] == '-' ? ra : rb;
      score -= c > 0 && gapped[c - 1] == '-' ? p.gap_extend : p.gap_open;
    }
  }
  return score;
}

// The best global score with affine gaps (O. Gotoh, J. Mol. Biol. 162
// (1982) 705), as plain dynamic programming for short sequences.
int best_score(const std::string& a, const std::string& b, const alignment_params& p) {
  const int n = int(a.size()), m = int(b.size());
  // Stands for an unreachable state: far below a real score for short sequences, yet far enough
  // from the smallest int that subtracting gap costs does not overflow.
  const int low = -1000000;
  // h is the best score of the first i letters of a with the first j of b; e is the best that ends
  // with a letter of a against a gap, f with a letter of b against a gap.
  std::vector<std::vector<int>> h(n + 1, std::vector<int>(m + 1, low)), e = h, f = h;
  h[0][0] = 0;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= m; ++j) {
      // Opening from h or extending from e, whichever is better. With costs {11, 1}, e[1][0] = -11
      // and e[2][0] = max(-11 - 11, -11 - 1) = -12.
      if (i > 0) e[i][j] = std::max(h[i - 1][j] - p.gap_open, e[i - 1][j] - p.gap_extend);
      if (j > 0) f[i][j] = std::max(h[i][j - 1] - p.gap_open, f[i][j - 1] - p.gap_extend);
      // The origin is skipped, since e and f are still unreachable there and would overwrite its
      // score of 0. Elsewhere e and f of the cell must be set before h takes their maximum.
      if (i > 0 || j > 0) {
        const int diagonal = i > 0 && j > 0 ? h[i - 1][j - 1] + blosum62(a[i - 1], b[j - 1]) : low;
        h[i][j] = std::max({diagonal, e[i][j], f[i][j]});
      }
    }
  return h[n][m];
}

TEST(AlignSequences, OptimalAndConsistentOnRandomRelatedSequences) {
  static const char kLetters[] = "ACDEFGHIKLMNPQRSTVWY";
  // The fixed seed makes a run repeatable, but the standard leaves the algorithms of the
  // distributions open, so another library may draw other sequences. The trace below therefore
  // prints both.
  std::mt19937 rng(19);
  std::uniform_int_distribution<int> letter(0, 19), percent(0, 99), length(0, 60);
  const alignment_params params[] = {alignment_default_params, {11, 1}, {5, 2}};
  for (int trial = 0; trial < 60; ++trial) {
    std::string a, b;
    // A length of 0 can be drawn, so empty sequences belong to the input too.
    const int n = length(rng);
    for (int k = 0; k < n; ++k) a += kLetters[letter(rng)];
    for (const char c : a) {
      const int p = percent(rng);
      // Of 100 equally likely values, 0 to 7 drop the letter, 8 to 13 put a random letter in
      // front, 8 to 49 replace the letter by a random one and 50 to 99 keep it. So 8 to 13 both
      // insert and replace, and b stays related to a.
      if (p < 8) continue;
      if (p < 14) b += kLetters[letter(rng)];
      b += p < 50 ? kLetters[letter(rng)] : c;
    }
    // The three sets of costs take turns, 20 trials each.
    const alignment_params& gap = params[trial % 3];
    SCOPED_TRACE(a + " / " + b + " gap " + std::to_string(gap.gap_open) + "," +
                 std::to_string(gap.gap_extend));
    sequence_alignment al;
    AlignmentRelease release{&al};
    ASSERT_EQ(align_sequences(a.data(), int(a.size()), b.data(), int(b.size()), &gap, &al), 0);
    // Scores are compared and not rows, because several alignments can share the best score. The
    // next check then ties the reported score to the rows actually returned.
    EXPECT_EQ(al.score, best_score(a, b, gap));
    EXPECT_EQ(score_of_rows(al.row_a, al.row_b, gap), al.score);
    // The rows are the sequences with gaps put in, and the pairs their columns.
    std::string ra = al.row_a, rb = al.row_b;
    std::erase(ra, '-');
    std::erase(rb, '-');
    EXPECT_EQ(ra, a);
    EXPECT_EQ(rb, b);
    int column_pairs = 0;
    // Counts pairs from the two rows alone, so that npairs and the marks are each checked against
    // something independent.
    for (int c = 0; c < al.length; ++c) column_pairs += al.row_a[c] != '-' && al.row_b[c] != '-';
    EXPECT_EQ(al.npairs, column_pairs);
    EXPECT_EQ(al.length - int(std::count(al.marks, al.marks + al.length, ' ')), al.npairs);
  }
}

TEST(AlignSequences, GapCostsDecideBetweenGapsAndMismatches) {
  // With free gaps the two W's pair through gaps; with costly gaps the
  // residues pair straight down as mismatches.
  const std::string a = "WAAAA", b = "AAAAW";
  // Four A pairs at 4 each make 16, more than the 11 of the single W pair, and the two cannot be
  // had together. Free gaps therefore give four identical pairs with each W against a gap. At 20 a
  // gap that costs 16 - 40 = -24, while straight down gives 3 * 4 - 3 - 3 = 6.
  const alignment_params cheap{0, 0}, costly{20, 20};
  sequence_alignment al;
  ASSERT_EQ(align_sequences(a.data(), 5, b.data(), 5, &costly, &al), 0);
  EXPECT_EQ(al.length, 5);
  EXPECT_EQ(al.npairs, 5);
  // The same record is filled again below, so its memory must be released first or its pointers
  // would be lost.
  free_sequence_alignment(&al);
  ASSERT_EQ(align_sequences(a.data(), 5, b.data(), 5, &cheap, &al), 0);
  EXPECT_GT(al.length, 5);
  EXPECT_EQ(al.identical, 4);
  free_sequence_alignment(&al);
  free_sequence_alignment(&al);  // a zeroed record does nothing
  free_sequence_alignment(nullptr);
}

TEST(AlignSequences, InvalidArguments) {
  sequence_alignment al;
  const alignment_params negative{-1, 1};
  testing::internal::CaptureStderr();
  // The record is uninitialised here, so the two checks below show that a refused call still
  // clears it.
  EXPECT_EQ(align_sequences(nullptr, 3, "MKT", 3, nullptr, &al), -1);
  EXPECT_EQ(al.npairs, 0);
  EXPECT_EQ(al.row_a, nullptr);
  EXPECT_EQ(align_sequences("MKT", -1, "MKT", 3, nullptr, &al), -1);
  EXPECT_EQ(align_sequences("MKT", 3, "MKT", 3, &negative, &al), -1);
  EXPECT_EQ(align_sequences("MKT", 3, "MKT", 3, nullptr, nullptr), -1);
  std::string expected;
  // One message for each of the four refused calls, the one with a null record included.
  for (int k = 0; k < 4; ++k) expected += "? align_sequences(): Invalid arguments\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

TEST(Scores, TmScoreAndGdtFromDistances) {
  // For 21 residues 1.24 * cbrt(6) - 1.8 is only about 0.45, and 0.5 is expected instead. A length
  // of 0 gives -1.
  EXPECT_EQ(tm_score_d0(21), 0.5);
  EXPECT_EQ(tm_score_d0(1), 0.5);
  EXPECT_NEAR(tm_score_d0(100), 1.24 * std::cbrt(85.0) - 1.8, 1e-15);
  EXPECT_EQ(tm_score_d0(0), -1.0);

  const std::vector<double> zero(76, 0.0);
  EXPECT_DOUBLE_EQ(tm_score(zero.data(), 76, 76), 1.0);
  // Normalised by a longer chain, a perfect match of part scores that part.
  EXPECT_DOUBLE_EQ(tm_score(zero.data(), 76, 152), 0.5);
  // A pair at distance d0 scores one half.
  const double d0 = tm_score_d0(100);
  const std::vector<double> at_d0(100, d0);
  // The distance scale follows the length given last, here 100, so each pair adds 1 / (1 + 1) and
  // the mean is 0.5.
  EXPECT_DOUBLE_EQ(tm_score(at_d0.data(), 100, 100), 0.5);
  // No pairs is a valid input that scores 0, even with a null pointer; a null pointer with a count
  // of 3 is refused further down.
  EXPECT_EQ(tm_score(nullptr, 0, 10), 0.0);

  const double d[] = {0.3, 0.7, 1.5, 3.0, 6.0, 9.0, 4.0};
  double ts = -1, ha = -1;
  ASSERT_EQ(gdt_scores(d, 7, 7, &ts, &ha), 0);
  // Within 0.5, 1, 2, 4, 8 A: 1, 2, 3, 5, 6 of 7 (4.0 counts as within 4).
  EXPECT_DOUBLE_EQ(ts, (2 + 3 + 5 + 6) / 28.0);
  EXPECT_DOUBLE_EQ(ha, (1 + 2 + 3 + 5) / 28.0);
  // Doubling the length to 14 halves the score, and the second result may be left out with a null
  // pointer.
  ASSERT_EQ(gdt_scores(d, 7, 14, &ts, nullptr), 0);
  EXPECT_DOUBLE_EQ(ts, (2 + 3 + 5 + 6) / 56.0);

  testing::internal::CaptureStderr();
  EXPECT_EQ(tm_score(d, 7, 0), -1.0);
  EXPECT_EQ(tm_score(nullptr, 3, 10), -1.0);
  EXPECT_EQ(gdt_scores(d, -1, 7, &ts, &ha), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? tm_score(): Invalid arguments\n? tm_score(): Invalid arguments\n? gdt_scores(): "
            "Invalid arguments\n");
}

// Ubiquitin's C-alphas against a turned and shifted copy whose loop 7-10
// has been carried 10 A away.
class LoopMoved : public testing::Test {
 protected:
  // Runs anew before each test of the fixture. The loop is shifted after the rigid motion, so the
  // 10 A are measured in the frame of b.
  void SetUp() override {
    a = calphas("1ubq.pdb", 1, 'A');
    b = moved(a.xyz, 1.1, {5, -3, 12});
    for (std::size_t k = 0; k < a.residue.size(); ++k)
      if (a.residue[k] >= 7 && a.residue[k] <= 10) {
        b[3 * k] += 6.0, b[3 * k + 1] += 8.0;  // 10 A
        loop.push_back(k);
      }
  }
  int n() const { return int(a.residue.size()); }
  Calphas a;
  std::vector<double> b;
  // Positions in the arrays, not residue numbers.
  std::vector<std::size_t> loop;
};

TEST_F(LoopMoved, RejectionDropsTheLoopAndFitsTheCoreExactly) {
  // Filled with 7, a value that is neither 0 nor 1, so an entry the fit leaves unwritten fails the
  // check below.
  std::vector<unsigned char> kept(n(), 7);
  pair_fit fit;
  ASSERT_EQ(fit_pairs(a.xyz.data(), b.data(), nullptr, n(), 5, 2.0, kept.data(), &fit), 0);
  EXPECT_GT(fit.rmsd_all, 1.0);
  EXPECT_NEAR(fit.rmsd, 0.0, 1e-9);
  EXPECT_EQ(fit.nkept, n() - 4);
  EXPECT_GE(fit.cycles, 1);
  for (int k = 0; k < n(); ++k) {
    const bool in_loop = std::find(loop.begin(), loop.end(), std::size_t(k)) != loop.end();
    EXPECT_EQ(kept[k], in_loop ? 0 : 1) << "residue " << a.residue[k];
  }
  // The fit moves the core of a onto b exactly, the loop 10 A off.
  std::vector<double> d(n());
  pair_distances(&fit, a.xyz.data(), b.data(), n(), d.data());
  for (int k = 0; k < n(); ++k) EXPECT_NEAR(d[k], kept[k] ? 0.0 : 10.0, 1e-6);
  // move_points() works in place, so it gets a copy and the fixture's coordinates stay as they
  // were.
  std::vector<double> x = a.xyz;
  move_points(&fit, x.data(), n());
  EXPECT_NEAR(x[0], b[0], 1e-9);
}

TEST_F(LoopMoved, NoCyclesIsOneFitOfAllPairs) {
  pair_fit fit;
  ASSERT_EQ(fit_pairs(a.xyz.data(), b.data(), nullptr, n(), 0, 2.0, nullptr, &fit), 0);
  // Exact equality is meant: with no rejection cycle both fields must hold the same number, not
  // two close ones.
  EXPECT_EQ(fit.rmsd, fit.rmsd_all);
  EXPECT_EQ(fit.nkept, n());
  EXPECT_EQ(fit.cycles, 0);
  EXPECT_GT(fit.rmsd, 1.0);
}

TEST_F(LoopMoved, WeightsOfZeroLeaveTheLoopOutOfTheFit) {
  std::vector<double> w(n(), 1.0);
  // With 0 cycles nothing is rejected, so the zero weights alone must keep the loop out of both
  // the fit and its deviation.
  for (const auto k : loop) w[k] = 0.0;
  pair_fit fit;
  ASSERT_EQ(fit_pairs(a.xyz.data(), b.data(), w.data(), n(), 0, 2.0, nullptr, &fit), 0);
  EXPECT_NEAR(fit.rmsd, 0.0, 1e-9);
}

TEST(FitPairs, FailuresZeroTheResult) {
  // Five points in one plane: the rank message and nothing handed back.
  const double flat[] = {0, 0, 1, 3.8, 0, 1, 5, 3, 1, 2, 6, 1, -1, 4, 1};
  pair_fit fit;
  // A value that cannot be left over by chance, so the 0 read after the failed call must have been
  // written by it.
  fit.nkept = 99;
  testing::internal::CaptureStderr();
  // These arguments are valid and the failure comes from the rotation step, which is why the rank
  // message stands alone without one from fit_pairs().
  EXPECT_EQ(fit_pairs(flat, flat, nullptr, 5, 5, 2.0, nullptr, &fit), -1);
  EXPECT_EQ(fit.nkept, 0);
  EXPECT_EQ(fit_pairs(flat, flat, nullptr, 0, 5, 2.0, nullptr, &fit), -1);
  EXPECT_EQ(fit_pairs(flat, flat, nullptr, 5, -1, 2.0, nullptr, &fit), -1);
  EXPECT_EQ(fit_pairs(flat, flat, nullptr, 5, 5, 0.0, nullptr, &fit), -1);
  // NaN makes ordered comparisons false, so a plain test for a cutoff at or below 0 would let it
  // through.
  EXPECT_EQ(fit_pairs(flat, flat, nullptr, 5, 5, std::nan(""), nullptr, &fit), -1);
  EXPECT_EQ(fit_pairs(nullptr, flat, nullptr, 5, 5, 2.0, nullptr, &fit), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? best_rot(): Rank 2<3\n"
            "? fit_pairs(): Invalid arguments\n? fit_pairs(): Invalid arguments\n"
            "? fit_pairs(): Invalid arguments\n? fit_pairs(): Invalid arguments\n"
            "? fit_pairs(): Invalid arguments\n");
}

TEST(FitPairs, StopsBeforeFewerThanFourPairs) {
  // All but three pairs far apart: the fit of all pairs stays.
  Calphas a = calphas("1ubq.pdb", 1, 'A');
  a.xyz.resize(3 * 8);
  std::vector<double> b = a.xyz;
  // Points 3 to 7 move along z by 15, 20, 25, 30 and 35, so no single rigid motion brings the
  // eight pairs together.
  for (int k = 3; k < 8; ++k) b[3 * k + 2] += 5.0 * k;
  pair_fit fit;
  ASSERT_EQ(fit_pairs(a.xyz.data(), b.data(), nullptr, 8, 5, 0.1, nullptr, &fit), 0);
  // Refusing to go below four pairs is not a failure: the call returns 0 and reports the fit of
  // the eight pairs.
  EXPECT_EQ(fit.nkept, 8);
  EXPECT_EQ(fit.rmsd, fit.rmsd_all);
}

// The ten models of the NMR entry 1d3z, C-alphas of chain A.
std::vector<double> ensemble_1d3z(int& nmodels, int& npoints) {
  std::vector<double> xyz;
  nmodels = 10;
  for (int m = 1; m <= nmodels; ++m) {
    const auto model = calphas("1d3z.pdb", m, 'A');
    // Overwritten by each model, so the caller's indexing holds only if the models have equally
    // many C-alphas. Model m of the file starts at (m - 1) * npoints * 3.
    npoints = int(model.residue.size());
    xyz.insert(xyz.end(), model.xyz.begin(), model.xyz.end());
  }
  return xyz;
}

// The same guard for ensemble fits. It matters inside a loop, where new records are filled on each
// pass.
struct ModelFitRelease {
  model_fit* f;
  ~ModelFitRelease() { free_model_fit(f); }
};

TEST(FitModels, RigidMotionsOfModelsChangeNothing) {
  int nm = 0, np = 0;
  const std::vector<double> xyz = ensemble_1d3z(nm, np);
  ASSERT_EQ(np, 76);
  // The same ensemble with every model but the first turned and shifted.
  std::vector<double> turned = xyz;
  for (int m = 1; m < nm; ++m) {
    const std::vector<double> one(xyz.begin() + m * np * 3, xyz.begin() + (m + 1) * np * 3);
    // Angle and shift depend on m, so the models also move relative to one another and not just as
    // a whole.
    const auto t = moved(one, 0.3 * m, {1.0 * m, -2.0, 3.0});
    std::copy(t.begin(), t.end(), turned.begin() + m * np * 3);
  }
  for (const int to_mean : {0, 1}) {
    SCOPED_TRACE(to_mean ? "onto the mean" : "onto the first model");
    model_fit f, g;
    ModelFitRelease rf{&f}, rg{&g};
    ASSERT_EQ(fit_models(xyz.data(), nm, np, nullptr, to_mean, 1e-4, 100, &f), 0);
    ASSERT_EQ(fit_models(turned.data(), nm, np, nullptr, to_mean, 1e-4, 100, &g), 0);
    EXPECT_EQ(f.converged, 1);
    if (to_mean) {
      EXPECT_GE(f.iterations, 1);
    } else {
      // Fitting onto the first model needs no iteration and still counts as converged; the first
      // model is then compared with itself.
      EXPECT_EQ(f.iterations, 0);
      EXPECT_NEAR(f.rmsd[0], 0.0, 1e-9);
    }
    for (int m = 0; m < nm; ++m) EXPECT_NEAR(f.rmsd[m], g.rmsd[m], 1e-6);
    for (int k = 0; k < np; ++k) {
      EXPECT_NEAR(f.rmsf[k], g.rmsf[k], 1e-6);
      EXPECT_GT(f.rmsf[k], 0.0);
    }
    // Each fit carries its model onto the fitted coordinates.
    std::vector<double> model5(turned.begin() + 5 * np * 3, turned.begin() + 6 * np * 3);
    // The motions in g start from the coordinates passed in, so the model is taken from turned,
    // not from xyz. Index 5 is the sixth model.
    move_points(&g.fits[5], model5.data(), np);
    // ASSERT stops at the first mismatch instead of reporting up to 228 of them.
    for (int i = 0; i < np * 3; ++i) ASSERT_NEAR(model5[i], g.xyz[5 * np * 3 + i], 1e-9);
    // The mean is the mean of the fitted models.
    double sum = 0;
    // Offset 7 is 3 * 2 + 1, the y of the third point.
    for (int m = 0; m < nm; ++m) sum += f.xyz[m * np * 3 + 7];
    EXPECT_NEAR(f.mean[7], sum / nm, 1e-9);
  }
}

TEST(FitModels, CopiesOfOneModelHaveNoSpread) {
  const auto one = calphas("1ubq.pdb", 1, 'A');
  const int np = int(one.residue.size());
  std::vector<double> xyz = one.xyz;
  for (int m = 1; m < 4; ++m) {
    const auto t = moved(one.xyz, 0.7 * m, {10.0, 0, -m * 4.0});
    xyz.insert(xyz.end(), t.begin(), t.end());
  }
  model_fit f;
  ModelFitRelease rf{&f};
  ASSERT_EQ(fit_models(xyz.data(), 4, np, nullptr, 1, 1e-4, 100, &f), 0);
  for (int m = 0; m < 4; ++m) EXPECT_NEAR(f.rmsd[m], 0.0, 1e-9);
  for (int k = 0; k < np; ++k) EXPECT_NEAR(f.rmsf[k], 0.0, 1e-9);
  // Even when fitting onto the mean, the result must stay in the frame of the first model, which
  // is the copy that was not moved.
  EXPECT_NEAR(f.mean[0], one.xyz[0], 1e-9);
}

TEST(FitModels, Failures) {
  const double flat[] = {0, 0, 1, 3.8, 0, 1, 5, 3, 1, 2, 6, 1};
  model_fit f;
  testing::internal::CaptureStderr();
  // Four points with z = 1 lie in a plane. A single model is fitted too, so it meets the rank
  // failure and no argument message.
  EXPECT_EQ(fit_models(flat, 1, 4, nullptr, 0, 1e-4, 10, &f), -1);
  EXPECT_EQ(f.xyz, nullptr);
  EXPECT_EQ(fit_models(flat, 0, 4, nullptr, 0, 1e-4, 10, &f), -1);
  EXPECT_EQ(fit_models(flat, 1, 4, nullptr, 1, 1e-4, 0, &f), -1);
  EXPECT_EQ(fit_models(flat, 1, 4, nullptr, 0, 0.0, 10, &f), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? best_rot(): Rank 2<3\n? fit_models(): Invalid arguments\n? fit_models(): Invalid "
            "arguments\n"
            "? fit_models(): Invalid arguments\n");
  // A record from a failed call can still be handed to the free function, and so can a null
  // pointer.
  free_model_fit(&f);
  free_model_fit(nullptr);
}

}  // namespace
