// protkit sasa as a user runs it: a table of invocations with the exit
// status and the output expected.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using cli_test::contains;
using cli_test::Invocation;

// Runs "protkit sasa ARGS" in the test data folder, so files are named as a
// user in that folder names them.
Invocation run(const std::string& args) {
  return cli_test::run_protkit("sasa " + args, PROTKIT_TEST_DATA);
}

TEST(SasaCli, InvocationsAndTheirOutput) {
  const struct {
    const char* args;
    int status;
    const char* out_part;  // must occur in stdout (parts separated by '|')
    const char* err_part;  // must occur in stderr
  } cases[] = {
      {"1ubq.pdb --format csv", 0, "chain,resnum,icode,resname,area\nA,1,,MET,56.85\nA,2,,GLN,",
       ""},
      {"1ubq.pdb --format csv --relative", 0,
       "chain,resnum,icode,resname,area,relative\nA,1,,MET,56.85,0.254\n", ""},
      {"1ubq.pdb --format csv --relative=Ahmad", 0, "A,1,,MET,56.85,0.284\n", ""},
      {"1ubq.pdb --format csv --per-atom", 0,
       "chain,resnum,icode,resname,atom,serial,area\nA,1,,MET,N,1,", ""},
      {"1ubq.pdb", 0, "chain A total 4872.35\ntotal 4872.35\n", ""},
      {"1ubq.pdb --depth 2 --radii protor", 0, "\ntotal 4813.3", ""},
      // The same set as a file of one's own gives the same areas.
      {"1ubq.pdb --depth 2 --radii-file protor.config", 0, "\ntotal 4813.3", ""},
      {"1ubq.pdb --radii-file protor.config --format json", 0, "\"radii\": \"protor.config\"", ""},
      {"1ubq.pdb --radii-file no_such.config", 2, "",
       "--radii-file: cannot read no_such.config: No such file or directory\n"},
      {"1ubq.pdb --radii-file 1ubq.pdb", 2, "",
       "--radii-file: 1ubq.pdb: line 1: a line outside the sections name:, types: and atoms:\n"},
      {"1ubq.pdb --radii-file protor.config --radii oons", 2, "", "excludes"},
      // Lee-Richards and selections: freesasa --config-file protor.config
      // --select ... prints the same three numbers for 1ubq.
      {"1ubq.pdb --algorithm lee-richards --radii protor --select 'bb, name N+CA+C+O' "
       "--select 'ox, symbol o'",
       0, "\ntotal 4804.06\n\nbb : 1070.47\nox : 1581.61\n", ""},
      {"1ubq.pdb --algorithm lee-richards --slices 5 --format csv", 0, "A,1,,MET,", ""},
      {"1ubq.pdb --select 'bb, name N+CA+C+O' --format csv", 0,
       "A,76,,GLY,|\nselection,area\nbb,1161.92\n", ""},
      {"1ubq.pdb --select 'bb, name N+CA+C+O' --select 'none, resi 5-1' --format json", 0,
       "\"total\": 4872.35,\n  \"selections\": [\n    {\"name\": \"bb\", \"area\": 1161.92},\n"
       "    {\"name\": \"none\", \"area\": 0.00}\n  ]\n}\n",
       ""},
      {"1ubq.pdb --select 'bb, name and'", 2, "",
       "--select: 'bb, name and': column 10, 'and': 'name' needs a value"},
      {"1ubq.pdb --select 'bb name CA'", 2, "",
       "column 1, 'bb': a selection is 'NAME, EXPRESSION': no ',' after the name"},
      {"1ubq.pdb --select 'x, (resn ala'", 2, "", "column 4, '(': '(' is not closed"},
      {"1ubq.pdb --algorithm shrake", 2, "", "--algorithm: shrake not in {sphere,lee-richards}"},
      // Atoms the set does not classify: guessed (above), left out, or a failure.
      {"1a0q.pdb --hetatm --depth 1 --radii protor --unknown skip --format csv", 0, "",
       "! SasaJobRun: leaving out unknown atom ZN ZN\n! SasaJobRun: leaving out unknown atom HEP C1\n"},
      {"1a0q.pdb --hetatm --depth 1 --radii protor --unknown halt", 1, "",
       "protkit: error: atom ZN ZN (residue 214) of 1a0q.pdb is not in the radius set protor\n"},
      {"1ubq.pdb --unknown ask", 2, "", "--unknown: ask not in {guess,skip,halt}"},
      {"1ubq.pdb --algorithm lee-richards --slices 0", 2, "", "--slices: Value 0 not in range"},
      // Each method's fineness given to the other is refused, not ignored.
      {"1ubq.pdb --algorithm lee-richards --depth 2", 2, "",
       "--depth: is the sphere's tessellation depth; --algorithm lee-richards takes --slices"},
      {"1ubq.pdb --slices 30", 2, "", "--slices: go with --algorithm lee-richards"},
      {"1ubq.pdb --algorithm sphere --slices 30", 2, "", "the sphere method takes --depth"},
      {"1ubq.pdb 1A8O.pdb --radii-file 1ubq.pdb", 2, "", "--radii-file: 1ubq.pdb: line 1: "},
      // Atoms the set lacks: named once each, in file order, by element.
      {"1a0q.pdb --hetatm --depth 1 --radii protor --format csv", 0, "",
       "! ResidueModelLoad: no radius for ZN ZN, using 1.39 by element\n"
       "! ResidueModelLoad: no radius for HEP C1, using 1.70 by element\n"
       "! ResidueModelLoad: no radius for HEP C2, using 1.70 by element\n"},
      {"1ubq.pdb --format json --relative", 0,
       "\"chains\": [\n    {\"chain\": \"A\", \"area\": 4872.35, \"residues\": [\n      "
       "{\"resnum\": 1, \"icode\": \"\", \"resname\": \"MET\", \"area\": 56.85, \"relative\": "
       "0.254}",
       ""},
      {"icode.pdb --format csv", 0, "A,1,,MET,87.57\nA,1,A,GLN,65.95\nA,1,B,ILE,", "lacks CA C O"},
      {"3bzd_trimmed.pdb", 0, "chain A total 5080.46\n|chain B total 11281.40\ntotal 16361.86\n",
       ""},
      {"3bzd_trimmed.pdb --separate-chains", 0,
       "chain A total 5708.91\n|chain B total 11933.49\ntotal 17642.40\n", ""},
      {"3bzd_trimmed.pdb --chain B", 0, "chain B total 11933.49\ntotal 11933.49\n",
       "protkit: leaving out chain 'A'\n"},
      // Chain A broken by TER, then chain B: all 152 residues, and each copy
      // of ubiquitin has the area of 1ubq.pdb.
      // One value per use: FILE may follow the option.
      {"--chain B 3bzd_trimmed.pdb", 0, "chain B total 11933.49\ntotal 11933.49\n",
       "protkit: leaving out chain 'A'\n"},
      {"--chain A --chain B 3bzd_trimmed.pdb", 0, "chain A total 5080.46\n|total 16361.86\n", ""},
      {"ter_split.pdb", 0, "chain A total 4872.35\n|chain B total 4872.35\ntotal 9744.70\n", ""},
      {"ter_split.pdb --chain A", 0, "chain A total 4872.35\ntotal 4872.35\n",
       "protkit: leaving out chain 'B'\n"},
      {"1d3z.pdb", 0, "\nchain A total ", "protkit: using model 1 of 10\n"},
      {"2jo4_two_models.pdb --chain A --chain C", 0, "chain A total |chain C total ",
       "protkit: using model 1 of 2; leaving out chains 'B', 'D'\n"},
      {"3bzd_trimmed.pdb --chain Q", 1, "",
       "protkit: error: no chain 'Q' in the first model of 3bzd_trimmed.pdb\n"},
      // One line with the system's reason, and no second message of the reader's.
      {"no_such_file.pdb", 1, "",
       "protkit: cannot read no_such_file.pdb: No such file or directory\n"},
      {".", 1, "", "protkit: cannot read .: Is a directory\n"},
      {"1ubq.pdb --chain 'A B'", 2, "", "a chain name is a word without blanks"},
      {"1ubq.pdb --chain AB", 1, "",
       "protkit: error: no chain 'AB' in the first model of 1ubq.pdb\n"},
      {"1ubq.pdb --radii vdw", 2, "", "--radii"},
      {"1ubq.pdb --depth 11", 2, "", "--depth"},
      {"1ubq.pdb --threads 0", 2, "", "--threads"},
      {"1ubq.pdb --format xml", 2, "", "--format"},
      {"1ubq.pdb --relative Rose", 2, "", "--relative"},
      {"1ubq.pdb --relative Wilke --per-atom", 2, "", "excludes"},
      {"1ubq.pdb --probe -1", 2, "", "--probe: the probe radius is a number of at least 0: '-1'"},
      {"1ubq.pdb --probe nan", 2, "", "--probe: the probe radius is a number of at least 0"},
      {"1ubq.pdb --probe 1.4x", 2, "", "--probe: the probe radius is a number of at least 0"},
      {"1ubq.pdb --probe", 2, "", "--probe"},
      // The tables of largest areas hold for a 1.4 A probe: another one says so.
      {"1ubq.pdb --probe 1.2 --relative --format csv", 0, "A,1,,MET,",
       "protkit: relative areas are relative to tables made with a 1.4 A probe\n"},
      {"1ubq.pdb --probe 0 --format rsa", 0, "REM  ",
       "protkit: relative areas are relative to tables made with a 1.4 A probe\n"},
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
      "no_atoms.pdb",
      "HETATM    1  O   HOH A   1       0.000   0.000   0.000  1.00  0.00           O\nEND\n");
  const Invocation r = run("'" + path + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "protkit: error: no atoms in " + path + "\n");
}

