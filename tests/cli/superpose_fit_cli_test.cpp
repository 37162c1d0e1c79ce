// protkit superpose with the options beyond the default pairing: --align on
// a renumbered, turned copy and on homologues, outlier rejection on a moved
// loop, per-pair CSV and JSON, --models on NMR ensembles (against
// MDAnalysis when it is installed), and the usage errors of the options.
#include <protkit/structfile.h>

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli_test::Invocation;
using cli_test::run_protkit;
using cli_test::scratch_path;
using cli_test::slurp;
using cli_test::value_of;
using cli_test::write_scratch;

// Drives the protkit superpose command through run_protkit and checks its exit status, its two
// output streams and the files it writes. The inputs are files under kData, copies altered through
// the structure library by changed_copy, or short texts from write_scratch. The results come back
// through value_of for labelled numbers, csv_rows for tables and get_pdb for structures. The tests
// hold the command to three statuses: 0 for a fit, 1 for input that cannot be read or fitted, and
// 2 for a wrong use of the options. Checks that need Python are skipped where python_with finds
// none.
const std::string kData = PROTKIT_TEST_DATA;

// A copy of a data file, changed by `change`, in a scratch file.
std::string changed_copy(const std::string& file, const std::function<void(pdb_entry&)>& change) {
  // The entry belongs to this function from here on and is released with free_pdb below. An empty
  // string stands for failure, either to read the data file or to write the copy.
  pdb_entry* e = get_pdb((kData + "/" + file).c_str(), 0, 0);
  if (e == nullptr) return {};
  change(*e);
  // The copy gets a path of its own, so the shared data file is only read.
  const std::string path = scratch_path(file);
  const int written = put_pdb_checked(path.c_str(), e, nullptr, 0);
  free_pdb(e);
  return written == 0 ? path : std::string();
}

// Passes the chain and the atom by reference, so what f changes stays in the entry.
template <typename F>
void for_each_atom(pdb_entry& e, F f) {
  for (int c = 0; c < e.nchains; ++c)
    for (int i = 0; i < e.chains[c].natoms; ++i) f(e.chains[c], e.chains[c].atoms[i]);
}

// Ubiquitin renumbered from 101, as chain Z, turned about z and shifted.
std::string renumbered_turned_1ubq() {
  // A rigid motion combined with new labels: the shape is untouched, so a correct pairing must fit
  // exactly, while neither the chain nor any residue number matches the original.
  return changed_copy("1ubq.pdb", [](pdb_entry& e) {
    for (int c = 0; c < e.nchains; ++c) e.chains[c].chain_id = 'Z';
    // The angle is in radians, about 115 degrees. An atom at (1, 0, 0) goes to (-0.416 + 20, 0.909
    // - 7, 3), that is (19.584, -6.091, 3).
    const double cs = std::cos(2.0), sn = std::sin(2.0);
    for_each_atom(e, [&](pdb_chain&, pdb_atom& a) {
      a.res_num += 100;
      // Both old coordinates are saved first, because the new y still needs the x that the next
      // line overwrites.
      const double x = a.x, y = a.y;
      a.x = static_cast<float>(cs * x - sn * y + 20.0);
      a.y = static_cast<float>(sn * x + cs * y - 7.0);
      a.z = a.z + 3.0f;
    });
  });
}

// The rows of a CSV text, split at commas (the fields here hold none).
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  // A newline at the end of the text adds no row, but a blank line inside it gives a row without
  // fields, so the row counts in the tests notice stray lines.
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) fields.push_back(field);
    // getline reports nothing after a last comma, so the empty last field is added by hand: "a,b,"
    // gives three fields, not two.
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    rows.push_back(fields);
  }
  return rows;
}

