// Residue areas of real proteins against values from other programs.
//
// The references (tests/data/):
//   NAME.element_lr.seq, NAME.protor_lr.seq  freesasa 2.1.2, Lee-Richards with
//       100 slices, with our element radii or with ProtOr; made by
//       tests/tools/make_freesasa_reference
//   1ubq.seq.reference  freesasa's own published values: Shrake-Rupley with
//       100 points and ProtOr, whose sampling error is itself about 0.6% of
//       the total
//   1A8O.rsa  NACCESS 2.1.1's published residue areas (its own radii, which
//       the naccess set reproduces for these atoms)
//
// Tolerances were measured and rounded up a little: at depth 3 the largest
// residue difference was 1.03 and 0.98 (1ubq element, ProtOr), 1.16 (1A8O
// element), 2.32 (NACCESS) and 8.2 (freesasa's 100-point values) square
// angstrom; the totals differed by 0.04%, 0.04%, 0.04%, 0.15% and 0.67%.
// At depth 2 the totals stayed within 0.4% of the Lee-Richards values.
#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/spherearea.h>
#include <protkit/structfile.h>
#include <protkit/surfacetables.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Key = std::pair<char, std::string>;  // chain, residue number with insertion code

// "SEQ A    1  MET :   50.77" (freesasa) or "RES ASP A 152   171.48 ..." (NACCESS).
std::map<Key, double> read_reference(const std::string& path) {
  std::map<Key, double> out;
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string tag, a, b, c, colon;
    double area = 0;
    if (line.rfind("SEQ ", 0) == 0 && (f >> tag >> a >> b >> c >> colon >> area))
      out[{a[0], b}] = area;
    else if (line.rfind("RES ", 0) == 0 && (f >> tag >> c >> a >> b >> area))
      out[{a[0], b}] = area;
  }
  return out;
}

struct Case {
  const char* pdb;
  const char* reference;
  const char* radii;  // "element" or a radius set
  int depth;
  double residue_tol;  // square angstrom
  double total_tol;    // fraction of the reference total
};

TEST(ResidueAreaReference, RealProteinsAgreeWithOtherPrograms) {
  const Case cases[] = {
      {"1ubq.pdb", "1ubq.element_lr.seq", "element", 3, 1.5, 0.002},
      {"1ubq.pdb", "1ubq.protor_lr.seq", "protor", 3, 1.5, 0.002},
      {"1A8O.pdb", "1A8O.element_lr.seq", "element", 3, 1.5, 0.002},
      {"1A8O.pdb", "1A8O.rsa", "naccess", 3, 3.0, 0.004},
      {"1ubq.pdb", "1ubq.seq.reference", "protor", 3, 9.0, 0.01},
      {"1ubq.pdb", "1ubq.element_lr.seq", "element", 2, 4.5, 0.006},
      {"1A8O.pdb", "1A8O.element_lr.seq", "element", 2, 4.5, 0.006},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pdb) + " vs " + c.reference + ", depth " + std::to_string(c.depth));
    const auto reference = read_reference(std::string(PROTKIT_TEST_DATA "/") + c.reference);
    std::unique_ptr<pdb_entry, void (*)(pdb_entry*)> entry(
        get_pdb((std::string(PROTKIT_TEST_DATA "/") + c.pdb).c_str(), 0, 0), free_pdb);
    ASSERT_NE(entry, nullptr);
    ModelLoadOptions o = ModelLoadDefaults;
    if (std::string(c.radii) != "element") {
      o.radii = MODEL_RADII_FUNCTION;
      o.radius = SurfaceRadiusFunction;
      o.radius_data = const_cast<char*>(c.radii);
    }
    ASSERT_EQ(ResidueModelLoad(entry.get(), &o), static_cast<int>(reference.size()));
    std::vector<double> area(lchain + 1);
    ASSERT_EQ(FlagaccessAreas(c.depth, nullptr, nullptr, nullptr, area.data()), 0);

    double ours = 0, theirs = 0, worst = 0;
    for (int i = 1; i <= lchain; ++i) {
      std::string num = std::to_string(chain[i].res_num);
      if (chain[i].ins_code != ' ') num += chain[i].ins_code;
      const auto hit = reference.find({chain[i].chain_id, num});
      ASSERT_NE(hit, reference.end()) << "residue " << num;
      EXPECT_NEAR(area[i], hit->second, c.residue_tol) << chain[i].name << " " << num;
      EXPECT_EQ(chain[i].access, static_cast<int>(std::floor(area[i] + 0.5)));
      worst = std::max(worst, std::fabs(area[i] - hit->second));
      ours += area[i];
      theirs += hit->second;
    }
    EXPECT_NEAR(ours, theirs, c.total_tol * theirs);
    std::printf("  %-9s vs %-20s depth %d: largest residue difference %.2f, total %.2f vs %.2f\n",
                c.pdb, c.reference, c.depth, worst, ours, theirs);
    ResidueModelFree();
  }
}

}  // namespace

