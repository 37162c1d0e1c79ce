// Lee-Richards areas: exact answers for lone and paired spheres, the
// options' errors, and real proteins against Debian's freesasa program at
// the same slices and radii.
#include <protkit/leerichards.h>
#include <protkit/residue_model.h>
#include <protkit/structfile.h>
#include <protkit/surfacetables.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double area_of(const std::vector<double>& xyz, const std::vector<double>& radii, int slices,
               double probe = 0.0, int threads = 1, std::vector<double>* each = nullptr) {
  LeeRichardsOptions o = LeeRichardsDefaults;
  o.slices = slices;
  o.probe = probe;
  o.threads = threads;
  std::vector<double> areas(radii.size());
  EXPECT_EQ(LeeRichardsAreas(static_cast<int>(radii.size()), xyz.data(), radii.data(), &o,
                             areas.data()),
            0);
  double total = 0;
  for (double a : areas) total += a;
  if (each != nullptr) *each = areas;
  return total;
}

TEST(LeeRichards, LoneSphereIsWholeWhateverTheSlices) {
  for (int slices : {1, 2, 7, 20, 100}) {
    SCOPED_TRACE(slices);
    EXPECT_NEAR(area_of({1, 2, 3}, {1.7}, slices, 1.4), 4 * kPi * 3.1 * 3.1, 1e-9);
  }
}

