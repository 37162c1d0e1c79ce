// Chains named by more than one character: an mmCIF file whose chains are
// "AA", "AB" and "A-2" (long_chains.cif, three copies of ubiquitin's first
// 12 residues) and a PDB file of blank chains told apart by the segments
// PROA and PROB (segments.pdb, two copies with the same residue numbers).
// Every subcommand must name each chain apart and keep every residue's rows
// apart; a PDB output that cannot hold a name is refused.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using cli_test::contains;
using cli_test::Invocation;
using cli_test::run_protkit;
using cli_test::scratch_path;
using cli_test::slurp;

const std::string kData = PROTKIT_TEST_DATA;
const std::string kLong = kData + "/long_chains.cif";
const std::string kSegments = kData + "/segments.pdb";

// The CSV rows' first four fields (chain, resnum, icode, resname), each row
// once: a repeated key would be two copies merged.
std::vector<std::string> csv_keys(const std::string& csv, std::size_t& repeated) {
  std::vector<std::string> keys;
  std::set<std::string> seen;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the heading
  repeated = 0;
  while (std::getline(in, line)) {
    std::string key;
    std::size_t at = 0;
    for (int field = 0; field < 4; ++field) at = line.find(',', at) + 1;
    key = line.substr(0, at);
    if (!seen.insert(key).second) ++repeated;
    keys.push_back(key);
  }
  return keys;
}