TEST(SuperposeFitCli, AlignPairsARenumberedTurnedCopyPerfectly) {
  const std::string copy = renumbered_turned_1ubq(), moved = scratch_path("moved.pdb");
  ASSERT_FALSE(copy.empty());
  // The default pairing finds nothing: the numbers and chains differ.
  EXPECT_EQ(run_protkit("superpose " + copy + " " + kData + "/1ubq.pdb").status, 1);

  // With --align the pairs come from the sequences, which the copy still shares with the original.
  const Invocation r = run_protkit("superpose " + copy + " " + kData +
                                   "/1ubq.pdb --align --show-alignment --out " + moved);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(value_of(r.out, "C-alpha pairs"), 76);
  EXPECT_NE(r.out.find("sequence identity: 100.00% (76 of 76 pairs)\n"), std::string::npos)
      << r.out;
  // With every distance near zero no pair lies beyond the cutoff, so rejection has nothing to do.
  EXPECT_NE(r.out.find("pairs kept: 76 of 76 (0 rejection cycles"), std::string::npos) << r.out;
  // Zero up to the three decimals of the PDB columns.
  EXPECT_LT(value_of(r.out, "RMSD"), 1e-3);
  // The distances enter the score squared: 0.001 A against a scale of about 3.1 A for 76 residues
  // costs only about 1e-7.
  EXPECT_NEAR(value_of(r.out, "TM-score"), 1.0, 1e-6);
  // GDT counts the pairs within fixed cutoffs, the smallest being 0.5 A. All pairs are far inside
  // it, so the fractions are exactly 1 and can be compared without a tolerance.
  EXPECT_EQ(value_of(r.out, "GDT-TS"), 1.0);
  EXPECT_EQ(value_of(r.out, "GDT-HA"), 1.0);
  // Two blocks of three lines: 60 residues, then 16.
  EXPECT_NE(r.out.find("\n\nalignment of A chain 'Z' with B chain 'A' (score 381):\n"
                       "A     1 MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYN 60\n"
                       "        ||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||\n"
                       "B     1 MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYN 60\n"
                       "A    61 IQKESTLHLVLRLRGG 76\n"
                       "        ||||||||||||||||\n"
                       "B    61 IQKESTLHLVLRLRGG 76\n"),
            std::string::npos)
      << r.out;

  // The moved copy lies where ubiquitin is, every atom.
  pdb_entry* back = get_pdb(moved.c_str(), 0, 0);
  pdb_entry* original = get_pdb((kData + "/1ubq.pdb").c_str(), 0, 0);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(original, nullptr);
  // The loop below indexes both atom arrays with one counter, so the counts must agree before it
  // runs.
  ASSERT_EQ(back->chains[0].natoms, original->chains[0].natoms);
  float worst = 0;
  for (int i = 0; i < back->chains[0].natoms; ++i)
    worst = std::max(worst, atom_dist(&back->chains[0].atoms[i], &original->chains[0].atoms[i]));
  // The coordinates were rounded to three decimals twice, in the turned copy and in the output.
  // Each rounding moves an atom by at most 0.0009 A, which leaves room for the small error of the
  // fit itself.
  EXPECT_LT(worst, 3e-3);
  // The output keeps the labels of A: residue 1 became 101 in the copy and is not renumbered to
  // match B.
  EXPECT_EQ(back->chains[0].atoms[0].res_num, 101);
  free_pdb(back);
  free_pdb(original);
}

TEST(SuperposeFitCli, AlignPairsHomologuesAsTheirNumbering) {
  // The light chains of two antibodies (Fab 29G11 and the Fab of 3nig):
  // both entries number them alike, so every pair the alignment makes joins
  // equal numbers.
  const std::string args =
      "superpose " + kData + "/1a0q.pdb " + kData + "/3nig.pdb --chain-a L --chain-b L --align";
  const Invocation text = run_protkit(args);
  ASSERT_EQ(text.status, 0) << text.err;
  // All 211 C-alphas of A find a partner, though B has 214. The identity below follows from it:
  // 172 / 211 = 81.52%.
  EXPECT_EQ(value_of(text.out, "C-alpha pairs"), 211);
  EXPECT_NE(text.out.find("sequence identity: 81.52% (172 of 211 pairs)"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("(normalised by the 214 C-alphas of B)"), std::string::npos);
  const double tm_b = value_of(text.out, "TM-score");
  EXPECT_GT(tm_b, 0.5);

  const Invocation csv = run_protkit(args + " --format csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csv_rows(csv.out);
  // One header row and one row for each of the 211 pairs, rejected pairs included.
  ASSERT_EQ(rows.size(), 212u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"chain_a", "number_a", "insertion_a", "residue_a", "chain_b",
                                      "number_b", "insertion_b", "residue_b", "distance", "kept"}));
  int kept = 0;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 10u);
    // Columns 1 and 5 are number_a and number_b.
    EXPECT_EQ(rows[k][1], rows[k][5]);
    const double d = std::stod(rows[k][8]);
    // No --cutoff is given, so this also pins the default limit of 2 A. Only the kept pairs are
    // checked against it.
    if (rows[k][9] == "1") {
      ++kept;
      EXPECT_LE(d, 2.0);
    }
  }
  // The text report and the table come from two separate runs and must agree on how many pairs
  // survive.
  EXPECT_EQ(kept, value_of(text.out, "pairs kept"));

  const Invocation by_a = run_protkit(args + " --tm-norm a");
  EXPECT_NE(by_a.out.find("(normalised by the 211 C-alphas of A)"), std::string::npos);
  EXPECT_GT(value_of(by_a.out, "TM-score"), tm_b);  // the same sum over fewer residues
}

