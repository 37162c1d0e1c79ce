// Real files read, written and read again: chains, atoms, residue codes,
// annotations and hydrogen-bond pairs come back (numbers to the precision
// written).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "pdb_fixture.h"

namespace {

using namespace structfile_test;

// Reads each listed file, writes it out, reads the result and compares the two entries; a second
// test pins counts, types and a few values of known files. The same atom_mode goes into both
// reads, so they select atoms alike. Annotation records are turned into tuples by key and sorted
// before comparing, so their order does not matter but their number does. googletest calls PrintTo
// to show the parameter, so a failure names the file and what it exercises.
struct RoundTrip {
  const char* file;
  const char* exercises;
  int atom_mode;
  friend void PrintTo(const RoundTrip& rt, std::ostream* os) {
    *os << rt.file << " (" << rt.exercises << ")";
  }
};

const RoundTrip kFiles[] = {
    {"1ubq.pdb", "HELIX and SHEET, waters as HETATM", 0},
    {"1d3z.pdb", "ten models", 0},
    {"1LCD.pdb", "protein and DNA, three models", 0},
    {"alt_model_twochain.pdb", "alternate locations inside a model", -1},
    {"3bkr.pdb", "alternate locations A/B/C, CONECT", -1},
    {"1orc.pdb", "insertion codes, SHEET with inserted residues", 0},
    {"1a0q.pdb", "insertion codes, SSBOND", 0},
    {"icode.pdb", "residues 1, 1A, 1B, 1C", 0},
    {"1A8O.pdb", "HETATM MSE, SSBOND, CONECT", 0},
    {"4oz7.pdb", "HETATM inside chains, SSBOND, CONECT", 0},
    {"1lzh.pdb", "C-alpha trace, two chains", 0},
    {"pdb1gdr.ent", "C-alpha trace, stamps in columns 73-80", 0},
    {"3nig.pdb", "many chains, SSBOND, altlocs", 2},
};

// Comparable forms of the records.
auto key(const pdb_secstr& s) {
  // Character arrays become strings, so texts are compared and not addresses. A field left out of
  // the tuple is not checked.
  return std::make_tuple(s.type, s.serial, std::string(s.id), s.init_num, s.end_num, s.chain_id,
                         s.init_code, s.end_code, s.init_ins, s.end_ins, s.sense, s.nstrands,
                         std::string(s.cur_atom), std::string(s.prev_atom), s.cur_code, s.prev_code,
                         s.cur_num, s.prev_num, s.cur_ins, s.prev_ins, s.prev_chain);
}
auto key(const pdb_ssbond& b) {
  return std::make_tuple(b.serial, b.res_num1, b.res_num2, b.chain1, b.chain2, b.ins1, b.ins2);
}
auto key(const pdb_hbond& h) { return std::make_pair(h.atom1, h.atom2); }

// Overloads of key have to stand above this template to be found. With n = 2 and repeat = 3 the
// list has 6 keys; with n = 0 items is not touched and may be null.
template <class T>
auto sorted_keys(const T* items, int n, int repeat = 1) {
  std::vector<decltype(key(*items))> keys;
  for (int r = 0; r < repeat; ++r)
    for (int i = 0; i < n; ++i) keys.push_back(key(items[i]));
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::string trimmed(const char* text) {
  std::string t = text;
  // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
  // is erased.
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

bool close_to(float a, float b, double precision) {
  // Half a unit of the last written decimal is the rounding error; 1e-4 is slack for float values.
  // For 0.01 the limit is 0.0051.
  return std::fabs(double(a) - double(b)) <= precision * 0.5 + 1e-4;
}

class RealFileRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(RealFileRoundTrip, KeepsTheStructure) {
  const RoundTrip& rt = GetParam();
  Entry first = read_data(rt.file, rt.atom_mode);
  ASSERT_TRUE(first);
  const std::string path = scratch_path("roundtrip.pdb");
  put_pdb(path.c_str(), first.get(), nullptr, 0);
  Entry again(get_pdb(path.c_str(), rt.atom_mode, 0));
  // Removed before the assertion, so the scratch file goes even if it could not be read.
  std::remove(path.c_str());
  ASSERT_TRUE(again);

  // A file without HEADER or EXPDTA gives empty texts or the default; the
  // written file has the records, with their columns filled by blanks.
  EXPECT_EQ(trimmed(again->classification), trimmed(first->classification));
  EXPECT_EQ(trimmed(again->dep_date), trimmed(first->dep_date));
  EXPECT_EQ(trimmed(again->id_code), trimmed(first->id_code));
  EXPECT_STREQ(again->compound, first->compound);
  EXPECT_STREQ(again->source, first->source);
  EXPECT_EQ(trimmed(again->experiment), trimmed(first->experiment));
  EXPECT_TRUE(close_to(again->resolution, first->resolution, 0.01));

  // Chains without atoms get no TER line and so do not come back.
  std::vector<const pdb_chain*> chains;
  std::map<char, int> copies;  // chains per identifier: each bears the identifier's records
  for (int i = 0; i < first->nchains; ++i) {
    if (first->chains[i].natoms > 0) chains.push_back(&first->chains[i]);
    // Chains without atoms count too. Where ten models each bring a chain A, copies['A'] is 10 and
    // a record of A is expected ten times in each of them.
    ++copies[first->chains[i].chain_id];
  }
  ASSERT_EQ(again->nchains, static_cast<int>(chains.size()));
  int total_pairs = first->nhbonds;
  for (int i = 0; i < again->nchains; ++i) {
    const pdb_chain& a = *chains[i];
    const pdb_chain& b = again->chains[i];
    SCOPED_TRACE(testing::Message() << "chain " << i << " '" << a.chain_id << "'");
    EXPECT_EQ(b.chain_id, a.chain_id);
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.nres, a.nres);
    EXPECT_STREQ(b.sequence, a.sequence);
    // The loop below indexes both arrays by k, so a different count must end the test here.
    ASSERT_EQ(b.natoms, a.natoms);
    for (int k = 0; k < a.natoms; ++k) {
      const pdb_atom& p = a.atoms[k];
      const pdb_atom& q = b.atoms[k];
      ASSERT_EQ(q.serial, p.serial) << k;
      ASSERT_STREQ(q.name, p.name) << k;
      ASSERT_EQ(q.alt_loc, p.alt_loc) << k;
      ASSERT_EQ(q.res_code, p.res_code) << k;
      ASSERT_EQ(q.res_num, p.res_num) << k;
      ASSERT_EQ(q.ins_code, p.ins_code) << k;
      ASSERT_TRUE(close_to(q.x, p.x, 0.001) && close_to(q.y, p.y, 0.001) &&
                  close_to(q.z, p.z, 0.001))
          << k;
      ASSERT_TRUE(close_to(q.occupancy, p.occupancy, 0.01) &&
                  close_to(q.b_factor, p.b_factor, 0.01))
          << k;
    }
    // A record of an identifier borne by n chains is written n times and so
    // comes back n times in each of them.
    EXPECT_EQ(sorted_keys(b.secstr, b.nsecstr),
              sorted_keys(a.secstr, a.nsecstr, copies[a.chain_id]));
    EXPECT_EQ(sorted_keys(b.ssbonds, b.nssbonds),
              sorted_keys(a.ssbonds, a.nssbonds, copies[a.chain_id]));
    // No repeat here: a hydrogen-bond pair has to come back once, however many chains bear the
    // identifier.
    EXPECT_EQ(sorted_keys(b.hbonds, b.nhbonds), sorted_keys(a.hbonds, a.nhbonds));
    total_pairs += a.nhbonds;
  }
  EXPECT_EQ(sorted_keys(again->ssbonds, again->nssbonds),
            sorted_keys(first->ssbonds, first->nssbonds));
  EXPECT_EQ(sorted_keys(again->hbonds, again->nhbonds), sorted_keys(first->hbonds, first->nhbonds));
  // Not compared with anything: the count goes into the test report and tells whether the file had
  // hydrogen bonds at all.
  RecordProperty("pairs", total_pairs);
}

INSTANTIATE_TEST_SUITE_P(Files, RealFileRoundTrip, testing::ValuesIn(kFiles), [](const auto& info) {
  // Test names may hold only letters, digits and underscores, so 1ubq.pdb becomes 1ubq_pdb. Two
  // files must not end up with the same name.
  std::string name = info.param.file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// Facts about the real files that the reader must get right.
TEST(RealFiles, WhatTheReaderFinds) {
  struct Case {
    const char* file;
    int atom_mode;
    int nchains;
    int natoms;
    const char* types;
  };
  // 1ubq.pdb stands here twice: mode 0 keeps 602 atoms and type P, mode 1 keeps 76, one for each
  // residue, and the chain counts as type A.
  const Case cases[] = {
      {"1ubq.pdb", 0, 1, 602, "P"},  {"1d3z.pdb", 0, 10, 12310, "PPPPPPPPPP"},
      {"1lzh.pdb", 0, 2, 258, "AA"}, {"pdb1gdr.ent", 0, 1, 105, "A"},
      {"1ubq.pdb", 1, 1, 76, "A"},   {"icode.pdb", 0, 1, 5, "P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Entry e = read_data(c.file, c.atom_mode);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->nchains, c.nchains);
    int natoms = 0;
    std::string types;
    for (int i = 0; i < e->nchains; ++i) {
      natoms += e->chains[i].natoms;
      types += e->chains[i].type;
    }
    EXPECT_EQ(natoms, c.natoms);
    EXPECT_EQ(types, c.types);
  }
  Entry ubq = read_data("1ubq.pdb");
  ASSERT_TRUE(ubq);
  EXPECT_STREQ(ubq->id_code, "1UBQ");
  EXPECT_EQ(ubq->resolution, 1.8f);
  EXPECT_STREQ(ubq->chains[0].sequence,
               "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG");
  EXPECT_EQ(ubq->chains[0].nsecstr, 7);
  Entry fab = read_data("1a0q.pdb");
  ASSERT_TRUE(fab);
  // Bonds within a chain and bonds between chains are kept apart, so the file's four show only in
  // the sum.
  EXPECT_EQ(fab->chains[0].nssbonds + fab->chains[1].nssbonds + fab->nssbonds, 4);
}

}  // namespace