namespace {

// A C-alpha trace: the placeholders for N, C and O add no area and hide
// nothing, so each residue gets exactly what its C-alpha alone gets.
TEST(ResidueAreaReference, PlaceholdersChangeNoArea) {
  std::unique_ptr<pdb_entry, void (*)(pdb_entry*)> entry(
      get_pdb(PROTKIT_TEST_DATA "/incomplete.pdb", 0, 0), free_pdb);
  ASSERT_NE(entry, nullptr);
  testing::internal::CaptureStderr();
  ASSERT_EQ(ResidueModelLoad(entry.get(), nullptr), 3);
  testing::internal::GetCapturedStderr();
  std::vector<double> area(lchain + 1), main(4 * (lchain + 1));
  ASSERT_EQ(FlagaccessAreas(3, nullptr, main.data(), nullptr, area.data()), 0);

  CAS* cas = CASCreate(3);
  for (int i = 1; i <= lchain; ++i) {
    const ModelAtom& c = chain[i].mainatom[1];
    CASResetAtoms(cas);
    CASSetCenterAtom(cas, c.x, c.y, c.z, c.radius + 1.4);
    for (int j = 1; j <= lchain; ++j) {
      const ModelAtom& o = chain[j].mainatom[1];
      const double d2 =
          (o.x - c.x) * (o.x - c.x) + (o.y - c.y) * (o.y - c.y) + (o.z - c.z) * (o.z - c.z);
      if (d2 < (c.radius + o.radius + 2.8) * (c.radius + o.radius + 2.8))
        CASAddNeigbourAtom(cas, o.x, o.y, o.z, o.radius + 1.4, d2);
    }
    const double alone = CASSurface(cas);
    EXPECT_DOUBLE_EQ(area[i], alone) << "residue " << i;
    EXPECT_EQ(main[4 * i + 0], 0.0);
    EXPECT_EQ(main[4 * i + 2], 0.0);
    EXPECT_EQ(main[4 * i + 3], 0.0);
    EXPECT_LT(alone, 12.56637 * 3.1 * 3.1);  // neighbours 3.8 apart do overlap
  }
  CASDelete(cas);
  ResidueModelFree();
}

}  // namespace

namespace {

struct ModelDeleter {
  void operator()(ResidueModel* m) const { ResidueModelDelete(m); }
};
using ModelPtr = std::unique_ptr<ResidueModel, ModelDeleter>;
using EntryPtr = std::unique_ptr<pdb_entry, void (*)(pdb_entry*)>;

EntryPtr read_entry(const char* name) {
  return EntryPtr(get_pdb((std::string(PROTKIT_TEST_DATA "/") + name).c_str(), 0, 0), free_pdb);
}

}  // namespace

// Flagaccess is a layer over ResidueModelSurface: on the process-wide model
// it gives the same numbers bit for bit, the same boxes, and leaves every
// radius exactly as it was.
TEST(ResidueModelSurface, FlagaccessIsTheSameComputation) {
  for (const char* name : {"1ubq.pdb", "1a0q.pdb", "incomplete.pdb"}) {
    SCOPED_TRACE(name);
    EntryPtr entry = read_entry(name);
    ASSERT_NE(entry, nullptr);
    ModelPtr own(ResidueModelRead(entry.get(), nullptr));
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(ResidueModelLoad(entry.get(), nullptr), own->nresidues);
    // Every radius of the process-wide model.
    auto radii = [] {
      std::vector<double> r;
      for (int j = 0; j < nsidechain; ++j) r.push_back(sidechain[j].radius);
      for (int i = 1; i <= lchain; ++i)
        for (const ModelAtom& a : chain[i].mainatom) r.push_back(a.radius);
      return r;
    };
    const std::vector<double> radii_before = radii();
    chain[2].flag = own->residues[2].flag = '!';

    std::vector<double> mainarea(4 * (lchain + 1)), sidearea(nsidechain), resarea(lchain + 1);
    ASSERT_EQ(FlagaccessAreas(2, nullptr, mainarea.data(), sidearea.data(), resarea.data()), 0);
    SurfaceOptions options = SurfaceDefaults;
    options.depth = 2;
    ASSERT_EQ(ResidueModelSurface(own.get(), &options), 0);

    EXPECT_EQ(radii(), radii_before);
    for (int i = 1; i <= lchain; ++i) {
      const ModelResidue& r = own->residues[i];
      EXPECT_EQ(resarea[i], r.area) << i;
      EXPECT_EQ(chain[i].access, r.access) << i;
      for (int k = 0; k < 4; ++k) EXPECT_EQ(mainarea[4 * i + k], r.mainarea[k]) << i;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(chain[i].boxlow[k], r.boxlow[k]) << i;
        EXPECT_EQ(chain[i].boxhigh[k], r.boxhigh[k]) << i;
      }
    }
    for (int j = 0; j < nsidechain; ++j) EXPECT_EQ(sidearea[j], own->sidearea[j]) << j;
    EXPECT_EQ(own->residues[2].area, 0.0);
    ResidueModelFree();
  }
}