// Two overlapping spheres: each keeps 2 pi R (R + a), a the distance from its
// centre to the plane of the circle where they meet.
TEST(LeeRichards, TwoSpheresApproachTheExactArea) {
  struct Case {
    double r1, r2, d;
  };
  const Case cases[] = {{1.0, 1.0, 1.0}, {2.0, 1.0, 2.5}, {1.5, 3.0, 2.0}, {1.0, 1.0, 1.999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    std::vector<double> each;
    // The pair along a slanted line, so the planes cut both at odd heights.
    const double u[3] = {0.48, 0.6, 0.64};
    area_of({0, 0, 0, c.d * u[0], c.d * u[1], c.d * u[2]}, {c.r1, c.r2}, 2000, 0.0, 1, &each);
    const double a1 = (c.d * c.d + c.r1 * c.r1 - c.r2 * c.r2) / (2 * c.d);
    const double a2 = c.d - a1;
    EXPECT_NEAR(each[0], 2 * kPi * c.r1 * (c.r1 + a1), 1e-4 * each[0]);
    EXPECT_NEAR(each[1], 2 * kPi * c.r2 * (c.r2 + a2), 1e-4 * each[1]);
  }
  // The pair straight up (no direction in the planes) and side by side in
  // one plane: whole planes covered or not, and arcs at every height; within
  // one slab's area of the exact answer.
  const double lines[2][3] = {{0.0, 0.0, 1.0}, {0.6, 0.8, 0.0}};
  for (const auto& u : lines) {
    SCOPED_TRACE(u[2]);
    const double d = 1.2, r = 1.0;
    std::vector<double> each;
    area_of({0, 0, 0, d * u[0], d * u[1], d * u[2]}, {r, r}, 2000, 0.0, 1, &each);
    for (double area : each) EXPECT_NEAR(area, 2 * kPi * r * (r + d / 2), 2 * kPi * r * (2 * r / 2000));
  }
  // One sphere inside the other: the inner one has no surface left, the
  // outer one all of it.
  std::vector<double> each;
  area_of({0, 0, 0, 0.5, 0, 0}, {3.0, 1.0}, 20, 0.0, 1, &each);
  EXPECT_NEAR(each[0], 4 * kPi * 9.0, 1e-9);
  EXPECT_EQ(each[1], 0.0);
}

TEST(LeeRichards, OddAtomsAndBadArguments) {
  // No sphere (radius plus probe 0), a radius that is not a number, and two
  // atoms at one place, which do not see each other.
  std::vector<double> each;
  area_of({0, 0, 0, 9, 9, 9, 20, 0, 0, 20, 0, 0}, {1.0, NAN, 1.0, 1.0}, 10, 0.0, 1, &each);
  EXPECT_NEAR(each[0], 4 * kPi, 1e-12);
  EXPECT_TRUE(std::isnan(each[1]));
  EXPECT_NEAR(each[2], 4 * kPi, 1e-12);
  EXPECT_EQ(area_of({0, 0, 0}, {-1.4}, 10, 1.4), 0.0);
  // Atoms far apart make a grid of many cells; a spread wider than any grid
  // takes larger cells and misses no neighbour.
  EXPECT_NEAR(area_of({0, 0, 0, 1e7, 0, 0, 1e7 + 1, 0, 0}, {1, 1, 1}, 200),
              4 * kPi + 2 * 2 * kPi * 1.5, 1e-3);
  EXPECT_NEAR(area_of({-1e300, 0, 0, 1e300, 0, 0}, {1, 1}, 5), 8 * kPi, 1e-9);

  double xyz[3] = {0, 0, 0}, r[1] = {1}, out[1];
  LeeRichardsOptions o = LeeRichardsDefaults;
  o.slices = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LeeRichardsAreas(1, xyz, r, &o, out), -1);
  o = LeeRichardsDefaults;
  o.probe = -0.1;
  EXPECT_EQ(LeeRichardsAreas(1, xyz, r, &o, out), -1);
  EXPECT_EQ(LeeRichardsAreas(1, nullptr, r, nullptr, out), -1);
  EXPECT_EQ(LeeRichardsAreas(-1, xyz, r, nullptr, out), -1);
  EXPECT_EQ(ResidueModelLeeRichards(nullptr, nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? LeeRichardsAreas(): The slice count must be 1 or more\n"
            "? LeeRichardsAreas(): The probe radius must be 0 or more\n"
            "? LeeRichardsAreas(): No array given\n"
            "? LeeRichardsAreas(): The atom count is negative\n"
            "? ResidueModelLeeRichards(): No model given\n");
  EXPECT_EQ(LeeRichardsAreas(0, nullptr, nullptr, nullptr, nullptr), 0);
}

struct ModelDeleter {
  void operator()(ResidueModel* m) const { ResidueModelDelete(m); }
};
using ModelPtr = std::unique_ptr<ResidueModel, ModelDeleter>;

ModelPtr read_model(const std::string& file, const char* set) {
  const std::string path = std::string(PROTKIT_TEST_DATA "/") + file;
  pdb_entry* entry = get_pdb(path.c_str(), 0, 0);
  EXPECT_NE(entry, nullptr) << path;
  if (entry == nullptr) return nullptr;
  ModelLoadOptions lo = ModelLoadDefaults;
  lo.radii = MODEL_RADII_FUNCTION;
  lo.radius = SurfaceRadiusFunction;
  lo.radius_data = const_cast<char*>(set);
  lo.skip_hydrogens = 1;
  std::FILE* quiet = std::fopen("/dev/null", "w");
  lo.messages = quiet;
  ModelPtr model(ResidueModelRead(entry, &lo));
  std::fclose(quiet);
  free_pdb(entry);
  return model;
}

TEST(LeeRichards, ThreadsGiveTheSameAreasBitForBit) {
  const ModelPtr model = read_model("3nig.pdb", "protor");
  ASSERT_TRUE(model);
  LeeRichardsOptions o = LeeRichardsDefaults;
  ASSERT_EQ(ResidueModelLeeRichards(model.get(), &o), 0);
  std::vector<double> one;
  for (int i = 1; i <= model->nresidues; ++i) one.push_back(model->residues[i].area);
  o.threads = 4;
  ASSERT_EQ(ResidueModelLeeRichards(model.get(), &o), 0);
  for (int i = 1; i <= model->nresidues; ++i)
    ASSERT_EQ(model->residues[i].area, one[static_cast<size_t>(i - 1)]) << i;
}

// The bits of every residue's area, pinned: each vector version of the arc
// kernel, its portable version (tests/surface/CMakeLists.txt runs this test
// once more with PROTKIT_KERNELS=portable) and every thread count give
// them. They move only when the arithmetic does.
TEST(LeeRichards, AreasStayTheSameBitForBit) {
  struct Case {
    const char* file;
    const char* set;
    int slices;
    std::uint64_t hash;
    double total;
  };
  const Case cases[] = {
      {"1ubq.pdb", "protor", 20, 0x570a3768ff1f5f4au, 0x1.2c40e34f12e07p+12},
      {"3nig.pdb", "protor", 20, 0x12eaaf72188f182bu, 0x1.b0c047fad087cp+16},
      {"1lzh.pdb", "naccess", 5, 0x9a41b7ff0dcec903u, 0x1.c4097f9b692c3p+13},
      {"1A8O.pdb", "naccess", 100, 0x56654b6647d111cfu, 0x1.2fb754f146414p+12},
  };
  for (const Case& c : cases) {
    for (int threads : {1, 3}) {
      SCOPED_TRACE(std::string(c.file) + " " + c.set + " " + std::to_string(c.slices) +
                   " slices, threads " + std::to_string(threads));
      const ModelPtr model = read_model(c.file, c.set);
      ASSERT_TRUE(model);
      LeeRichardsOptions o = LeeRichardsDefaults;
      o.slices = c.slices;
      o.threads = threads;
      ASSERT_EQ(ResidueModelLeeRichards(model.get(), &o), 0);
      std::uint64_t hash = 1469598103934665603u;  // FNV-1a over the areas' bytes
      double total = 0;
      for (int i = 1; i <= model->nresidues; ++i) {
        const double area = model->residues[i].area;
        std::uint64_t bits;
        std::memcpy(&bits, &area, sizeof bits);
        for (int b = 0; b < 8; ++b) hash = (hash ^ ((bits >> (8 * b)) & 0xffu)) * 1099511628211u;
        total += area;
      }
      EXPECT_EQ(hash, c.hash) << std::hex << "now: 0x" << hash << std::hexfloat << " " << total;
      EXPECT_EQ(total, c.total) << std::hexfloat << total;
    }
  }
}

// freesasa's residue areas ("SEQ A    1  MET :   54.39"), by chain and
// number with insertion code, and its total.
struct Reference {
  std::map<std::pair<char, std::string>, double> residues;
  double total = 0;
};

Reference freesasa(const std::vector<std::string>& args) {
  const test_support::Outcome run = test_support::run_program("/usr/bin/freesasa", args);
  EXPECT_EQ(run.status, 0) << run.err;
  Reference ref;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::string tag, chain, number, name, colon;
    double area = 0;
    if (line.rfind("SEQ ", 0) == 0 && (f >> tag >> chain >> number >> name >> colon >> area)) {
      ref.residues[{chain[0], number}] = area;
      ref.total += area;
    }
  }
  return ref;
}

