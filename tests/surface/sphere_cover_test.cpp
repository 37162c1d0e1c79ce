// The covering test of the calculator, in each of its instruction-set
// versions, against the one-point-at-a-time test that defines it: the same
// sums bit for bit and the same marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "polyeder.h"
#include "sphere_cover.h"

namespace {

using namespace protkit::surface;

// Each point against the neighbour that covered the last covered point,
// then against every entry from 0 on.
double one_point_at_a_time(const Polyeder& p, const std::vector<std::array<double, 4>>& nb,
                           char* marks) {
  double sum = 0.0;
  int remembered = 0;
  const int n = static_cast<int>(nb.size());
  for (int i = 0; i < p.npoints; ++i) {
    const double* u = p.points[i];
    if (n > 0) {
      const double* e = nb[remembered].data();
      if (u[0] * e[0] + u[1] * e[1] + u[2] * e[2] > e[3]) continue;
      int k = 0;
      while (k < n && !(u[0] * nb[k][0] + u[1] * nb[k][1] + u[2] * nb[k][2] > nb[k][3])) ++k;
      if (k < n) {
        remembered = k;
        continue;
      }
    }
    sum += p.weights[i];
    marks[i] = 1;
  }
  return sum;
}

TEST(SphereCover, EveryVersionMatchesThePointByPointTest) {
  const CoverSet sets[] = {CoverSet::kSse2, CoverSet::kAvx2, CoverSet::kAvx512,
                           CoverSet::kPortable};
  const char* names[] = {"sse2", "avx2", "avx512", "portable"};
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(-4, 4), rad(0.5, 3.5);
  for (int depth = 0; depth <= 4; ++depth) {
    Polyeder* sphere = PolyederCreate(depth);
    ASSERT_NE(sphere, nullptr);
    SpherePoints points;
    ASSERT_TRUE(SpherePointsMake(&points, sphere->points, sphere->npoints));
    for (int count : {0, 1, 5, 40, 300}) {
      // Neighbours of a centre sphere of radius R at the origin, entries as
      // CASAddNeigbourAtom makes them; one plane goes exactly through a point.
      const double R = rad(rng);
      std::vector<std::array<double, 4>> nb;
      for (int k = 0; k < count; ++k) {
        const double x = pos(rng), y = pos(rng), z = pos(rng), r = rad(rng);
        const double dsq = x * x + y * y + z * z;
        nb.push_back({x, y, z, (R * R - r * r + dsq) / (2.0 * R)});
      }
      if (count > 0) {
        const double* u = sphere->points[sphere->npoints / 3];
        nb[0][3] = u[0] * nb[0][0] + u[1] * nb[0][1] + u[2] * nb[0][2];
      }
      std::vector<char> want(sphere->npoints, 0), got(sphere->npoints, 0);
      const double expected = one_point_at_a_time(*sphere, nb, want.data());
      for (int v = 0; v < 4; ++v) {
        if (!CoverSetRuns(sets[v])) continue;
        SCOPED_TRACE(std::string(names[v]) + ", depth " + std::to_string(depth) + ", " +
                     std::to_string(count) + " neighbours");
        std::fill(got.begin(), got.end(), 0);
        const double sum =
            UncoveredWeightWith(sets[v], points, reinterpret_cast<const double(*)[4]>(nb.data()),
                                count, sphere->weights, got.data());
        EXPECT_EQ(std::memcmp(&sum, &expected, sizeof sum), 0) << sum << " vs " << expected;
        EXPECT_EQ(got, want);
      }
    }
    SpherePointsFree(&points);
    PolyederDelete(sphere);
  }
}

// Entries of every kind: wide and narrow caps, caps beyond a half sphere,
// planes just inside and exactly through a point, entries too short, too
// long or not numbers. More than 64, so the sets take several words.
std::vector<std::array<double, 4>> awkward_entries(const Polyeder& sphere, std::mt19937& rng) {
  std::uniform_real_distribution<double> pos(-4, 4), rad(0.5, 3.5), unit(0, 1);
  const double R = rad(rng);
  std::vector<std::array<double, 4>> nb;
  for (int k = 0; k < 150; ++k) {
    const double x = pos(rng), y = pos(rng), z = pos(rng), r = rad(rng);
    nb.push_back({x, y, z, (R * R - r * r + x * x + y * y + z * z) / (2.0 * R)});
  }
  // Planes through points of the sphere, and a hair inside them.
  for (int k = 0; k < 40; ++k) {
    const double* u = sphere.points[static_cast<int>(unit(rng) * (sphere.npoints - 1))];
    std::array<double, 4> e = {pos(rng), pos(rng), pos(rng), 0.0};
    e[3] = u[0] * e[0] + u[1] * e[1] + u[2] * e[2];
    if (k % 2 == 1) e[3] = std::nextafter(e[3], -HUGE_VAL);
    nb.push_back(e);
  }
  const double nan = std::nan("");
  nb.push_back({1.0, 0.5, -0.2, -3.0});         // a neighbour holding the whole sphere
  nb.push_back({0.3, -0.2, 0.1, -0.01});        // just beyond a half sphere
  nb.push_back({1e-12, 2e-12, -1e-12, 1e-13});  // too short for single precision
  nb.push_back({1e20, -3e19, 2e19, 5e19});      // too long for it
  nb.push_back({nan, 1.0, 1.0, 0.5});
  nb.push_back({1.0, 1.0, 1.0, nan});
  nb.push_back({HUGE_VAL, 0.0, 0.0, 1.0});
  nb.push_back({0.0, 0.0, 0.0, 0.0});
  std::shuffle(nb.begin(), nb.end(), rng);
  return nb;
}

// An entry left out of a patch's set covers none of the patch's points.
TEST(SphereCover, PatchSetsLeaveOutOnlyEntriesThatCoverNothingThere) {
  std::mt19937 rng(5);
  for (int depth = 2; depth <= 4; ++depth) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    Polyeder* sphere = PolyederCreate(depth);
    ASSERT_NE(sphere, nullptr);
    SpherePoints points;
    ASSERT_TRUE(SpherePointsMake(&points, sphere->points, sphere->npoints));
    ASSERT_GT(points.npatches, 0);
    for (int round = 0; round < 5; ++round) {
      const auto nb = awkward_entries(*sphere, rng);
      const int n = static_cast<int>(nb.size());
      const int words = PatchWords(n);
      std::vector<std::uint64_t> bits(2 * static_cast<size_t>(points.npatches) * words);
      std::vector<float> work(PatchWork(n));
      PatchBits(points, reinterpret_cast<const double(*)[4]>(nb.data()), n, work.data(),
                bits.data());
      int left_out = 0;
      for (int p = 0; p < points.npatches; ++p) {
        const std::uint64_t* set = bits.data() + 2 * static_cast<size_t>(p) * words;
        const int first = p * kPatchBlocks * kCoverBlock;
        const int end = std::min(first + kPatchBlocks * kCoverBlock, sphere->npoints);
        for (int k = 0; k < n; ++k) {
          if ((set[k / 64] >> (k % 64)) & 1u) continue;
          ++left_out;
          for (int i = first; i < end; ++i) {
            const double* u = sphere->points[i];
            const auto& e = nb[k];
            EXPECT_FALSE(u[0] * e[0] + u[1] * e[1] + u[2] * e[2] > e[3])
                << "patch " << p << ", entry " << k << " (" << e[0] << ", " << e[1] << ", "
                << e[2] << ", " << e[3] << "), point " << i;
          }
        }
      }
      EXPECT_GT(left_out, n * points.npatches / 4);  // the sets do sort something out
    }
    SpherePointsFree(&points);
    PolyederDelete(sphere);
  }
}

