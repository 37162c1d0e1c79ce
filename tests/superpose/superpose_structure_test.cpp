// Superposition of real structures against the values other programs give:
// two models of the NMR ensemble 1d3z on their C-alphas (Biopython 1.80,
// Bio.SVDSuperimposer on the coordinates read as doubles; Bio.PDB keeps them
// in single precision, which moves the seventh digit), and chain B of 4oz7 onto chain A on C-alpha,
// main-chain and all atoms (the values gemmi's own tests assert).
#include <protkit/superpose.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "pdb_atoms.h"
#include "point_set.h"

namespace {

using protkit_test::new_rotation;
using protkit_test::PdbAtom;
using protkit_test::PointSet;
using protkit_test::read_pdb_atoms;
using protkit_test::Rotation;

using AtomKey = std::tuple<int, char, std::string>;  // residue, insertion, atom name

// Atoms of one model and chain, keyed for pairing, kept in file order.
std::vector<std::pair<AtomKey, std::array<double, 3>>> select(const std::vector<PdbAtom>& atoms,
                                                              int model, char chain,
                                                              bool (*wanted)(const PdbAtom&)) {
  std::vector<std::pair<AtomKey, std::array<double, 3>>> out;
  for (const auto& a : atoms)
    if (a.model == model && a.chain == chain && wanted(a))
      out.push_back({{a.residue, a.insertion, a.name}, a.xyz});
  return out;
}

struct Pairs {
  PointSet first{{}}, second{{}};
};

// Points of `moving` and `fixed` that share residue and atom name, in the
// order of `moving`.
Pairs pair_up(const std::vector<std::pair<AtomKey, std::array<double, 3>>>& moving,
              const std::vector<std::pair<AtomKey, std::array<double, 3>>>& fixed) {
  std::map<AtomKey, std::array<double, 3>> lookup(fixed.begin(), fixed.end());
  std::vector<std::array<double, 3>> a, b;
  for (const auto& [key, xyz] : moving) {
    const auto hit = lookup.find(key);
    if (hit == lookup.end()) continue;
    a.push_back(xyz);
    b.push_back(hit->second);
  }
  return {PointSet(a), PointSet(b)};
}

double superpose_pairs(Pairs& p, double** r) {
  const std::vector<double> w(p.first.size(), 1.0);
  return supermac(w.data(), p.first.rows(), p.second.rows(), p.first.size(), nullptr, nullptr, r);
}

bool is_ca(const PdbAtom& a) { return a.name == "CA"; }
bool in_peptide(const PdbAtom& a) { return a.residue >= 1 && a.residue <= 10; }
bool peptide_ca(const PdbAtom& a) { return in_peptide(a) && is_ca(a); }
bool peptide_main_chain(const PdbAtom& a) {
  static const std::set<std::string> names = {"N", "CA", "C", "O"};
  return in_peptide(a) && names.count(a.name) > 0;
}

TEST(SuperposeStructure, NmrModelsOnCAlphasGiveBiopythonsDeviation) {
  const auto atoms = read_pdb_atoms(PROTKIT_TEST_DATA "/1d3z.pdb");
  const struct {
    int first, second;
    double rmsd;  // Biopython 1.80 SVDSuperimposer, 76 C-alphas
  } cases[] = {
      {1, 2, 0.25417621297548093},
      {1, 10, 0.3928940038604691},
      {4, 8, 1.8995454084776928},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("models " + std::to_string(c.first) + " and " + std::to_string(c.second));
    Pairs p = pair_up(select(atoms, c.first, 'A', is_ca), select(atoms, c.second, 'A', is_ca));
    ASSERT_EQ(p.first.size(), 76u);
    Rotation r = new_rotation();
    EXPECT_NEAR(superpose_pairs(p, r.get()), c.rmsd, 1e-9);
  }
}

TEST(SuperposeStructure, ChainBOnto4oz7ChainA) {
  const auto atoms = read_pdb_atoms(PROTKIT_TEST_DATA "/4oz7.pdb");
  const struct {
    const char* name;
    bool (*wanted)(const PdbAtom&);
    unsigned int count;
    double rmsd;  // to the three decimals given, 0.0005
  } cases[] = {
      {"C-alpha", peptide_ca, 10, 0.146},
      {"main chain", peptide_main_chain, 39, 0.174},
      {"all atoms", in_peptide, 77, 0.400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pairs p = pair_up(select(atoms, 1, 'B', c.wanted), select(atoms, 1, 'A', c.wanted));
    ASSERT_EQ(p.first.size(), c.count);
    Rotation r = new_rotation();
    EXPECT_NEAR(superpose_pairs(p, r.get()), c.rmsd, 0.0005);
  }
}

TEST(SuperposeStructure, FourOz7CAlphaTransform) {
  // x_A = R x_B + t with t = cA - R cB, as gemmi 0.5.7 gives it.
  const auto atoms = read_pdb_atoms(PROTKIT_TEST_DATA "/4oz7.pdb");
  Pairs p = pair_up(select(atoms, 1, 'B', peptide_ca), select(atoms, 1, 'A', peptide_ca));
  const std::vector<double> w(p.first.size(), 1.0);
  Rotation r = new_rotation();
  double cb[3], ca[3];
  supermac(w.data(), p.first.rows(), p.second.rows(), p.first.size(), cb, ca, r.get());
  const double rows[3][3] = {{-0.0271652, 0.995789, 0.0875545},
                             {0.996396, 0.034014, -0.0777057},
                             {-0.0803566, 0.085128, -0.993124}};
  const double shift[3] = {-17.764, 16.9915, -1.77262};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i][j], rows[i][j], 1e-4);
    const double t = ca[i] - (r[i][0] * cb[0] + r[i][1] * cb[1] + r[i][2] * cb[2]);
    EXPECT_NEAR(t, shift[i], 1e-3);
  }
}

}  // namespace
