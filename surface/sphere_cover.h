// The covering test of the surface calculator, eight sphere points at a
// time. Private to the spherearea library.
//
// A point u is covered by a neighbour entry (e, w) when
// (u.x * e.x + u.y * e.y) + u.z * e.z > w, the same products and sums in the
// same order as a test of one point at a time, so every point gets the same
// answer bit for bit; whether a point is covered does not depend on the
// order the neighbours are tried in, only how soon the answer is known.
#ifndef PROTKIT_SURFACE_SPHERE_COVER_H
#define PROTKIT_SURFACE_SPHERE_COVER_H

#include <cstdint>

#define PROTKIT_HIDDEN __attribute__((visibility("hidden")))

namespace protkit::surface {

// Points handled together: one 512-bit register of doubles.
constexpr int kCoverBlock = 8;
// From this many blocks to the sphere (320 points) the calculator tests the
// points patch by patch (below); when it has no memory for the patch sets
// it hands the entries over widest cap first instead, and the test tries
// the first two on every block before it looks whether the block is done.
constexpr int kEagerFromBlocks = 40;

// Blocks taken together as one patch of the sphere when the calculator
// sorts out which neighbours can reach which part of it.
constexpr int kPatchBlocks = 2;

// The sphere's points in structure-of-arrays form, padded with copies of
// the last point to a whole number of blocks (the padding is never counted).
// On fine spheres (kEagerFromBlocks blocks or more) each run of kPatchBlocks
// blocks is also a patch: the unit vector towards the middle of its points
// and, for all patches alike, the cosine and sine of an angle a little
// wider than any point lies from its patch's middle.
struct SpherePoints {
  double* x;
  double* y;
  double* z;
  int npoints;  // the real points
  int nblocks;  // blocks of kCoverBlock points, the last one padded
  float* patch_x;
  float* patch_y;
  float* patch_z;
  int npatches;  // 0 when the sphere is too coarse for patches to pay
  double patch_cos, patch_sin;
};

// For every patch, a set of the entries (bit k of word k / 64 for entry
// k) whose caps may reach one of its points: an entry left out covers none
// of them, so testing only those in the set decides every point as testing
// all would. Then, the set of those whose caps hold the patch's middle with
// room to spare, the likeliest to cover all of it. bits has room for
// npatches x 2 x PatchWords(n) words, work for PatchWork(n) floats.
inline int PatchWords(int n) { return (n + 63) / 64; }
inline int PatchWork(int n) { return 5 * ((n + 7) / 8 * 8); }
PROTKIT_HIDDEN void PatchBits(const SpherePoints& s, const double (*neighbours)[4], int n,
                              float* work, std::uint64_t* bits);
PROTKIT_HIDDEN void PatchLists(const SpherePoints& s, const double (*neighbours)[4], int n,
                               int* lists, int stride, int* counts);

// Fills a new copy of the npoints unit vectors; false when memory runs out
// (nothing is left allocated then).
PROTKIT_HIDDEN bool SpherePointsMake(SpherePoints* s, const double (*points)[3], int npoints);
PROTKIT_HIDDEN void SpherePointsFree(SpherePoints* s);

// The sum, in point order, of weights[i] over the points i that none of the
// n neighbour entries covers; sets marks[i] = 1 for those points and leaves
// the other marks alone. The CPU's widest vectors are chosen at run time
// (the portable version where there are none, or when PROTKIT_KERNELS
// says so: cpu_features.h).
PROTKIT_HIDDEN double UncoveredWeight(const SpherePoints& s, const double (*neighbours)[4], int n,
                                      const double* weights, char* marks);

// UncoveredWeight over the patch sets PatchBits made from the same
// entries: the same sum and marks, with fewer tests.
PROTKIT_HIDDEN double UncoveredWeightPatched(const SpherePoints& s, const double (*neighbours)[4],
                                             int n, const std::uint64_t* bits,
                                             const double* weights, char* marks);

// The versions UncoveredWeight chooses from, for the tests to compare; all
// but kPortable exist on x86-64 only.
enum class CoverSet { kSse2, kAvx2, kAvx512, kPortable };
// Whether the version is in use here: built for this processor, run by this
// CPU, and not set aside by PROTKIT_KERNELS.
PROTKIT_HIDDEN bool CoverSetRuns(CoverSet set);
// UncoveredWeight with the version given (which must run here).
PROTKIT_HIDDEN double UncoveredWeightWith(CoverSet set, const SpherePoints& s,
                                          const double (*neighbours)[4], int n,
                                          const double* weights, char* marks);

PROTKIT_HIDDEN double UncoveredWeightPatchedWith(CoverSet set, const SpherePoints& s,
                                                 const double (*neighbours)[4], int n,
                                                 const std::uint64_t* bits,
                                                 const double* weights, char* marks);

}  // namespace protkit::surface

#endif