// The test over patch sets gives the sums and marks of the test over all.
TEST(SphereCover, PatchedVersionsMatchThePointByPointTest) {
  const CoverSet sets[] = {CoverSet::kSse2, CoverSet::kAvx2, CoverSet::kAvx512,
                           CoverSet::kPortable};
  const char* names[] = {"sse2", "avx2", "avx512", "portable"};
  std::mt19937 rng(17);
  for (int depth = 2; depth <= 4; ++depth) {
    Polyeder* sphere = PolyederCreate(depth);
    ASSERT_NE(sphere, nullptr);
    SpherePoints points;
    ASSERT_TRUE(SpherePointsMake(&points, sphere->points, sphere->npoints));
    for (int count : {1, 2, 40, 64, 65, 198}) {
      auto nb = awkward_entries(*sphere, rng);
      nb.resize(count);
      std::vector<std::uint64_t> bits(2 * static_cast<size_t>(points.npatches) * PatchWords(count));
      std::vector<float> work(PatchWork(count));
      const auto* entries = reinterpret_cast<const double(*)[4]>(nb.data());
      PatchBits(points, entries, count, work.data(), bits.data());
      std::vector<char> want(sphere->npoints, 0), got(sphere->npoints, 0);
      const double expected = one_point_at_a_time(*sphere, nb, want.data());
      for (int v = 0; v < 4; ++v) {
        if (!CoverSetRuns(sets[v])) continue;
        SCOPED_TRACE(std::string(names[v]) + ", depth " + std::to_string(depth) + ", " +
                     std::to_string(count) + " neighbours");
        std::fill(got.begin(), got.end(), 0);
        const double sum = UncoveredWeightPatchedWith(sets[v], points, entries, count,
                                                      bits.data(), sphere->weights, got.data());
        EXPECT_EQ(std::memcmp(&sum, &expected, sizeof sum), 0) << sum << " vs " << expected;
        EXPECT_EQ(got, want);
      }
    }
    SpherePointsFree(&points);
    PolyederDelete(sphere);
  }
}

// The portable version is always there; the vector ones on x86-64 only,
// and not under PROTKIT_KERNELS=portable (tests/surface/CMakeLists.txt runs
// this test a second time so).
TEST(SphereCover, VersionsInUse) {
  const char* choice = std::getenv("PROTKIT_KERNELS");
  const bool forced = choice != nullptr && std::strcmp(choice, "portable") == 0;
  EXPECT_TRUE(CoverSetRuns(CoverSet::kPortable));
#if defined(__x86_64__)
  EXPECT_EQ(CoverSetRuns(CoverSet::kSse2), !forced);
#else
  EXPECT_FALSE(CoverSetRuns(CoverSet::kSse2));
#endif
  if (forced || !CoverSetRuns(CoverSet::kSse2)) {
    EXPECT_FALSE(CoverSetRuns(CoverSet::kAvx2));
    EXPECT_FALSE(CoverSetRuns(CoverSet::kAvx512));
  }
}

}  // namespace