TEST(SasaCli, StandardOutputThatFailsIsAFailure) {
  const std::string ubq = std::string(PROTKIT_TEST_DATA) + "/1ubq.pdb";
  for (const std::string& args :
       {"sasa " + ubq, "sasa " + ubq + " --format csv --per-atom", std::string("sasa --help")}) {
    cli_test::expect_output_failure_reported(args);
  }
}

TEST(SasaCli, ThreadsDoNotChangeTheResult) {
  const Invocation one = run("3bzd_trimmed.pdb --format csv --per-atom --depth 2");
  const Invocation four = run("3bzd_trimmed.pdb --format csv --per-atom --depth 2 --threads 4");
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.out, four.out);
}

// Every format, per residue and per atom, with the loader's notes on
// standard error: the bytes of both streams do not depend on the threads
// (3nig has 2705 residues and its sugars and waters with --hetatm
// --water, enough to share the rows among threads; 1lzh's residues lack
// their main atoms, which is noted for each).
TEST(SasaCli, EveryFormatIsTheSameByteForByteWithThreads) {
  const char* const cases[] = {
      "3nig.pdb --hetatm --water --depth 0",
      "3nig.pdb --hetatm --water --depth 0 --per-atom",
      "3nig.pdb --hetatm --water --depth 0 --relative",
      "3nig.pdb --hetatm --water --depth 0 --format csv",
      "3nig.pdb --hetatm --water --depth 0 --format csv --per-atom --radii protor",
      "3nig.pdb --hetatm --water --depth 0 --format csv --relative Miller",
      "3nig.pdb --hetatm --water --depth 0 --format json --relative --radii naccess",
      "3nig.pdb --hetatm --water --depth 0 --format json --per-atom",
      "3nig.pdb --hetatm --water --depth 0 --format rsa --radii oons",
      "3nig.pdb --hetatm --water --depth 0 --format asa --radii occupancy",
      "3nig.pdb --depth 0 --separate-chains --format csv",
      "3bzd_trimmed.pdb --depth 1 --interface A:B --format json",
      "1lzh.pdb --depth 1 --format rsa",
      "3nig.pdb --hetatm --water --depth 0 --format pdb",
      "2jo4.pdb --depth 0 --models all --format csv",
      "2jo4.pdb --depth 0 --join-models --per-atom",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    const Invocation one = run(std::string(args) + " --threads 1");
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* threads : {" --threads 4", " --threads 13"}) {
      const Invocation many = run(args + std::string(threads));
      EXPECT_EQ(many.status, 0);
      EXPECT_TRUE(many.out == one.out) << threads << ": the outputs differ";
      EXPECT_EQ(many.err, one.err) << threads;
    }
  }
}

