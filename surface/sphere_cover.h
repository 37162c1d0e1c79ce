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

#define PROTKIT_HIDDEN __attribute__((visibility("hidden")))

namespace protkit::surface {

// Points handled together: one 512-bit register of doubles.
constexpr int kCoverBlock = 8;
// From this many blocks to the sphere (320 points) the calculator hands the
// entries over widest cap first, and the test tries the first two on every
// block before it looks whether the block is done.
constexpr int kEagerFromBlocks = 40;

// The sphere's points in structure-of-arrays form, padded with copies of
// the last point to a whole number of blocks (the padding is never counted).
struct SpherePoints {
  double* x;
  double* y;
  double* z;
  int npoints;  // the real points
  int nblocks;  // blocks of kCoverBlock points, the last one padded
};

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

}  // namespace protkit::surface

#endif
