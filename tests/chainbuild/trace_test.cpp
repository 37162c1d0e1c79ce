// atomg and its variants: trace lines, number fields, the wiring of the
// placement routines, chain ends, chain changes and the store limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rebuild_accuracy.h"
#include "trace_text.h"

namespace {

using namespace chainbuild_test;

// The stores are global and outlive a test, so each test starts from cleared ones. A test that
// builds more than once decides for itself whether to clear them in between.
class Atomg : public ::testing::Test {
 protected:
  void SetUp() override { clear_stores(); }
};

// The five atom slots of residue r are the same in both stores.
bool same_residue(const atomstore& a, const atomstore& b, int r) {
  // Both lists must name the slots in the same order. The comparison is by bytes, so even a
  // difference in the last bit of a coordinate counts as a change.
  const float(*slots_a[])[3] = {a.xn, a.xc, a.xo, a.xh, a.xcb};
  const float(*slots_b[])[3] = {b.xn, b.xc, b.xo, b.xh, b.xcb};
  for (int s = 0; s < 5; ++s)
    if (std::memcmp(slots_a[s][r], slots_b[s][r], sizeof(float[3])) != 0) return false;
  return true;
}

// Residue names play no part in the building but for the proline rule,
// which takes effect where addmain places a proline's N and H (its CD): a
// proline inside the chain moves the peptide in front of it, so the residue
// before it and itself change, and nothing else does. The N and H of the
// first residue come from the rule toward the origin and those of the last
// from addmaic, so prolines there change nothing; nor does any other name.
TEST_F(Atomg, OnlyAProlineInsideTheChainChangesTheAtoms) {
  const auto ca = helix(6);
  using Names = std::array<const char*, 6>;
  // Builds the same C-alphas under other names and returns a heap copy of the atoms, because the
  // next call overwrites the global store. The checks inside are EXPECT ones, since ASSERT can
  // only be used in a function that returns void.
  auto built = [&ca](const Names& names) {
    clear_stores();
    std::string text;
    for (int r = 0; r < 6; ++r) text += ca_line(names[r], r + 1, ca[r]);
    EXPECT_EQ(build(text), CHAINBUILD_OK);
    EXPECT_EQ(cas.nres, 6);
    return std::make_unique<atomstore>(atoms);
  };
  const auto plain = built({"ALA", "ALA", "ALA", "ALA", "ALA", "ALA"});
  const struct {
    const char* what;
    Names names;
    // A proline at index p inside the chain lists p - 1 and p. In the first case "pro" stands at
    // index 4, where the exact name would have changed residues 3 and 4.
    std::vector<int> changed;  // residues counted from 0
  } cases[] = {
      {"other names", {"GLY", "xYz", "GLY", "UNK", "pro", "PRX"}, {}},
      {"prolines first and last", {"PRO", "ALA", "ALA", "ALA", "ALA", "PRO"}, {}},
      {"a proline second", {"ALA", "PRO", "ALA", "ALA", "ALA", "ALA"}, {0, 1}},
      {"a proline third", {"ALA", "ALA", "PRO", "ALA", "ALA", "ALA"}, {1, 2}},
      {"a proline before the last", {"ALA", "ALA", "ALA", "ALA", "PRO", "ALA"}, {3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = built(c.names);
    for (int r = 0; r < 6; ++r) {
      const bool changed = std::find(c.changed.begin(), c.changed.end(), r) != c.changed.end();
      // Checks both directions: a listed residue must differ from the plain build and an unlisted
      // one must match it bit for bit.
      EXPECT_EQ(!same_residue(*got, *plain, r), changed) << "residue " << r;
    }
  }
}

// A residue is complete two residues later: building only the first k
// residues of a real trace gives residues 1 to k - 2 exactly the atoms that
// the whole chain gives them, and residue k - 1 its N and H.
TEST_F(Atomg, AResidueIsCompleteTwoResiduesLater) {
  std::vector<RealResidue> real;
  ASSERT_TRUE(read_real_chain(std::string(PROTKIT_TEST_DATA) + "/1ubq.pdb", real));
  std::string trace;
  for (const RealResidue& r : real) trace += r.ca_line + "\n";
  ASSERT_EQ(build(trace), CHAINBUILD_OK);
  ASSERT_EQ(cas.nres, 76);
  // Kept apart from the global store, which the shorter builds below refill.
  const auto whole = std::make_unique<atomstore>(atoms);
  // From the shortest chain that builds at all up to one residue short of the whole.
  for (const int k : {3, 4, 5, 18, 75}) {
    SCOPED_TRACE(k);
    clear_stores();
    std::string prefix;
    for (int r = 0; r < k; ++r) prefix += real[r].ca_line + "\n";
    ASSERT_EQ(build(prefix), CHAINBUILD_OK);
    // For k = 5, indices 0 to 2 must match in full and index 3 in N and H only. Its C and O belong
    // to the peptide that addmaic places at the end of the prefix, where the whole chain uses
    // addmain. Index 4 is an end in the prefix alone, so it is not compared.
    for (int r = 0; r < k - 2; ++r) EXPECT_TRUE(same_residue(atoms, *whole, r)) << "residue " << r;
    EXPECT_EQ(std::memcmp(atoms.xn[k - 2], whole->xn[k - 2], sizeof(float[3])), 0);
    EXPECT_EQ(std::memcmp(atoms.xh[k - 2], whole->xh[k - 2], sizeof(float[3])), 0);
  }
}

TEST_F(Atomg, ChainEndsLieOnTheLinesTowardTheOrigin) {
  ASSERT_EQ(build(trace_of(helix(8))), CHAINBUILD_OK);
  const float origin[3] = {0, 0, 0};
  const int last = cas.nres - 1;
  // One end of the chain: near is the atom bonded to the C-alpha and far the one beyond it, each
  // with the length of the step that leads to it.
  struct End {
    const char* what;
    const float *ca, *near, *far;
    double near_len, far_len;
  } ends[] = {{"first N, H", cas.xca[0], atoms.xn[0], atoms.xh[0], 1.5, 1.0},
              {"last C, O", cas.xca[last], atoms.xc[last], atoms.xo[last], 1.5, 0.5}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.what);
    EXPECT_NEAR(distance(e.near, e.ca), e.near_len, 1e-4);
    EXPECT_NEAR(distance(e.far, e.near), e.far_len, 1e-4);
    // The distance to the origin shrinks by the full step length only if the atom lies on the
    // straight line toward the origin. A C-alpha 10 away would have its N at 8.5 and its H at 7.5;
    // any sideways shift would make the drop smaller than the step.
    EXPECT_NEAR(distance(e.ca, origin) - distance(e.near, origin), e.near_len, 1e-4);
    EXPECT_NEAR(distance(e.near, origin) - distance(e.far, origin), e.far_len, 1e-4);
  }
  // The stored C-beta lies at 1.538, not at the 1.5 of the provisional one that addmain and
  // addmaic return. This holds for the two end residues as well.
  for (int r = 0; r < cas.nres; ++r) EXPECT_NEAR(distance(atoms.xcb[r], cas.xca[r]), 1.538, 1e-4);
}

TEST_F(Atomg, FieldsAreStoredAsReadAndTheMatrixDiagonalIsSet) {
  // Fills the matrices with a value that the build does not write, so that untouched entries can
  // be told from written ones.
  for (auto& m : cas.rmat)
    for (float& v : m) v = 7.0f;
  const auto ca = helix(3);
  const std::string text = ca_line("GLY", -12, ca[0], 'Q', ' ', 'A') +
                           ca_line("xYz", 7, ca[1], 'Q') +
                           ca_line("TRP", 9999, ca[2], 'Q', ' ', 'Z');
  ASSERT_EQ(build(text), CHAINBUILD_OK);
  // The length is given explicitly, so the comparison does not rely on a terminating NUL after the
  // three letters.
  EXPECT_EQ(std::string(cas.resnam[0], 3), "GLY");
  EXPECT_EQ(std::string(cas.resnam[1], 3), "xYz");
  EXPECT_EQ(cas.resnum[0], -12);
  EXPECT_EQ(cas.resnum[2], 9999);
  EXPECT_EQ(cas.inscod[0], 'A');
  EXPECT_EQ(cas.inscod[1], ' ');
  EXPECT_EQ(cas.inscod[2], 'Z');
  for (int r = 0; r < 3; ++r) {
    // Indices 0, 4 and 8 are the diagonal of a 3 by 3 matrix stored as nine floats; the other six
    // must keep their 7.
    for (int e = 0; e < 9; ++e) EXPECT_EQ(cas.rmat[r][e], e % 4 == 0 ? 1.0f : 7.0f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(cas.xca[r][k], ca[r][k]);
  }
  EXPECT_EQ(cas.rmat[3][0], 7.0f);  // residues not read keep theirs
}

TEST_F(Atomg, OnlyAtomRecordsOfCAlphasAreTraceLines) {
  const auto ca = helix(4);
  std::string other = ca_line("ALA", 50, {1, 2, 3});
  std::string text = "HEADER    TEST\nREMARK   1 CA ATOM\n";
  text += ca_line("ALA", 1, ca[0]);
  // Only the record name is exchanged; the atom name columns still read like a C-alpha, so the
  // line has to be refused for its HETATM.
  text += "HETATM" + ca_line("CA", 2, {9, 9, 9}).substr(6);  // calcium ion
  text += other.replace(12, 4, " N  ");                      // not a C-alpha
  text += ca_line("ALA", 2, ca[1]).replace(12, 1, "X");      // column 13 is not looked at
  // Moved one column to the left, the name leaves "A" in column 14, where the C of a C-alpha is
  // expected.
  text += ca_line("ALA", 3, ca[2]).replace(12, 4, "CA  ");   // misaligned name
  text += ca_line("ALA", 3, ca[2]).replace(0, 4, "atom");
  // TER and END do not stop the reading, so residue 4 behind them still joins the trace. Had one
  // of the refused lines above been taken, the count would exceed 4.
  text += ca_line("ALA", 3, ca[2]) + "TER\nEND\n" + ca_line("ALA", 4, ca[3]);
  ASSERT_EQ(build(text), CHAINBUILD_OK);
  ASSERT_EQ(cas.nres, 4);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(cas.resnum[r], r + 1);
}

TEST_F(Atomg, EveryTraceLineIsItsOwnResidue) {
  const auto ca = helix(4);
  // Number 2 comes three times, told apart by alternate location or insertion code. Neither is
  // used to merge or skip lines, so four lines give four residues.
  const std::string text = ca_line("SER", 1, ca[0]) + ca_line("SER", 2, ca[1], 'A', 'A') +
                           ca_line("SER", 2, ca[2], 'A', 'B') +
                           ca_line("SER", 2, ca[3], 'A', ' ', 'A');
  ASSERT_EQ(build(text), CHAINBUILD_OK);
  EXPECT_EQ(cas.nres, 4);
}

TEST_F(Atomg, ModelsOfOneChainMakeOneTrace) {
  const auto ca = helix(6);
  // The MODEL and ENDMDL lines are passed over and the chain identifier stays the same, so the
  // second model simply continues the trace of the first.
  const std::string text = "MODEL        1\n" + trace_of({ca[0], ca[1], ca[2]}) +
                           "ENDMDL\nMODEL        2\n" + trace_of({ca[3], ca[4], ca[5]}) +
                           "ENDMDL\nEND\n";
  std::string report;
  ASSERT_EQ(build(text, &report), CHAINBUILD_OK) << report;
  EXPECT_EQ(cas.nres, 6);
  EXPECT_EQ(cas.xca[5][2], ca[5][2]);
}

TEST_F(Atomg, AChainChangeEndsTheTraceAndCompletesTheFirstChain) {
  const auto ca = helix(7);
  const std::string text = trace_of({ca[0], ca[1], ca[2], ca[3]}, "ALA", 'A') + "TER\n" +
                           trace_of({ca[4], ca[5], ca[6]}, "ALA", 'B');
  std::string report;
  ASSERT_EQ(build(text, &report), CHAINBUILD_NEXTCHAIN);
  EXPECT_NE(report.find("trace line 6"), std::string::npos) << report;
  ASSERT_EQ(cas.nres, 4);
  EXPECT_NEAR(distance(atoms.xc[3], cas.xca[3]), 1.5, 1e-4);  // step 8 ran on residue 4
  // Three eighths of the last C-alpha step with no sideways part is the N that addmaic places,
  // which shows that the last peptide was built before the return.
  EXPECT_NEAR(distance(atoms.xn[3], cas.xca[3]), 3.0 / 8.0 * distance(cas.xca[2], cas.xca[3]),
              1e-4);

  // atomg itself says so on standard output, in one line.
  const std::string path = write_temp(text, "two_chains.pdb");
  // Cleared so that the 4 residues counted below come from this call and not from the build above.
  clear_stores();
  testing::internal::CaptureStdout();
  atomg(padded(path).data());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " *NB* next chain\n");
  EXPECT_EQ(cas.nres, 4);
}

TEST_F(Atomg, ABlankChainIdentifierIsAChainLikeAnyOther) {
  const auto ca = helix(5);
  // The change from blank to A must end the trace at 3 residues. If a blank stood for "no chain
  // yet", all 5 would be read as one chain.
  const std::string text =
      trace_of({ca[0], ca[1], ca[2]}, "ALA", ' ') + trace_of({ca[3], ca[4]}, "ALA", 'A');
  EXPECT_EQ(build(text), CHAINBUILD_NEXTCHAIN);
  EXPECT_EQ(cas.nres, 3);
}

TEST_F(Atomg, CoordinateFields) {
  // A field without a decimal point counts in thousandths, so 125 gives 0.125 and 99999999 gives
  // 99999.999; a written point overrides that. Blanks are skipped even between digits or after the
  // sign, so "1 2.5" gives 12.5. A blank field is zero.
  struct Case {
    const char* field;
    float want;
  } cases[] = {
      {"   1.500", 1.5f},  {"     125", 0.125f},    {"  -12345", -12.345f},   {"       7", 0.007f},
      {"        ", 0.0f},  {"  1 2.5 ", 12.5f},     {"      5.", 5.0f},       {"     -.5", -0.5f},
      {"+  3.250", 3.25f}, {"-1234.56", -1234.56f}, {"99999999", 99999.999f}, {"-0000001", -0.001f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    clear_stores();
    const std::string text = ca_line_raw("ALA", "   1", "   1.000", "   2.000", "   3.000") +
                             ca_line_raw("ALA", "   2", c.field, c.field, c.field) +
                             ca_line_raw("ALA", "   3", "   4.000", "   2.000", "   3.000");
    std::string report;
    ASSERT_GE(build(text, &report), 0) << report;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(cas.xca[1][k], c.want);
  }
}

TEST_F(Atomg, ResidueNumberFields) {
  // As with coordinates, blanks inside the field are skipped and a blank field gives 0, but here
  // the digits are whole numbers: " 1 2" is 12.
  struct Case {
    const char* field;
    int want;
  } cases[] = {{"   1", 1},  {"    ", 0},  {"-999", -999},
               {" 1 2", 12}, {"+ 42", 42}, {"9999", 9999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const auto ca = helix(3);
    std::string text = trace_of(ca);
    // Each record takes 81 characters with its newline, and columns 23-26 start at offset 22. The
    // second residue's number therefore begins at 103.
    text.replace(81 + 22, 4, c.field);
    ASSERT_EQ(build(text), CHAINBUILD_OK);
    EXPECT_EQ(cas.resnum[1], c.want);
  }
}

// Short lines count as padded with blanks; long ones are cut at column 132;
// CRLF line ends read like LF ones.
TEST_F(Atomg, LineLengthsAndLineEnds) {
  const auto ca = helix(3);
  const std::string full = trace_of(ca);
  std::string crlf, long_lines, short_lines;
  for (int r = 0; r < 3; ++r) {
    const std::string line = full.substr(81 * r, 80);
    crlf += line + "\r\n";
    long_lines += line + std::string(150, 'x') + "\n";
    // Cutting at 54 keeps all three coordinates, while cutting the middle line at 46 drops z,
    // which fills columns 47-54.
    short_lines += line.substr(0, r == 1 ? 46 : 54) + "\n";
  }
  ASSERT_EQ(build(full), CHAINBUILD_OK);
  const atomstore want = atoms;
  for (const std::string* text : {&crlf, &long_lines}) {
    clear_stores();
    ASSERT_EQ(build(*text), CHAINBUILD_OK);
    // Compares the whole store and not just three residues, so the line format must not affect
    // anything the build writes.
    EXPECT_EQ(std::memcmp(&want, &atoms, sizeof want), 0);
  }
  clear_stores();
  ASSERT_EQ(build(short_lines), CHAINBUILD_OK);
  EXPECT_EQ(cas.xca[1][1], ca[1][1]);
  EXPECT_EQ(cas.xca[1][2], 0.0f);  // z was beyond the end of the line

  clear_stores();
  // Each line ends right after "CA", so the blank expected in column 16 comes from the padding,
  // and the last line has no newline either. All coordinates read as zero, which puts the three
  // C-alphas on one point at the origin.
  ASSERT_EQ(build("ATOM      1  CA\nATOM      2  CA\nATOM      3  CA"), CHAINBUILD_OK);
  EXPECT_EQ(cas.nres, 3);
  EXPECT_EQ(std::string(cas.resnam[2], 3), "   ");
  EXPECT_EQ(cas.resnum[2], 0);
  EXPECT_TRUE(all_finite(atoms.xn, 3) && all_finite(atoms.xc, 3) && all_finite(atoms.xcb, 3));
}

TEST_F(Atomg, AFieldThatHoldsNoNumberIsReportedWithItsLine) {
  // In turn: a letter among the digits, two points, a sign alone, a point alone, two signs, and a
  // tab, which does not count as a blank.
  const char* bad[] = {"  12.3x5", "   1.2.3", "       -", "       .", "  +-1.00", "\t  1.000"};
  for (const char* field : bad) {
    SCOPED_TRACE(field);
    clear_stores();
    const std::string text = "REMARK\n" +
                             ca_line_raw("ALA", "   1", "   1.000", "   2.000", "   3.000") +
                             ca_line_raw("ALA", "   2", "   1.000", field, "   3.000") +
                             ca_line_raw("ALA", "   3", "   4.000", "   2.000", "   3.000");
    std::string report;
    EXPECT_EQ(build(text, &report), CHAINBUILD_ENUMBER);
    EXPECT_NE(report.find("trace line 3: columns 39-46 (y)"), std::string::npos) << report;
    // The good line before the bad one leaves no trace in the count.
    EXPECT_EQ(cas.nres, 0);
  }
  std::string text = trace_of(helix(3));
  // The offset is two whole records of 81 characters plus 22, the residue number of the third
  // line. No REMARK comes first here, so residue and line number agree.
  text.replace(2 * 81 + 22, 4, "12A ");
  std::string report;
  EXPECT_EQ(build(text, &report), CHAINBUILD_ENUMBER);
  EXPECT_NE(report.find("line 3: columns 23-26 (residue number)"), std::string::npos) << report;
}

TEST_F(Atomg, FewerThanThreeCAlphasBuildNothing) {
  for (int n = 0; n <= 2; ++n) {
    SCOPED_TRACE(n);
    clear_stores();
    // A byte pattern the build would not leave behind, so that a write to any atom slot shows up
    // in the comparison below.
    std::memset(&atoms, 0x5a, sizeof atoms);
    const atomstore before = atoms;
    std::string report;
    EXPECT_EQ(build("HEADER\n" + trace_of(std::vector<Vec>(helix(n))), &report),
              CHAINBUILD_TOOSHORT);
    // The residues read are still counted, although no atoms are built from them. A caller must
    // therefore look at the status and not take a nonzero count as a sign that atoms exist.
    EXPECT_EQ(cas.nres, n);
    EXPECT_NE(report.find("at least 3"), std::string::npos) << report;
    EXPECT_EQ(std::memcmp(&before, &atoms, sizeof before), 0);
  }
  // atomg reports it and returns to its caller.
  const std::string path = write_temp(trace_of(helix(2)), "two.pdb");
  testing::internal::CaptureStderr();
  atomg(padded(path).data());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("? atomg(): "), std::string::npos);
  EXPECT_EQ(cas.nres, 2);
}

TEST_F(Atomg, MoreThanTheStoresHoldIsCutAtTheLimit) {
  // Five residues more than fit. x grows by 1.9 per residue while y and z swing around 20 and -30,
  // so the C-alphas keep off the origin and off a straight line.
  std::vector<Vec> ca;
  for (int i = 0; i < CHAINBUILD_MAXRES + 5; ++i) {
    ca.push_back({float(3.8 * i * 0.5), float(20 + 2 * std::sin(i)), float(-30 + 2 * std::cos(i))});
  }
  std::string text;
  // The remainder keeps the number within the four columns of its field.
  for (int i = 0; i < int(ca.size()); ++i) text += ca_line("ALA", i % 10000, ca[i]);
  std::string report;
  ASSERT_EQ(build(text, &report), CHAINBUILD_TRUNCATED);
  // The report names the first C-alpha line that no longer fits, the one after the 1000 that do.
  EXPECT_NE(report.find("line 1001"), std::string::npos) << report;
  ASSERT_EQ(cas.nres, CHAINBUILD_MAXRES);
  // Nothing spilled into the neighbouring fields of the store.
  EXPECT_EQ(cas.resnum[0], 0);
  EXPECT_EQ(cas.resnum[1], 1);
  EXPECT_EQ(cas.rmat[0][1], 0.0f);
  EXPECT_EQ(cas.rmat[0][2], 0.0f);
  EXPECT_EQ(cas.xca[CHAINBUILD_MAXRES - 1][0], ca[CHAINBUILD_MAXRES - 1][0]);
  EXPECT_NEAR(distance(atoms.xc[999], cas.xca[999]), 1.5, 1e-3);  // the end was completed
}

// The stores are deliberately not cleared between the two builds. After the second one, entries
// from cas.nres onward are leftovers of the first chain, so readers must stop at cas.nres.
TEST_F(Atomg, ASecondShorterCallLeavesTheLaterEntriesAlone) {
  ASSERT_EQ(build(trace_of(helix(7), "LEU")), CHAINBUILD_OK);
  const castore cas_before = cas;
  const atomstore atoms_before = atoms;
  auto other = helix(4);
  // Moves the new chain away from the old one, so that the two builds differ in their coordinates
  // and not just in their names.
  for (auto& v : other) v[0] += 5.0f;
  ASSERT_EQ(build(trace_of(other, "VAL")), CHAINBUILD_OK);
  EXPECT_EQ(cas.nres, 4);
  EXPECT_EQ(std::string(cas.resnam[3], 3), "VAL");
  for (int r = 4; r < 7; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(std::memcmp(cas.resnam[r], cas_before.resnam[r], 3), 0);
    EXPECT_EQ(std::memcmp(cas.xca[r], cas_before.xca[r], sizeof cas.xca[r]), 0);
    // Pointers to members let one loop run over the five atom slots; 12 is the size of three
    // floats.
    for (auto field :
         {&atomstore::xcb, &atomstore::xn, &atomstore::xc, &atomstore::xo, &atomstore::xh}) {
      EXPECT_EQ(std::memcmp((atoms.*field)[r], (atoms_before.*field)[r], 12), 0);
    }
  }
}

// These traces lead to zero-length steps, a zero cross product or an end at the origin, where
// dividing by a length would give NaN.
TEST_F(Atomg, DegenerateTracesPutNoNaNIntoTheStores) {
  struct Case {
    const char* what;
    std::vector<Vec> ca;
  } cases[] = {
      {"straight line", {{0, 0, 10}, {0, 0, 13.8f}, {0, 0, 17.6f}, {0, 0, 21.4f}, {0, 0, 25.2f}}},
      {"straight through the origin", {{-7.6f, 0, 0}, {-3.8f, 0, 0}, {0, 0, 0}, {3.8f, 0, 0}}},
      {"first at the origin", {{0, 0, 0}, {3.8f, 0, 0}, {5, 3.5f, 0}, {8, 4, 2}}},
      {"last at the origin", {{8, 4, 2}, {5, 3.5f, 0}, {3.8f, 0, 0}, {0, 0, 0}}},
      {"all on one point", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"folded back", {{1, 2, 3}, {4.8f, 2, 3}, {1, 2, 3}, {4.8f, 2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_stores();
    // With PRO as the name of each residue, the proline rule in addmain has to cope with the same
    // geometry.
    ASSERT_EQ(build(trace_of(c.ca, "PRO")), CHAINBUILD_OK);
    const int n = cas.nres;
    for (auto field :
         {&atomstore::xcb, &atomstore::xn, &atomstore::xc, &atomstore::xo, &atomstore::xh}) {
      EXPECT_TRUE(all_finite(atoms.*field, n));
    }
    // The end atoms keep their distance of 1.5 even where the end C-alpha is at the origin and has
    // no direction toward it.
    EXPECT_NEAR(distance(atoms.xn[0], cas.xca[0]), 1.5, 1e-4);
    EXPECT_NEAR(distance(atoms.xc[n - 1], cas.xca[n - 1]), 1.5, 1e-4);
    for (int r = 0; r < n; ++r) EXPECT_NEAR(distance(atoms.xcb[r], cas.xca[r]), 1.538, 1e-4);
  }
}

// A C-alpha at the origin has no line toward it: the end atoms then point
// away from its neighbour.
TEST_F(Atomg, AnEndAtTheOriginPointsAwayFromItsNeighbour) {
  ASSERT_EQ(build(trace_of({{0, 0, 0}, {3.8f, 0, 0}, {5, 3.5f, 0}, {5, 3.5f, 3.8f}})),
            CHAINBUILD_OK);
  // The neighbour lies at +3.8 on x, so N goes to -1.5, and H a further 1.0 out to -2.5.
  EXPECT_FLOAT_EQ(atoms.xn[0][0], -1.5f);
  EXPECT_FLOAT_EQ(atoms.xh[0][0], -2.5f);
  clear_stores();
  // The mirrored case at the other end: the neighbour lies at +3.8 on y, so C goes to -1.5 and O a
  // further 0.5 out to -2.0.
  ASSERT_EQ(build(trace_of({{5, 3.5f, 3.8f}, {5, 3.5f, 0}, {0, 3.8f, 0}, {0, 0, 0}})),
            CHAINBUILD_OK);
  EXPECT_FLOAT_EQ(atoms.xc[3][1], -1.5f);
  EXPECT_FLOAT_EQ(atoms.xo[3][1], -2.0f);
}

TEST_F(Atomg, RealCAlphaTraces) {
  struct Case {
    const char* file;
    int nres;
    // NEXTCHAIN still means a finished first chain, so the same checks on the atoms apply to both
    // files.
    int status;
  } cases[] = {{"1lzh.pdb", 129, CHAINBUILD_NEXTCHAIN}, {"pdb1gdr.ent", 105, CHAINBUILD_OK}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    clear_stores();
    const std::string path = std::string(PROTKIT_TEST_DATA) + "/" + c.file;
    char report[256];
    EXPECT_EQ(tryatomg(padded(path).data(), report, sizeof report), c.status) << report;
    ASSERT_EQ(cas.nres, c.nres);
    for (int r = 0; r < c.nres; ++r) EXPECT_NEAR(distance(atoms.xcb[r], cas.xca[r]), 1.538, 1e-3);
    for (auto field : {&atomstore::xn, &atomstore::xc, &atomstore::xo, &atomstore::xh}) {
      EXPECT_TRUE(all_finite(atoms.*field, c.nres));
    }
  }
}

TEST_F(Atomg, NamesArePaddedAndABlankNameMeansStandardInput) {
  // The blank inside the name must survive, so only the padding at the end may be cut off.
  const std::string path = write_temp(trace_of(helix(3)), "padded name.pdb");  // inner blank kept
  EXPECT_EQ(tryatomg(padded(path).data(), nullptr, 0), CHAINBUILD_OK);
  EXPECT_EQ(cas.nres, 3);
  clear_stores();
  EXPECT_EQ(tryatomg(path.c_str(), nullptr, 0), CHAINBUILD_OK);  // a NUL ends the name too
  EXPECT_EQ(cas.nres, 3);

  const std::string four = write_temp(trace_of(helix(4)), "stdin.pdb");
  // EXPECT_EXIT runs the statement in a child process, so redirecting standard input does not
  // reach the other tests. A leading blank makes the name count as blank, whatever follows it. The
  // exit codes tell the failures apart: 3 if the file could not be opened, 4 if the residue count
  // was wrong.
  EXPECT_EXIT(
      {
        if (!std::freopen(four.c_str(), "r", stdin)) std::_Exit(3);
        atomg(padded(" ignored").data());
        std::_Exit(cas.nres == 4 ? 0 : 4);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Atomg, UnreadableInputIsFatalForAtomgAndAStatusForTryatomg) {
  const std::string missing = testing::TempDir() + "chainbuild-no-such-trace.pdb";
  // A marker value: if it is still there afterwards, the failed open left the count alone.
  cas.nres = 17;
  char report[256];
  EXPECT_EQ(tryatomg(padded(missing).data(), report, sizeof report), CHAINBUILD_EOPEN);
  EXPECT_NE(std::string(report).find("no-such-trace.pdb"), std::string::npos);
  EXPECT_EQ(cas.nres, 17);  // the stores were not touched
  // atomg ends the process here, so it has to run in a child. The expected text is a regular
  // expression matched against standard error, which is why the question mark and the parentheses
  // are escaped.
  EXPECT_EXIT(atomg(padded(missing).data()), testing::ExitedWithCode(1),
              "\\? atomg\\(\\): cannot open trace file .*chainbuild-no-such-trace\\.pdb");

  std::string text = trace_of(helix(4));
  text.replace(3 * 81 + 32, 1, "#");
  const std::string bad = write_temp(text, "bad.pdb");
  EXPECT_EXIT(atomg(padded(bad).data()), testing::ExitedWithCode(1),
              "\\? atomg\\(\\): .*bad\\.pdb line 4: columns 31-38 \\(x\\)");
  EXPECT_EXIT(atomg(padded(testing::TempDir()).data()), testing::ExitedWithCode(1),
              "\\? atomg\\(\\): .*read error");  // a folder opens but does not read
}

}  // namespace