// The default probe named or not: the same bytes on both streams.
TEST(SasaCli, TheDefaultProbeChangesNothing) {
  const char* const cases[] = {
      "1ubq.pdb",
      "1ubq.pdb --format csv --per-atom --depth 2",
      "3bzd_trimmed.pdb --format json --relative --depth 1",
      "1ubq.pdb --format rsa --algorithm lee-richards",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    const Invocation plain = run(args);
    const Invocation named = run(std::string(args) + " --probe 1.4");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(named.status, 0);
    EXPECT_TRUE(named.out == plain.out) << "the outputs differ";
    EXPECT_EQ(named.err, plain.err);
  }
}

// --probe 0, the van der Waals surface, as FreeSASA computes it with the
// same radii (ProtOr, its default) and slices. Debian's freesasa refuses a
// probe radius of exactly 0, so it gets 1e-9 A, which moves no printed digit.
TEST(SasaCli, TheVanDerWaalsSurfaceMatchesFreesasa) {
  if (std::system("command -v freesasa >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "freesasa is not installed";
  const std::string ubq = std::string(PROTKIT_TEST_DATA) + "/1ubq.pdb";
  const std::string path = cli_test::scratch_path("1ubq_freesasa_vdw.txt");
  ASSERT_EQ(std::system(("freesasa --lee-richards --resolution=100 --probe-radius=1e-9 '" + ubq +
                         "' > '" + path + "'")
                            .c_str()),
            0);
  const std::string theirs = cli_test::slurp(path);
  const size_t at = theirs.find("\nTotal   :");
  ASSERT_NE(at, std::string::npos) << theirs;
  const double their_total = std::stod(theirs.substr(at + 11));
  const Invocation r =
      run("1ubq.pdb --probe 0 --radii protor --algorithm lee-richards --slices 100");
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t line = r.out.rfind("\ntotal ");
  ASSERT_NE(line, std::string::npos) << r.out;
  const double our_total = std::stod(r.out.substr(line + 7));
  EXPECT_NEAR(our_total, their_total, 0.001 * their_total);
  // Far from the accessible surface, which is some 4800 A^2 for 1ubq.
  EXPECT_GT(our_total, 7000);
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

// The ATOM lines of 1ubq.pdb, each changed by `edit`, as text.
template <typename Edit>
std::string ubiquitin_text(Edit edit) {
  std::istringstream in(cli_test::slurp(std::string(PROTKIT_TEST_DATA) + "/1ubq.pdb"));
  std::string text;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ATOM", 0) != 0) continue;
    if (edit(line)) text += line + "\n";
  }
  return text;
}

int residue_of(const std::string& line) { return std::stoi(line.substr(22, 4)); }

// Chains that TER records divide, or whose identifier comes back, are all
// computed, and nothing is said about them.
TEST(SasaCli, EveryPieceOfTheFirstModelIsComputed) {
  auto blank_part = [](int from, int to) {
    return ubiquitin_text([&](std::string& line) {
      line[21] = ' ';
      return residue_of(line) >= from && residue_of(line) <= to;
    });
  };
  const std::string blank =
      cli_test::write_scratch("blank.pdb", blank_part(1, 30) + "TER\n" + blank_part(31, 76));
  const std::string split = cli_test::slurp(std::string(PROTKIT_TEST_DATA) + "/ter_split.pdb");
  // ter_split.pdb with chain B moved in between the two pieces of chain A.
  const auto b_at = split.find("ATOM    605"), a2_at = split.find("ATOM    235");
  ASSERT_NE(b_at, std::string::npos);
  ASSERT_NE(a2_at, std::string::npos);
  const std::string returning =
      cli_test::write_scratch("returning.pdb", split.substr(0, a2_at) + split.substr(b_at) +
                                                   split.substr(a2_at, b_at - a2_at));
  struct Case {
    std::string file;
    int rows;
    std::string total;
  } cases[] = {
      {"ter_split.pdb", 152, "total 9744.70\n"},
      {"'" + blank + "'", 76, "chain \"\" total 4872.35\ntotal 4872.35\n"},
      {"'" + returning + "'", 152,
       "chain A total |chain B total 4872.35\n|chain A total |total 9744.70\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Invocation csv = run(c.file + " --format csv");
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), c.rows + 1);
    const Invocation text = run(c.file);
    EXPECT_TRUE(contains(text.out, c.total)) << text.out;
    EXPECT_EQ(text.err, "");
  }
}

// A coordinate that cannot be read would put its atom at 0: it is reported
// once, and the surface is not computed with it.
TEST(SasaCli, AtomsWithUnreadableCoordinatesAreRefused) {
  int line_no = 0;
  const std::string nan_text = ubiquitin_text([&](std::string& line) {
    ++line_no;
    if (line_no == 10 || line_no == 20) line.replace(38, 8, "     nan");
    if (line_no == 30) line.replace(46, 8, "   1e400");
    if (line_no == 40) line.replace(54, 6, "   abc");  // occupancy: not used for element radii
    return true;
  });
  const std::string bad = cli_test::write_scratch("nan.pdb", nan_text);
  const Invocation r = run("'" + bad + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "protkit: 3 atoms of " + bad +
                       " have unreadable coordinates (line 10, 20, 30)\n" +
                       "protkit: error: cannot compute the surface: 3 atoms of " + bad +
                       " have unreadable coordinates\n");
  const Invocation radii = run("'" + bad + "' --radii occupancy");
  EXPECT_EQ(radii.status, 1);
  EXPECT_NE(radii.err.find("4 atoms of " + bad + " have unreadable coordinates or occupancy"),
            std::string::npos)
      << radii.err;

  // In a model that is not used, the atom is named but stops nothing.
  const std::string good = ubiquitin_text([](std::string&) { return true; });
  const std::string two = cli_test::write_scratch(
      "two_models.pdb",
      "MODEL        1\n" + good + "ENDMDL\nMODEL        2\n" + nan_text + "ENDMDL\n");
  const Invocation second = run("'" + two + "'");
  EXPECT_EQ(second.status, 0);
  EXPECT_TRUE(contains(second.out, "total 4872.35\n"));
  EXPECT_EQ(second.err, "protkit: 3 atoms of " + two +
                            " have unreadable coordinates (line 615, 625, 635)\n" +
                            "protkit: using model 1 of 2\n");
}

// Hydrogens (and deuterium) take no part unless asked for, as in FreeSASA
// and NACCESS: the default is the result of the file without them.
TEST(SasaCli, HydrogensAreLeftOutUnlessAsked) {
  std::istringstream in(cli_test::slurp(std::string(PROTKIT_TEST_DATA) + "/1d3z.pdb"));
  std::string heavy;
  int hydrogens = 0;
  for (std::string line; std::getline(in, line);) {
    const bool atom = line.rfind("ATOM", 0) == 0 || line.rfind("HETATM", 0) == 0;
    if (atom && line.size() >= 78 && (line.substr(76, 2) == " H" || line.substr(76, 2) == " D")) {
      ++hydrogens;
      continue;
    }
    heavy += line + "\n";
  }
  ASSERT_GT(hydrogens, 1000);
  const std::string without = cli_test::write_scratch("1d3z_heavy.pdb", heavy);
  const Invocation plain = run("1d3z.pdb --format csv --depth 1");
  const Invocation stripped = run(without + " --format csv --depth 1");
  const Invocation kept = run("1d3z.pdb --format csv --depth 1 --hydrogens");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, stripped.out);
  ASSERT_EQ(kept.status, 0) << kept.err;
  EXPECT_NE(kept.out, plain.out);
  EXPECT_NE(kept.out.find("\nA,1,,MET,"), std::string::npos);
}