TEST(ChainNames, EveryOutputNamesEachChain) {
  struct Case {
    std::string args;
    int status;
    std::string out_part;  // '|'-separated pieces expected on standard output
    std::string err_part;  // the same for standard error
  };
  const std::vector<Case> cases = {
      {"info " + kLong, 0, "chains: 3\n|name \"AA\"|name \"AB\"|name \"A-2\"", ""},
      {"info " + kSegments, 0,
       "chains: 2\n|chain ' ' type P atoms 94 residues 12|name \"PROA\"|"
       "name \"PROB\"",
       ""},
      {"sasa " + kLong, 0, "chain AA total |chain AB total |chain A-2 total |\ntotal ", ""},
      {"sasa " + kSegments, 0, "chain PROA total |chain PROB total ", ""},
      {"sasa --format csv " + kLong, 0, "chain,resnum|\nAA,1,,MET,|\nAB,1,,MET,|\nA-2,12,,THR,",
       ""},
      {"sasa --format csv --per-atom " + kSegments, 0, "\nPROA,1,,MET,N,1,|\nPROB,1,,MET,N,95,",
       ""},
      {"sasa --format json " + kLong, 0, "{\"chain\": \"AA\", \"area\": |{\"chain\": \"A-2\", ",
       ""},
      {"sasa --format rsa " + kLong, 0, "REM  Chains: AA AB A-2\n|RES MET AA   1 |CHAIN  3 A-2",
       ""},
      {"sasa --chain AB " + kLong, 0, "chain AB total |", "leaving out chains 'AA', 'A-2'"},
      {"sasa --chain PROB " + kSegments, 0, "chain PROB total ", "leaving out chain 'PROA'"},
      {"sasa --chain A " + kLong, 1, "", "no chain 'A' in the first model"},
      {"sasa --chain 'A B' " + kLong, 2, "", "a chain name is a word"},
      {"sasa --interface AA:AB,A-2 " + kLong, 0,
       "interface AA:AB,A-2: |\nAB    |buried area AB,A-2 |buried surface area AA:AB,A-2 ", ""},
      {"sasa --interface PROA:PROB --format csv " + kSegments, 0, "\nPROA,|\nPROB,", ""},
      {"sasa --interface AA:AC " + kLong, 1, "", "no chain 'AC'"},
      {"sasa --interface AA:AA " + kLong, 2, "", "on both sides"},
      {"superpose --chain-a AB --chain-b AA " + kLong + " " + kLong, 0, "C-alpha pairs: 12\n",
       "leaving out chains 'AA', 'A-2'"},
      {"superpose --chain-a PROB --chain-b PROA " + kSegments + " " + kSegments, 0,
       "C-alpha pairs: 12\n|RMSD: ", ""},
      {"superpose --chain-a AB --chain-b AA --align --format csv " + kLong + " " + kLong, 0,
       "\nAB,1,,MET,AA,1,,MET,", ""},
      // A rebuilt model is PDB records: a long name is refused; of blank
      // chains told apart by segments the first is rebuilt, as of chains.
      {"rebuild " + kLong, 1, "", "chain 'AA' has a name longer than the one character"},
      {"rebuild " + kSegments, 0, "ATOM      1  N   MET     1 ",
       "line 96: segment 'PROB' begins after segment 'PROA'; only the first chain was rebuilt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run_protkit(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(contains(r.out, c.out_part)) << r.out.substr(0, 1200);
    EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
  }
}

TEST(ChainNames, NoTwoRowsNameTheSameResidue) {
  for (const std::string& file : {kLong, kSegments}) {
    SCOPED_TRACE(file);
    const Invocation r = run_protkit("sasa --format csv " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t repeated = 0;
    const auto keys = csv_keys(r.out, repeated);
    EXPECT_EQ(keys.size(), file == kLong ? 36u : 24u);
    EXPECT_EQ(repeated, 0u);
  }
}

TEST(ChainNames, PdbOutputRefusesLongNamesAndWritesNothing) {
  const std::string out = scratch_path("long.pdb");
  std::remove(out.c_str());
  for (const std::string& args :
       {"convert " + kLong + " " + out, "convert --stamped " + kLong + " " + out,
        "superpose --out " + out + " " + kLong + " " + kLong}) {
    SCOPED_TRACE(args);
    const Invocation r = run_protkit(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "chains 'AA', 'AB', 'A-2' have longer ones|nothing written|mmCIF"))
        << r.err;
    EXPECT_EQ(slurp(out), "");
  }
}

TEST(ChainNames, ShortenedChainsAreNamedOnStandardError) {
  const std::string out = scratch_path("short.pdb");
  const Invocation r = run_protkit("convert --shorten-chains " + kLong + " " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "protkit: chain 'AA' written as chain 'A'\n"
            "protkit: chain 'AB' written as chain 'B'\n"
            "protkit: chain 'A-2' written as chain 'C'\n");
  const Invocation info = run_protkit("info " + out);
  EXPECT_TRUE(contains(info.out,
                       "chains: 3\n|chain 'A' type P atoms 94|chain 'B' type P atoms 94|"
                       "chain 'C' type P atoms 94"))
      << info.out;
}

TEST(ChainNames, ConvertKeepsNamesAndSegmentsBothWays) {
  // mmCIF -> mmCIF -> same chains; segments PDB -> PDB keeps columns 73-76,
  // -> mmCIF names the chains by their segments, and back to PDB... only
  // through --shorten-chains, as a segment name then is a chain name.
  const std::string cif = scratch_path("names.cif"), pdb = scratch_path("segments.pdb"),
                    seg_cif = scratch_path("segments.cif");
  ASSERT_EQ(run_protkit("convert " + kLong + " " + cif).status, 0);
  EXPECT_EQ(run_protkit("info " + cif).out, run_protkit("info " + kLong).out);
  ASSERT_EQ(run_protkit("convert " + kSegments + " " + pdb).status, 0);
  const std::string text = slurp(pdb);
  EXPECT_TRUE(contains(text,
                       "ATOM      1  N   MET     1      27.340  24.430   2.614  1.00  9.67"
                       "      PROA N\n|      PROB N\n"))
      << text.substr(0, 400);
  EXPECT_EQ(run_protkit("sasa --format csv " + pdb).out,
            run_protkit("sasa --format csv " + kSegments).out);
  ASSERT_EQ(run_protkit("convert " + kSegments + " " + seg_cif).status, 0);
  EXPECT_TRUE(contains(slurp(seg_cif), " PROA | PROB ")) << slurp(seg_cif).substr(0, 800);
  const Invocation from_cif = run_protkit("sasa " + seg_cif);
  EXPECT_TRUE(contains(from_cif.out, "chain PROA total 1422.45\n|chain PROB total "))
      << from_cif.out;
}

}  // namespace