TEST(SuperposeFitCli, RejectionDropsAMovedLoop) {
  // Ubiquitin with its loop 7-10 (every atom) carried 10 A away.
  const std::string loop = changed_copy("1ubq.pdb", [](pdb_entry& e) {
    for_each_atom(e, [](pdb_chain&, pdb_atom& a) {
      // The shift (6, -8, 0) has length sqrt(36 + 64) = 10. The comma operator puts both changes
      // under the one condition.
      if (a.res_num >= 7 && a.res_num <= 10) a.x += 6.0f, a.y -= 8.0f;
    });
  });
  const std::string args = "superpose " + loop + " " + kData + "/1ubq.pdb";
  const Invocation text = run_protkit(args + " --cycles 5 --cutoff 2");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(value_of(text.out, "C-alpha pairs"), 76);
  // Four pairs of 76 stand 10 A apart. When the other 72 fit exactly, that gives sqrt(4 * 100 /
  // 76), about 2.3 A over all pairs, well above this limit.
  EXPECT_GT(value_of(text.out, "RMSD of all pairs"), 1.0);
  EXPECT_NE(text.out.find("pairs kept: 72 of 76 ("), std::string::npos) << text.out;
  // This figure covers the kept pairs only. It falls to rounding level because the fit is made
  // again without the loop.
  EXPECT_LT(value_of(text.out, "RMSD"), 1e-3);

  // Neither --cycles nor --cutoff is given here, so the default settings must reject the same four
  // residues.
  const Invocation csv = run_protkit(args + " --format csv");
  const auto rows = csv_rows(csv.out);
  ASSERT_EQ(rows.size(), 77u);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const int number = std::stoi(rows[k][1]);
    const bool in_loop = number >= 7 && number <= 10;
    SCOPED_TRACE(number);
    EXPECT_EQ(rows[k][9], in_loop ? "0" : "1");
    // Rejected pairs are still listed, with their distance after the final fit. The loop therefore
    // shows its full 10 A, which it would not do if it still pulled on the fit.
    EXPECT_NEAR(std::stod(rows[k][8]), in_loop ? 10.0 : 0.0, 2e-3);
  }

  // Without cycles the loop stays in the fit.
  const Invocation none = run_protkit(args + " --cycles 0");
  EXPECT_NE(none.out.find("pairs kept: 76 of 76 (0 rejection cycles"), std::string::npos)
      << none.out;
  // With nothing rejected both figures cover the same 76 pairs, so they must print alike and exact
  // equality holds.
  EXPECT_EQ(value_of(none.out, "RMSD"), value_of(none.out, "RMSD of all pairs"));
}

// A Python that can import `module`, or "".
std::string python_with(const std::string& module) {
  // The system interpreter is tried before whatever python3 comes first on the PATH. The name goes
  // into a shell command as it is, so it must be a plain module name.
  for (const std::string python : {"/usr/bin/python3", "python3"})
    if (std::system((python + " -c 'import " + module + "' >/dev/null 2>&1").c_str()) == 0)
      return python;
  return {};
}