// HETATM records with --hetatm, waters with --water too; the element
// column gives the radius (a calcium ion named CA is no carbon).
TEST(SasaCli, HetatmRecordsAndElementRadii) {
  auto rows = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  const Invocation atoms = run("4oz7.pdb --format csv --depth 1");
  const Invocation hetero = run("4oz7.pdb --format csv --depth 1 --hetatm");
  const Invocation water = run("4oz7.pdb --format csv --depth 1 --hetatm --water");
  ASSERT_EQ(hetero.status, 0) << hetero.err;
  ASSERT_EQ(water.status, 0) << water.err;
  EXPECT_EQ(rows(atoms.out), 17);
  EXPECT_EQ(rows(hetero.out), 23);  // the ligands and copper ions of both chains
  EXPECT_EQ(rows(water.out), 48);   // and 25 waters
  // A ligand has no main chain to lack: nothing said about it.
  EXPECT_EQ(hetero.err.find("A 101"), std::string::npos) << hetero.err;
  // Ligands, ions and waters are named as the file names them.
  for (const char* row : {"\nA,1,,22Q,", "\nB,6,,22W,", "\nA,101,,CU1,"})
    EXPECT_NE(hetero.out.find(row), std::string::npos) << row << "\n" << hetero.out;
  EXPECT_NE(water.out.find("\nA,201,,HOH,"), std::string::npos) << water.out;
  EXPECT_EQ(run("4oz7.pdb --water").status, 2);

  const std::string calcium = cli_test::write_scratch(
      "calcium.pdb",
      "HETATM    1 CA    CA A 101       0.000   0.000   0.000  1.00  0.00          CA\n");
  const Invocation ion = run(calcium + " --hetatm --per-atom --format csv");
  ASSERT_EQ(ion.status, 0) << ion.err;
  // Calcium's own radius: 4 pi (2.31 + 1.4)^2, not the carbon's
  // 4 pi (1.70 + 1.4)^2 = 120.76.
  EXPECT_NE(ion.out.find(",CA,1,172.96"), std::string::npos) << ion.out;
}

}  // namespace
