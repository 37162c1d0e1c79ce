// protkit superpose as a user runs it: a table of invocations with the exit
// status and what they print, and the moved copy written with --out.
#include <protkit/structfile.h>

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using cli_test::Invocation;
using cli_test::run_protkit;
using cli_test::scratch_path;
using cli_test::slurp;
using cli_test::value_of;
using cli_test::write_scratch;

const std::string kData = PROTKIT_TEST_DATA;

// A file of `n` C-alphas of chain A at the given points.
std::string calpha_file(const std::vector<std::array<double, 3>>& points) {
  std::string text;
  char line[160];
  for (std::size_t k = 0; k < points.size(); ++k) {
    std::snprintf(line, sizeof line,
                  "ATOM  %5zu  CA  ALA A%4zu    %8.3f%8.3f%8.3f  1.00  0.00           C\n", k + 1,
                  k + 1, points[k][0], points[k][1], points[k][2]);
    text += line;
  }
  return text + "END\n";
}

TEST(SuperposeCli, Invocations) {
  const std::string oz = kData + "/4oz7.pdb", nmr = kData + "/1d3z.pdb";
  const std::string three =
      write_scratch("three.pdb", calpha_file({{0, 0, 0}, {3.8, 0, 0}, {5, 3, 0}}));
  const std::string twos = write_scratch("twos.txt", "2 2 2 2\n2 2 2 2\n");
  const std::string short_weights = write_scratch("short.txt", "1 1 1\n");
  const std::string bad_weights = write_scratch("bad.txt", "1 1 1 1 1 1 1 x1\n");
  const std::string zero_weights = write_scratch("zero.txt", "0 0 0 0 0 0 0 0\n");
  const std::string inf_weights = write_scratch("inf.txt", "1 1 1 inf 1 1 1 1\n");
  const std::string negative_weights = write_scratch("negative.txt", "1 1 1 1 1 -1 3 1\n");
  const std::string nan_weights = write_scratch("nan.txt", "nan 1 1 1 1 1 1 1\n");
  const std::string missing = scratch_path("missing.pdb");
  const struct {
    std::string args;
    int status;
    double pairs, rmsd;  // NaN when not checked
    std::string err_part;
  } cases[] = {
      // Chain B of 4oz7 onto chain A: the 8 C-alphas of ATOM records (the
      // two HETATM residues are not read). Biopython's SVDSuperimposer on
      // the same single-precision coordinates gives 0.15540102829402508.
      {"superpose " + oz + " " + oz + " --chain-a B --chain-b A", 0, 8, 0.15540102829402508, ""},
      {"superpose " + oz + " " + oz + " --chain-a B --chain-b A --weights " + twos, 0, 8,
       0.15540102829402508, ""},
      // The first model with itself; the nine others are named.
      {"superpose " + nmr + " " + nmr, 0, 76, 0.0, "protkit: using model 1 of 10 (" + nmr + ")\n"},
      {"superpose " + three + " " + three, 1, NAN, NAN, "lie in a plane or on a line"},
      {"superpose " + oz + " " + oz + " --chain-a Z", 1, NAN, NAN, "no C-alpha atoms pair up"},
      {"superpose " + oz + " " + missing, 1, NAN, NAN,
       "protkit: cannot read " + missing + ": No such file or directory\n"},
      {"superpose " + kData + " " + oz, 1, NAN, NAN,
       "protkit: cannot read " + kData + ": Is a directory\n"},
      // Weights must be finite and not negative (inf gave an RMSD of nan).
      {"superpose " + oz + " " + oz + " --chain-a B --chain-b A --weights " + inf_weights, 1, NAN,
       NAN, "weight inf is not a finite number of at least 0"},
      {"superpose " + oz + " " + oz + " --chain-a B --chain-b A --weights " + negative_weights, 1,
       NAN, NAN, "weight -1 is not a finite number of at least 0"},
      {"superpose " + oz + " " + oz + " --chain-a B --chain-b A --weights " + nan_weights, 1, NAN,
       NAN, "weight nan is not a finite number of at least 0"},
      {"superpose " + oz + " " + oz + " --chain-a B --chain-b A --weights " + short_weights, 1, NAN,
       NAN, "has 3 values for 8 C-alpha pairs"},
      {"superpose " + oz + " " + oz + " --chain-a B --chain-b A --weights " + bad_weights, 1, NAN,
       NAN, "'x1' is not a number"},
      {"superpose " + oz + " " + oz + " --chain-a B --chain-b A --weights " + zero_weights, 1, NAN,
       NAN, "do not have a positive sum"},
      {"superpose " + oz + " " + oz + " --weights " + scratch_path("none.txt"), 1, NAN, NAN,
       "cannot read weights file"},
      {"superpose " + oz + " " + oz + " --chain-a 'A B'", 2, NAN, NAN, "a chain name is a word"},
      // A name of two characters is a name that 4oz7 does not have.
      {"superpose " + oz + " " + oz + " --chain-a AB", 1, NAN, NAN, "no C-alpha atoms pair up"},
      {"superpose " + oz, 2, NAN, NAN, "B is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run_protkit(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
    if (!std::isnan(c.pairs)) {
      EXPECT_EQ(value_of(r.out, "C-alpha pairs"), c.pairs) << r.out;
      EXPECT_NEAR(value_of(r.out, "RMSD"), c.rmsd, 1e-6) << r.out;
    }
    if (c.status == 1) {
      EXPECT_NE(r.err.find("protkit: "), std::string::npos);
    }
    if (c.err_part.rfind("protkit: cannot", 0) == 0) {
      EXPECT_EQ(r.err, c.err_part);  // one line, no second message of the reader's
    }
  }
}

TEST(SuperposeCli, StandardOutputThatFailsIsAFailure) {
  const std::string oz = kData + "/4oz7.pdb";
  cli_test::expect_output_failure_reported("superpose " + oz + " " + oz +
                                           " --chain-a B --chain-b A");
  cli_test::expect_output_failure_reported("superpose --help");
}

TEST(SuperposeCli, HelpNamesTheOptions) {
  const Invocation r = run_protkit("superpose --help");
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--chain-a", "--chain-b", "--weights", "--out"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

TEST(SuperposeCli, PlanarPairsAreARankFailure) {
  const std::string flat = write_scratch(
      "flat2.pdb", calpha_file({{0, 0, 1}, {3.8, 0, 1}, {5, 3, 1}, {2, 6, 1}, {-1, 4, 1}}));
  const Invocation r = run_protkit("superpose " + flat + " " + flat);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "? best_rot(): Rank 2<3\n"
      "protkit: error: the 5 C-alpha pairs lie in a plane or on a line: no rotation is defined\n");
  EXPECT_EQ(r.out, "");
}

TEST(SuperposeCli, OutWritesAMovedOntoB) {
  const std::string oz = kData + "/4oz7.pdb", out = scratch_path("moved.pdb");
  const Invocation r =
      run_protkit("superpose " + oz + " " + oz + " --chain-a B --chain-b A --out " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  const double rmsd = value_of(r.out, "RMSD");

  // In the written copy chain B lies on chain A: the plain deviation of the
  // paired C-alphas is the RMSD printed (to the rounding of the PDB columns),
  // and chain A itself has moved away from where it was.
  pdb_entry* moved = get_pdb(out.c_str(), 0, 0);
  pdb_entry* original = get_pdb(oz.c_str(), 0, 0);
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(original, nullptr);
  ASSERT_EQ(moved->nchains, original->nchains);
  auto chain = [](pdb_entry* e, char id) -> pdb_chain* {
    for (int i = 0; i < e->nchains; ++i)
      if (e->chains[i].chain_id == id) return &e->chains[i];
    return nullptr;
  };
  pdb_chain* b = chain(moved, 'B');
  pdb_chain* a = chain(original, 'A');
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::map<int, const pdb_atom*> ca_of_a;
  for (int i = 0; i < a->natoms; ++i)
    if (std::strcmp(a->atoms[i].name, "CA") == 0) ca_of_a[a->atoms[i].res_num] = &a->atoms[i];
  double sum = 0;
  int n = 0;
  for (int i = 0; i < b->natoms; ++i) {
    if (std::strcmp(b->atoms[i].name, "CA") != 0) continue;
    const auto hit = ca_of_a.find(b->atoms[i].res_num);
    if (hit == ca_of_a.end()) continue;
    const double d = atom_dist(&b->atoms[i], hit->second);
    sum += d * d;
    ++n;
  }
  EXPECT_EQ(n, 8);
  EXPECT_NEAR(std::sqrt(sum / n), rmsd, 2e-3);
  EXPECT_GT(atom_dist(&chain(moved, 'A')->atoms[0], &a->atoms[0]), 1.0);
  free_pdb(moved);
  free_pdb(original);
}

// The lines of a file, each ATOM line changed by `edit` (which may drop
// it); with `atoms_only` the other lines are dropped.
template <typename Edit>
std::string edited_atoms(const std::string& path, Edit edit, bool atoms_only = false) {
  const std::string text = cli_test::slurp(path);
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const bool atom = line.rfind("ATOM", 0) == 0;
    if ((atom && !edit(line)) || (!atom && atoms_only)) continue;
    out += line + "\n";
  }
  return out;
}

// Chains are paired by identifier in the first model, whatever pieces TER
// records cut them into; what is left out is named.
TEST(SuperposeCli, ChainsOfTheFirstModelPairUp) {
  const std::string ubq = kData + "/1ubq.pdb", split = kData + "/ter_split.pdb",
                    nmr = kData + "/2jo4_two_models.pdb";
  // ter_split.pdb with chain B standing between the two pieces of chain A.
  const std::string split_text = slurp(split);
  const auto b_at = split_text.find("ATOM    605"), a2_at = split_text.find("ATOM    235");
  const std::string returning =
      write_scratch("returning.pdb", split_text.substr(0, a2_at) + split_text.substr(b_at) +
                                         split_text.substr(a2_at, b_at - a2_at));
  // Two blank-identifier copies of ubiquitin with the same residue numbers.
  const std::string blank_copy = edited_atoms(
      ubq,
      [](std::string& line) {
        line[21] = ' ';
        return true;
      },
      true);
  const std::string blanks = write_scratch("blanks.pdb", blank_copy + "TER\n" + blank_copy);
  const struct {
    std::string a, b;
    double pairs;
    std::string err;
  } cases[] = {
      {split, ubq, 76, "protkit: leaving out chain 'B' (" + split + ")\n"},
      {ubq, split, 76, "protkit: leaving out chain 'B' (" + split + ")\n"},
      {split, returning, 152, ""},
      {blanks, blanks, 152, ""},
      {nmr, nmr, 80,
       "protkit: using model 1 of 2 (" + nmr + ")\nprotkit: using model 1 of 2 (" + nmr + ")\n"},
      {nmr + " --chain-a C", nmr + " --chain-b C", 20,
       "protkit: using model 1 of 2; leaving out chains 'A', 'B', 'D' (" + nmr +
           ")\n"
           "protkit: using model 1 of 2; leaving out chains 'A', 'B', 'D' (" +
           nmr + ")\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    const Invocation r = run_protkit("superpose " + c.a + " " + c.b);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(value_of(r.out, "C-alpha pairs"), c.pairs) << r.out;
    EXPECT_NEAR(value_of(r.out, "RMSD"), 0.0, 1e-6) << r.out;
    EXPECT_EQ(r.err, c.err);
  }
}

// A C-alpha whose coordinates cannot be read would pair from 0: it is
// refused, and so is a moved copy that would hold such an atom.
TEST(SuperposeCli, UnreadableCoordinatesAreRefused) {
  const std::string ubq = kData + "/1ubq.pdb", out = scratch_path("moved.pdb");
  auto nan_in = [&](const char* atom, int residue) {
    return write_scratch(
        "nan.pdb", edited_atoms(ubq, [&](std::string& line) {
          if (line.substr(12, 4) == atom && std::stoi(line.substr(22, 4)) == residue)
            line.replace(30, 8, "     nan");
          return true;
        }));
  };
  const std::string ca = nan_in(" CA ", 5), cb = nan_in(" CB ", 5);
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {ca + " " + ubq, 1,
       "protkit: 1 atom of " + ca +
           " has unreadable coordinates (line 358)\n"
           "protkit: error: cannot superpose: 1 paired C-alpha atom of " +
           ca + " has unreadable coordinates\n"},
      {ubq + " " + ca, 1,
       "protkit: 1 atom of " + ca +
           " has unreadable coordinates (line 358)\n"
           "protkit: error: cannot superpose: 1 paired C-alpha atom of " +
           ca + " has unreadable coordinates\n"},
      {cb + " " + ubq, 0, "protkit: 1 atom of " + cb + " has unreadable coordinates (line 361)\n"},
      {cb + " " + ubq + " --out " + out, 1,
       "protkit: 1 atom of " + cb +
           " has unreadable coordinates (line 361)\n"
           "protkit: error: cannot write " +
           out + ": 1 atom of " + cb + " has unreadable coordinates\n"},
      // The same refusals with the options beyond the default pairing,
      // which count every C-alpha of a file rather than the paired ones.
      {ca + " " + ubq + " --align", 1,
       "protkit: 1 atom of " + ca +
           " has unreadable coordinates (line 358)\n"
           "protkit: error: cannot superpose: 1 C-alpha atom of " +
           ca + " has unreadable coordinates\n"},
      {ubq + " " + ca + " --cycles 2", 1,
       "protkit: 1 atom of " + ca +
           " has unreadable coordinates (line 358)\n"
           "protkit: error: cannot superpose: 1 C-alpha atom of " +
           ca + " has unreadable coordinates\n"},
      {cb + " " + ubq + " --align", 0,
       "protkit: 1 atom of " + cb + " has unreadable coordinates (line 361)\n"},
      {cb + " " + ubq + " --align --out " + out, 1,
       "protkit: 1 atom of " + cb +
           " has unreadable coordinates (line 361)\n"
           "protkit: error: cannot write " +
           out + ": atoms of " + cb + " have unreadable coordinates\n"},
      {ca + " --models", 1,
       "protkit: 1 atom of " + ca +
           " has unreadable coordinates (line 358)\n"
           "protkit: error: cannot superpose: 1 C-alpha atom of " +
           ca + " has unreadable coordinates\n"},
      {cb + " --models --out " + out, 1,
       "protkit: 1 atom of " + cb +
           " has unreadable coordinates (line 361)\n"
           "protkit: error: cannot write " +
           out + ": atoms of " + cb + " have unreadable coordinates\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run_protkit("superpose " + c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(slurp(out), "");
}

}  // namespace