TEST(SuperposeFitCli, JsonIsValidAndCarriesThePairs) {
  // json belongs to Python's standard library, so this asks in effect whether there is a python3
  // at all.
  const std::string python = python_with("json");
  const std::string args =
      "superpose " + kData + "/1a0q.pdb " + kData + "/3nig.pdb --chain-a L --chain-b L --align";
  const Invocation r = run_protkit(args + " --format json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"residue_pairs\": ["), std::string::npos);
  EXPECT_NE(
      r.out.find(
          "{\"chain_a\": \"L\", \"number_a\": 2, \"insertion_a\": \"\", \"residue_a\": \"ILE\""),
      std::string::npos);
  // The skip leaves the test at this point. The text checks above come first so that they run
  // without Python too.
  if (python.empty()) GTEST_SKIP() << "no python3 to check the JSON";
  const std::string json = write_scratch("pairs.json", r.out);
  // A failed assert or a parse error makes Python exit with a nonzero status, which std::system
  // hands back. The script stands in single quotes for the shell, so it may use only double quotes
  // inside.
  const std::string check = python +
                            " -c 'import json,sys; d=json.load(open(sys.argv[1])); "
                            "assert len(d[\"residue_pairs\"]) == d[\"pairs\"] == 211; "
                            "assert d[\"identical\"] == 172; assert len(d[\"rotation\"]) == 3' " +
                            json;
  EXPECT_EQ(std::system(check.c_str()), 0);
  const Invocation models =
      run_protkit("superpose " + kData + "/1d3z.pdb --models --to-mean --format json");
  const std::string mjson = write_scratch("models.json", models.out);
  EXPECT_EQ(
      std::system((python +
                   " -c 'import json,sys; d=json.load(open(sys.argv[1])); "
                   "assert d[\"models\"] == 10 and len(d[\"rmsf\"]) == 76 and d[\"converged\"]' " +
                   mjson)
                      .c_str()),
      0);
}

TEST(SuperposeFitCli, ModelsOfNmrEnsembles) {
  // The calphas column counts one model after the chain choice: 2jo4 has four chains of 20, which
  // gives 80, or 20 when --chain-a picks one.
  const struct {
    std::string file, extra;
    int models, calphas;
  } cases[] = {
      {"1d3z.pdb", "", 10, 76},
      {"1d3z.pdb", " --to-mean", 10, 76},
      // The residue 24 of neopetrosiamide is a HETATM record, not read.
      {"WIN_nmr_neopetrosiamide.pdb", "", 24, 27},
      // Four chains in each model.
      {"2jo4.pdb", "", 10, 80},
      {"2jo4.pdb", " --chain-a B", 10, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + c.extra);
    const std::string out = scratch_path("ensemble.pdb"), rmsf = scratch_path("rmsf.csv");
    const Invocation r = run_protkit("superpose " + kData + "/" + c.file + " --models" + c.extra +
                                     " --out " + out + " --rmsf " + rmsf);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value_of(r.out, "models"), c.models);
    EXPECT_EQ(value_of(r.out, "C-alphas per model"), c.calphas);
    // Without --to-mean the reference is model 1 itself, so its own RMSD is exactly zero. Against
    // the mean structure no model is expected to be zero.
    if (c.extra != " --to-mean") {
      EXPECT_NE(r.out.find("reference: model 1\nmodel 1 RMSD: 0.000000\n"), std::string::npos)
          << r.out;
    } else {
      EXPECT_NE(r.out.find("reference: the mean structure (settled after "), std::string::npos)
          << r.out;
    }
    // Starts at 2 because model 1 is the reference in most of the cases.
    for (int m = 2; m <= c.models; ++m)
      EXPECT_GT(value_of(r.out, "model " + std::to_string(m) + " RMSD"), 0.0);
    const auto rows = csv_rows(slurp(rmsf));
    // One row for each C-alpha used in the fit, after the header.
    ASSERT_EQ(rows.size(), std::size_t(c.calphas) + 1);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"chain", "number", "insertion", "residue", "rmsf"}));
    // The superposed ensemble holds every model's chains, all atoms.
    pdb_entry* in = get_pdb((kData + "/" + c.file).c_str(), 0, 0);
    // The chain count must match the input also with --chain-a B: that option narrows the atoms
    // the fit uses, not what is written.
    pdb_entry* back = get_pdb(out.c_str(), 0, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nchains, in->nchains);
    free_pdb(in);
    free_pdb(back);
  }
}