// The probe is a parameter: radii taken 1.4 larger with probe 0 give what
// the radii as they are give with probe 1.4, bit for bit; and the model's
// radii are never written.
TEST(ResidueModelSurface, ProbeIsAddedWhereRadiiAreUsed) {
  EntryPtr entry = read_entry("1ubq.pdb");
  ASSERT_NE(entry, nullptr);
  ModelPtr plain(ResidueModelRead(entry.get(), nullptr)),
      enlarged(ResidueModelRead(entry.get(), nullptr));
  ASSERT_TRUE(plain && enlarged);
  for (int i = 1; i <= enlarged->nresidues; ++i)
    for (ModelAtom& a : enlarged->residues[i].mainatom) a.radius += RESIDUE_MODEL_PROBE;
  for (int j = 0; j < enlarged->nsidechain; ++j)
    enlarged->sidechain[j].radius += RESIDUE_MODEL_PROBE;
  const double first_radius = plain->sidechain[0].radius;

  SurfaceOptions options = SurfaceDefaults;
  options.depth = 2;
  ASSERT_EQ(ResidueModelSurface(plain.get(), &options), 0);
  options.probe = 0.0;
  ASSERT_EQ(ResidueModelSurface(enlarged.get(), &options), 0);
  EXPECT_EQ(plain->sidechain[0].radius, first_radius);
  double total = 0;
  for (int i = 1; i <= plain->nresidues; ++i) {
    EXPECT_EQ(plain->residues[i].area, enlarged->residues[i].area) << i;
    total += plain->residues[i].area;
  }
  EXPECT_GT(total, 4000.0);  // ubiquitin has some 4800 square angstrom

  // A larger probe buries more of every atom.
  options.probe = 3.0;
  ASSERT_EQ(ResidueModelSurface(plain.get(), &options), 0);
  double larger = 0;
  for (int i = 1; i <= plain->nresidues; ++i) larger += plain->residues[i].area;
  EXPECT_NE(larger, total);
}