// The same structure, radii and slices as freesasa: within 0.1% in total
// and 1 square angstrom per residue.
TEST(LeeRichards, AgreesWithFreesasa) {
  struct Case {
    const char* file;
    const char* set;
    int slices;
  };
  const Case cases[] = {{"1ubq.pdb", "protor", 20}, {"1A8O.pdb", "naccess", 20},
                        {"3nig.pdb", "protor", 20}, {"1lzh.pdb", "naccess", 5},
                        {"1ubq.pdb", "naccess", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.set + " " + std::to_string(c.slices));
    const ModelPtr model = read_model(c.file, c.set);
    ASSERT_TRUE(model);
    LeeRichardsOptions o = LeeRichardsDefaults;
    o.slices = c.slices;
    o.threads = 2;
    ASSERT_EQ(ResidueModelLeeRichards(model.get(), &o), 0);
    const Reference ref = freesasa(
        {"--lee-richards", "--resolution=" + std::to_string(c.slices), "--n-threads=1",
         std::string("--config-file=/usr/share/freesasa/") + c.set + ".config", "--format=seq",
         std::string(PROTKIT_TEST_DATA "/") + c.file});
    ASSERT_FALSE(ref.residues.empty());
    double total = 0, worst = 0;
    size_t matched = 0;
    for (int i = 1; i <= model->nresidues; ++i) {
      const ModelResidue& r = model->residues[i];
      total += r.area;
      std::string number = std::to_string(r.res_num);
      if (r.ins_code != ' ') number += r.ins_code;
      const auto hit = ref.residues.find({r.chain_id, number});
      if (hit == ref.residues.end()) continue;
      ++matched;
      worst = std::max(worst, std::fabs(hit->second - r.area));
      EXPECT_NEAR(r.area, hit->second, 1.0) << r.chain_id << " " << number << " " << r.name;
    }
    EXPECT_EQ(matched, ref.residues.size());
    EXPECT_NEAR(total, ref.total, 1e-3 * ref.total);
    RecordProperty(std::string(c.file) + "_worst_residue", std::to_string(worst));
  }
}

}  // namespace