// The RMSF of each C-alpha against MDAnalysis: align.AlignTraj onto the
// first model, then rms.RMSF, on the C-alphas of ATOM records.
TEST(SuperposeFitCli, ModelsRmsfAsMdAnalysisComputesIt) {
  const std::string python = python_with("MDAnalysis");
  if (python.empty()) GTEST_SKIP() << "MDAnalysis not installed (Debian python3-mdanalysis)";
  // The universe is both the mobile and the reference structure. in_memory keeps the aligned
  // coordinates in place, so RMSF then works on the superposed models and not on the file's own.
  // The record_type condition leaves out HETATM residues, as superpose does.
  const std::string script =
      write_scratch("rmsf.py",
                    "import sys, warnings\n"
                    "warnings.filterwarnings('ignore')\n"
                    "import MDAnalysis as mda\n"
                    "from MDAnalysis.analysis import align, rms\n"
                    "u = mda.Universe(sys.argv[1])\n"
                    "sel = 'name CA and record_type ATOM'\n"
                    "align.AlignTraj(u, u, select=sel, in_memory=True).run()\n"
                    "for v in rms.RMSF(u.select_atoms(sel)).run().results.rmsf:\n"
                    "    print('%.6f' % v)\n");
  for (const std::string file : {"1d3z.pdb", "WIN_nmr_neopetrosiamide.pdb"}) {
    SCOPED_TRACE(file);
    const std::string theirs = scratch_path("mda.txt");
    ASSERT_EQ(std::system((python + " " + script + " " + kData + "/" + file + " >" + theirs +
                           " 2>/dev/null")
                              .c_str()),
              0);
    // With --models the csv format prints the RMSF table, whose column 4 is the value compared
    // below.
    const Invocation ours =
        run_protkit("superpose " + kData + "/" + file + " --models --format csv");
    ASSERT_EQ(ours.status, 0) << ours.err;
    const auto rows = csv_rows(ours.out);
    std::istringstream values(slurp(theirs));
    std::vector<double> expected;
    for (double v; values >> v;) expected.push_back(v);
    // The extra row is the header. Checking the sizes first keeps the indexing below in range and
    // shows that both programs chose the same number of atoms.
    ASSERT_EQ(expected.size() + 1, rows.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
      EXPECT_NEAR(std::stod(rows[k + 1][4]), expected[k], 1e-3) << k;
  }
}

TEST(SuperposeFitCli, UsageErrors) {
  const std::string a = kData + "/1ubq.pdb", nmr = kData + "/1d3z.pdb";
  // The weights file really exists, so the refusal below has to come from the combination of
  // options and not from a missing file.
  const std::string weights = write_scratch("w.txt", "1\n");
  const struct {
    std::string args, err_part;
  } cases[] = {
      {"superpose " + a + " " + a + " --show-alignment", "--show-alignment requires --align"},
      {"superpose " + a + " " + a + " --gap-open 5", "--gap-open requires --align"},
      {"superpose " + nmr + " --to-mean", "--to-mean requires --models"},
      {"superpose " + nmr + " --rmsf x.csv", "--rmsf requires --models"},
      {"superpose " + nmr + " " + nmr + " --models", "takes one file"},
      {"superpose " + nmr + " --models --align", "excludes"},
      {"superpose " + nmr + " --models --cycles 2", "excludes"},
      {"superpose " + nmr + " --models --chain-b A", "takes no --chain-b"},
      {"superpose " + a + " " + a + " --align --weights " + weights,
       "only with the default pairing"},
      {"superpose " + a + " " + a + " --format xml", "--format"},
      {"superpose " + a + " " + a + " --tm-norm c", "--tm-norm"},
      {"superpose " + a + " " + a + " --cutoff 0", "--cutoff"},
      {"superpose " + a + " " + a + " --cycles -1", "--cycles"},
      {"superpose " + a + " --align", "B is required"},
      {"superpose " + a, "B is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run_protkit(c.args);
    // Status 2 marks a usage error, apart from the 1 of work that fails. Standard output must stay
    // empty, so nothing is reported before the options are refused.
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(SuperposeFitCli, WorkFailures) {
  const std::string a = kData + "/1ubq.pdb";
  // All four atoms have z = 1, so they span only a plane and the rotation is not determined. Four
  // are needed to make this a special case, since three points always lie in a plane.
  const std::string flat = write_scratch(
      "flat.pdb",
      "ATOM      1  CA  ALA A   1       0.000   0.000   1.000  1.00  0.00           C\n"
      "ATOM      2  CA  GLY A   2       3.800   0.000   1.000  1.00  0.00           C\n"
      "ATOM      3  CA  SER A   3       5.000   3.000   1.000  1.00  0.00           C\n"
      "ATOM      4  CA  LYS A   4       2.000   6.000   1.000  1.00  0.00           C\n"
      "END\n");
  const struct {
    std::string args, err;
  } cases[] = {
      {"superpose " + flat + " " + flat + " --align",
       "? best_rot(): Rank 2<3\nprotkit: error: the 4 C-alpha pairs lie in a plane or on a line: "
       "no rotation is defined\n"},
      {"superpose " + a + " " + a + " --chain-a Q --align",
       "protkit: error: no C-alpha atoms pair up between " + a + " and " + a + "\n"},
      {"superpose " + flat + " --models",
       "? best_rot(): Rank 2<3\nprotkit: error: the 4 C-alphas of each model lie in a plane or on "
       "a line: no rotation "
       "is defined\n"},
      {"superpose " + a + " --models --chain-a Q",
       "protkit: error: the models of " + a + " have no C-alpha atoms in common\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run_protkit(c.args);
    EXPECT_EQ(r.status, 1);
    // The whole text is compared, including the line the library itself prints before the
    // program's own message.
    EXPECT_EQ(r.err, c.err);
  }
  const Invocation missing = run_protkit("superpose " + scratch_path("none.pdb") + " --models");
  // An unreadable file counts as failed work, not as wrong usage, although the path came from the
  // command line.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("protkit: cannot read "), std::string::npos);  // with the reason, as every subcommand says it
}

}  // namespace

namespace {

// Models are the file's MODEL records, also when the chain identifiers come
// back within a model: each model here holds chain A's first 30 residues,
// B's first 30, then the rest of A and the rest of B (A B A B), which read
// by repeating identifiers alone would look like four models.
TEST(SuperposeFitCli, ModelsFollowTheModelRecordsThroughSplitChains) {
  std::string pieces[2][2];  // [chain A, B][residues 1-30, the rest]
  {
    std::istringstream in(cli_test::slurp(kData + "/ter_split.pdb"));
    for (std::string line; std::getline(in, line);) {
      // Searching backwards from position 0 is a test for a prefix. It drops the TER and other
      // records, and new TER lines are put between the pieces below.
      if (line.rfind("ATOM", 0) != 0) continue;
      // Index 21 is column 22 of the record, the chain identifier, and the four characters from
      // index 22 are the residue number. Residue 30 still goes to the first piece and 31 to the
      // second.
      const int chain = line[21] == 'B' ? 1 : 0;
      const int part = std::stoi(line.substr(22, 4)) <= 30 ? 0 : 1;
      pieces[chain][part] += line + "\n";
    }
  }
  const std::string model = pieces[0][0] + "TER\n" + pieces[1][0] + "TER\n" + pieces[0][1] +
                            "TER\n" + pieces[1][1] + "TER\n";
  // Both models hold the same text, so the second must fit the first with an RMSD of exactly zero.
  const std::string two =
      write_scratch("returning_ids_models.pdb", "MODEL        1\n" + model + "ENDMDL\n" +
                                                    "MODEL        2\n" + model + "ENDMDL\nEND\n");
  const Invocation r = run_protkit("superpose " + two + " --models");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("models: 2\n"), std::string::npos) << r.out;
  // The 152 C-alphas are those of both chains with both of their pieces. Models split at a
  // returning identifier would hold fewer.
  EXPECT_NE(r.out.find("C-alphas per model: 152\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("model 2 RMSD: 0.000000\n"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The fit options refuse a C-alpha whose coordinates could not be read, as
// the default pairing does, rather than fit it at 0.
TEST(SuperposeFitCli, UnreadableCalphasAreRefused) {
  std::string text = cli_test::slurp(kData + "/1ubq.pdb");
  const std::size_t ca = text.find("  CA  GLN A   2");
  ASSERT_NE(ca, std::string::npos);
  // Steps back to the start of the record that holds the match, so that the offsets below count
  // from its first column.
  const std::size_t line = text.rfind('\n', ca) + 1;
  // Index 30 with width 8 is the x field. The replacement is also eight characters long, so the y
  // and z fields keep their columns and only this one value is spoilt.
  text.replace(line + 30, 8, "     nan");
  const std::string bad = write_scratch("nan_ca.pdb", text);
  for (const std::string& args : {"superpose " + bad + " " + kData + "/1ubq.pdb --align",
                                  "superpose " + bad + " --models"}) {
    SCOPED_TRACE(args);
    const Invocation r = run_protkit(args);
    EXPECT_EQ(r.status, 1);
    // The message gives the count and the file, so one bad atom is enough to refuse the whole fit.
    EXPECT_NE(r.err.find("1 C-alpha atom of " + bad + " has unreadable coordinates"), std::string::npos)
        << r.err;
  }
}

}  // namespace