TEST(ResidueModelSurface, NeighboursAndRefusals) {
  EntryPtr entry = read_entry("1ubq.pdb");
  ModelPtr model(ResidueModelRead(entry.get(), nullptr));
  ASSERT_NE(model, nullptr);
  ResidueModelCenters(model.get(), RESIDUE_MODEL_PROBE);
  std::vector<int> out(model->nresidues + 1);
  const ModelResidue& r10 = model->residues[10];
  const int count = ResidueModelNeighbours(model.get(), r10.boxlow, r10.boxhigh, out.data());
  ASSERT_GT(count, 1);
  EXPECT_TRUE(std::is_sorted(out.begin() + 1, out.begin() + count + 1));
  EXPECT_NE(std::find(out.begin() + 1, out.begin() + count + 1, 10), out.begin() + count + 1);
  model->residues[10].flag = '!';
  EXPECT_EQ(ResidueModelNeighbours(model.get(), r10.boxlow, r10.boxhigh, out.data()), count - 1);
  EXPECT_EQ(ResidueModelNeighbours(nullptr, r10.boxlow, r10.boxhigh, out.data()), 0);

  testing::internal::CaptureStderr();
  EXPECT_EQ(ResidueModelRead(nullptr, nullptr), nullptr);
  EXPECT_EQ(ResidueModelCreate(-1, 0), nullptr);
  EXPECT_EQ(ResidueModelSurface(nullptr, nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? ResidueModelRead(): No structure given\n"
            "? ResidueModelCreate(): Invalid counts (-1 residues, 0 side-chain atoms)\n"
            "? ResidueModelSurface(): No model given\n");
  ResidueModelDelete(nullptr);
}

namespace {

// One computation whose every per-atom area is pinned, bit for bit.
struct BitsCase {
  std::string pdb;
  std::string radii;  // "element", "occupancy", "bfactor" or a radius set
  int depth;
  std::string chains;  // "-" for all; else the chains computed (the others flagged '!')
  std::string hash;    // FNV-1a over the areas' bit patterns, in hex
  std::string total;   // the sum of the residue areas, as %a (a hint when the hash differs)
};

// tests/data/surface_bits.tsv: "pdb radii depth chains hash total" per line.
std::vector<BitsCase> read_bits_cases() {
  std::vector<BitsCase> out;
  std::ifstream in(PROTKIT_TEST_DATA "/surface_bits.tsv");
  EXPECT_TRUE(in) << "surface_bits.tsv";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    BitsCase c;
    if (f >> c.pdb >> c.radii >> c.depth >> c.chains >> c.hash >> c.total) out.push_back(c);
  }
  return out;
}

struct Bits {
  std::string hash, total;
};

// The areas of the case in model order (per residue its four main atoms,
// its side-chain atoms, its area and access), hashed byte by byte.
Bits surface_bits(const BitsCase& c, int threads) {
  EntryPtr entry = read_entry(c.pdb.c_str());
  EXPECT_NE(entry, nullptr);
  if (!entry) return {};
  ModelLoadOptions lo = ModelLoadDefaults;
  if (c.radii == "occupancy") {
    lo.radii = MODEL_RADII_OCCUPANCY;
  } else if (c.radii == "bfactor") {
    lo.radii = MODEL_RADII_BFACTOR;
  } else if (c.radii != "element") {
    lo.radii = MODEL_RADII_FUNCTION;
    lo.radius = SurfaceRadiusFunction;
    lo.radius_data = const_cast<char*>(c.radii.c_str());
  }
  testing::internal::CaptureStderr();
  ModelPtr model(ResidueModelRead(entry.get(), &lo));
  testing::internal::GetCapturedStderr();
  EXPECT_NE(model, nullptr);
  if (!model) return {};
  for (int i = 1; i <= model->nresidues; ++i) {
    ModelResidue& r = model->residues[i];
    r.flag = c.chains == "-" || c.chains.find(r.chain_id) != std::string::npos ? ' ' : '!';
  }
  SurfaceOptions options = SurfaceDefaults;
  options.depth = c.depth;
  options.threads = threads;
  EXPECT_EQ(ResidueModelSurface(model.get(), &options), 0);

  uint64_t h = 14695981039346656037ull;
  auto add = [&](const void* p, size_t n) {
    for (size_t b = 0; b < n; ++b)
      h = (h ^ static_cast<const unsigned char*>(p)[b]) * 1099511628211ull;
  };
  double total = 0;
  for (int i = 1; i <= model->nresidues; ++i) {
    const ModelResidue& r = model->residues[i];
    add(r.mainarea, sizeof r.mainarea);
    if (r.nside > 0) add(model->sidearea + r.firstside, sizeof(double) * r.nside);
    add(&r.area, sizeof r.area);
    add(&r.access, sizeof r.access);
    total += r.area;
  }
  char hex[32], sum[64];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  std::snprintf(sum, sizeof sum, "%a", total);
  return {hex, sum};
}

}  // namespace

// The areas of real structures at several depths and radius sets, on one
// thread and on several, exactly as they were recorded: any change to the
// arithmetic of a point or to the neighbours an atom sees shows here.
TEST(ResidueModelSurface, AreasStayTheSameBitForBit) {
  const auto cases = read_bits_cases();
  ASSERT_GE(cases.size(), 10u);
  for (const auto& c : cases) {
    for (int threads : {1, 3}) {
      SCOPED_TRACE(c.pdb + " " + c.radii + " depth " + std::to_string(c.depth) + " chains " +
                   c.chains + ", threads " + std::to_string(threads));
      const Bits got = surface_bits(c, threads);
      EXPECT_EQ(got.hash, c.hash) << "now: " << c.pdb << " " << c.radii << " " << c.depth << " "
                                  << c.chains << " " << got.hash << " " << got.total;
      EXPECT_EQ(got.total, c.total);
    }
  }
}
