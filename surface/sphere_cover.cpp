// The covering test over blocks of eight points. Compiled with
// -ffp-contract=off (surface/CMakeLists.txt): a fused multiply-add would
// round differently from the separate products and sums that define a
// point's answer.
#include "sphere_cover.h"

#include "cpu_features.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(PROTKIT_X86_KERNELS)
#include <immintrin.h>
#endif

namespace protkit::surface {
namespace {

// Stores sphere points in padded, aligned arrays and adds up the weights of those that no
// neighbour entry covers. Each instruction set has a namespace with its own Block, load and
// covers, and the shared body header is included in each of them. UncoveredWeight and
// UncoveredWeightPatched ask widest_set for a version and pass it to the With functions, which
// pick the namespace. SpherePointsMake has to fill the points first; on fine spheres it also
// prepares the patches.
constexpr size_t kAlign = 64;

// aligned_alloc wants a size that is a multiple of the alignment. A block is 8 doubles of 8 bytes,
// 64 in all, so whole blocks meet that.
double* padded_copy(int nblocks) {
  return static_cast<double*>(
      std::aligned_alloc(kAlign, static_cast<size_t>(nblocks) * kCoverBlock * sizeof(double)));
}

// One version for each instruction set; each is compiled for its set alone
// (PROTKIT_COVER_TARGET on every function of the version) and chosen at run
// time by UncoveredWeight.
#if defined(PROTKIT_X86_KERNELS)
namespace avx512 {
#define PROTKIT_COVER_TARGET __attribute__((target("avx512f")))
struct Block {
  __m512d x, y, z;
};
// These loads need 64-byte alignment, so `first` must be a multiple of 8, the start of a block.
PROTKIT_COVER_TARGET inline Block load(const SpherePoints& s, int first) {
  return {_mm512_load_pd(s.x + first), _mm512_load_pd(s.y + first), _mm512_load_pd(s.z + first)};
}
PROTKIT_COVER_TARGET inline unsigned covers(const Block& p, const double* e) {
  const __m512d dot = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(p.x, _mm512_set1_pd(e[0])),
                                                  _mm512_mul_pd(p.y, _mm512_set1_pd(e[1]))),
                                    _mm512_mul_pd(p.z, _mm512_set1_pd(e[2])));
  // Bit j of the result stands for point j of the block. The comparison is strict and false for
  // NaN, as with a plain > on doubles.
  return _mm512_cmp_pd_mask(dot, _mm512_set1_pd(e[3]), _CMP_GT_OQ);
}
#include "sphere_cover_body.h"
#undef PROTKIT_COVER_TARGET
}  // namespace avx512

namespace avx2 {
#define PROTKIT_COVER_TARGET __attribute__((target("avx2")))
struct Block {
  __m256d x[2], y[2], z[2];
};
// Half h holds points 4h to 4h + 3 of the block.
PROTKIT_COVER_TARGET inline Block load(const SpherePoints& s, int first) {
  Block p;
  for (int h = 0; h < 2; ++h) {
    p.x[h] = _mm256_load_pd(s.x + first + 4 * h);
    p.y[h] = _mm256_load_pd(s.y + first + 4 * h);
    p.z[h] = _mm256_load_pd(s.z + first + 4 * h);
  }
  return p;
}
PROTKIT_COVER_TARGET inline unsigned covers(const Block& p, const double* e) {
  const __m256d e0 = _mm256_set1_pd(e[0]), e1 = _mm256_set1_pd(e[1]), e2 = _mm256_set1_pd(e[2]);
  const __m256d w = _mm256_set1_pd(e[3]);
  unsigned bits = 0;
  for (int h = 0; h < 2; ++h) {
    const __m256d dot =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(p.x[h], e0), _mm256_mul_pd(p.y[h], e1)),
                      _mm256_mul_pd(p.z[h], e2));
    // Each half yields four bits, and the upper half moves up by four. With points 1 and 6 covered
    // the halves give 2 and 4, so the result is 2 | 4 << 4 = 0x42, the same layout as the AVX-512
    // mask.
    bits |= static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(dot, w, _CMP_GT_OQ))) << (4 * h);
  }
  return bits;
}
#include "sphere_cover_body.h"
#undef PROTKIT_COVER_TARGET
}  // namespace avx2

// Any x86-64: SSE2, two points to a register.
namespace sse2 {
#define PROTKIT_COVER_TARGET
struct Block {
  __m128d x[4], y[4], z[4];
};
// Register h holds points 2h and 2h + 1, so `first` must keep the 16-byte alignment that these
// loads require.
PROTKIT_COVER_TARGET inline Block load(const SpherePoints& s, int first) {
  Block p;
  for (int h = 0; h < 4; ++h) {
    p.x[h] = _mm_load_pd(s.x + first + 2 * h);
    p.y[h] = _mm_load_pd(s.y + first + 2 * h);
    p.z[h] = _mm_load_pd(s.z + first + 2 * h);
  }
  return p;
}
PROTKIT_COVER_TARGET inline unsigned covers(const Block& p, const double* e) {
  const __m128d e0 = _mm_set1_pd(e[0]), e1 = _mm_set1_pd(e[1]), e2 = _mm_set1_pd(e[2]);
  const __m128d w = _mm_set1_pd(e[3]);
  unsigned bits = 0;
  for (int h = 0; h < 4; ++h) {
    const __m128d dot = _mm_add_pd(_mm_add_pd(_mm_mul_pd(p.x[h], e0), _mm_mul_pd(p.y[h], e1)),
                                   _mm_mul_pd(p.z[h], e2));
    // Two bits from each pair: point 5 is the second lane of pair 2, which gives 2 << 4, bit 5.
    bits |= static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(dot, w))) << (2 * h);
  }
  return bits;
}
#include "sphere_cover_body.h"
#undef PROTKIT_COVER_TARGET
}  // namespace sse2
#endif

// Any processor: the same products, sums and comparison, one point at a
// time.
namespace portable {
#define PROTKIT_COVER_TARGET
struct Block {
  double x[kCoverBlock], y[kCoverBlock], z[kCoverBlock];
};
inline Block load(const SpherePoints& s, int first) {
  Block p;
  for (int j = 0; j < kCoverBlock; ++j) {
    p.x[j] = s.x[first + j];
    p.y[j] = s.y[first + j];
    p.z[j] = s.z[first + j];
  }
  return p;
}
inline unsigned covers(const Block& p, const double* e) {
  unsigned bits = 0;
  for (int j = 0; j < kCoverBlock; ++j) {
    // The grouping, x and y first and then z, is that of the vector versions. Another order could
    // round differently and change the answer for a point close to the limit.
    const double dot = (p.x[j] * e[0] + p.y[j] * e[1]) + p.z[j] * e[2];
    bits |= static_cast<unsigned>(dot > e[3]) << j;
  }
  return bits;
}
#include "sphere_cover_body.h"
#undef PROTKIT_COVER_TARGET
}  // namespace portable

// The patches of a fine sphere: the middle of each run of kPatchBlocks
// blocks and the widest angle from a middle to a point of its patch, with a
// margin far above rounding. Leaves npatches 0 on coarse spheres or when
// memory runs out (the calculator then tests every entry).
void make_patches(SpherePoints* s) {
  if (s->nblocks < kEagerFromBlocks) return;
  // Rounded up, so 41 blocks make 21 patches, the last with a single block.
  const int np = (s->nblocks + kPatchBlocks - 1) / kPatchBlocks;
  const size_t bytes = static_cast<size_t>(np) * sizeof(float);
  s->patch_x = static_cast<float*>(std::malloc(bytes));
  s->patch_y = static_cast<float*>(std::malloc(bytes));
  s->patch_z = static_cast<float*>(std::malloc(bytes));
  // Whatever was allocated stays in the struct for SpherePointsFree to release, and npatches is
  // still 0.
  if (s->patch_x == nullptr || s->patch_y == nullptr || s->patch_z == nullptr) return;
  constexpr double kMargin = 1e-4;  // radians
  double widest = 0.0;
  for (int p = 0; p < np; ++p) {
    const int first = p * kPatchBlocks * kCoverBlock;
    // Stops at the real points, so the padding copies do not pull the middle towards the last
    // point. With 325 points the last patch runs from 320 to 324.
    const int end = std::min(first + kPatchBlocks * kCoverBlock, s->npoints);
    double c[3] = {0.0, 0.0, 0.0};
    for (int i = first; i < end; ++i) {
      c[0] += s->x[i];
      c[1] += s->y[i];
      c[2] += s->z[i];
    }
    const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // Points that cancel out have no middle direction to scale to. Written this way round, the
    // test also stops on NaN.
    if (!(len > 0.0)) return;
    for (double& a : c) a /= len;
    // The smallest cosine belongs to the point farthest from the middle, because the cosine falls
    // as the angle grows.
    double least = 1.0;
    for (int i = first; i < end; ++i)
      least = std::min(least, c[0] * s->x[i] + c[1] * s->y[i] + c[2] * s->z[i]);
    // Rounding can push a product of unit vectors just past 1, where acos gives NaN, hence the
    // clamp. The margin also takes up the rounding of the middle to float below.
    widest = std::max(widest, std::acos(std::max(-1.0, std::min(1.0, least))) + kMargin);
    s->patch_x[p] = static_cast<float>(c[0]);
    s->patch_y[p] = static_cast<float>(c[1]);
    s->patch_z[p] = static_cast<float>(c[2]);
  }
  // A patch reaching a quarter circle round would need the far side of the
  // caps too; spheres this fine never have one.
  if (!(widest < 1.0)) return;
  s->patch_cos = std::cos(widest);
  s->patch_sin = std::sin(widest);
  // Set last, so that every earlier return leaves the sphere marked as having no patches.
  s->npatches = np;
}

}  // namespace

// Overwrites *s without releasing what it held, so a filled one must go through SpherePointsFree
// first. With no points it succeeds and leaves everything zero.
bool SpherePointsMake(SpherePoints* s, const double (*points)[3], int npoints) {
  *s = SpherePoints{};
  if (npoints <= 0) return true;
  // 12 points need (12 + 7) / 8 = 2 blocks; slots 12 to 15 are then filled with copies of point
  // 11.
  const int nblocks = (npoints + kCoverBlock - 1) / kCoverBlock;
  s->x = padded_copy(nblocks);
  s->y = padded_copy(nblocks);
  s->z = padded_copy(nblocks);
  if (s->x == nullptr || s->y == nullptr || s->z == nullptr) {
    SpherePointsFree(s);
    return false;
  }
  for (int i = 0; i < nblocks * kCoverBlock; ++i) {
    const double* p = points[i < npoints ? i : npoints - 1];
    s->x[i] = p[0];
    s->y[i] = p[1];
    s->z[i] = p[2];
  }
  // Both counts must be set before make_patches, which reads them. Its failure is not passed on,
  // since the points are usable without patches.
  s->npoints = npoints;
  s->nblocks = nblocks;
  make_patches(s);
  return true;
}

// Also used on a half-filled struct, as free() accepts NULL. Zeroing it afterwards makes a second
// call harmless.
void SpherePointsFree(SpherePoints* s) {
  std::free(s->x);
  std::free(s->y);
  std::free(s->z);
  std::free(s->patch_x);
  std::free(s->patch_y);
  std::free(s->patch_z);
  *s = SpherePoints{};
}

bool CoverSetRuns(CoverSet set) {
  switch (set) {
    case CoverSet::kAvx512:
      return cpu_features().avx512f;
    case CoverSet::kAvx2:
      return cpu_features().avx2;
    case CoverSet::kSse2:
      return cpu_features().sse2;
    case CoverSet::kPortable:
      return true;
  }
  return false;
}

// In a build without the x86 versions every value of `set` falls through to the portable one.
double UncoveredWeightWith(CoverSet set, const SpherePoints& s, const double (*neighbours)[4],
                           int n, const double* weights, char* marks) {
  switch (set) {
#if defined(PROTKIT_X86_KERNELS)
    case CoverSet::kAvx512:
      return avx512::uncovered_weight(s, neighbours, n, weights, marks);
    case CoverSet::kAvx2:
      return avx2::uncovered_weight(s, neighbours, n, weights, marks);
    case CoverSet::kSse2:
      return sse2::uncovered_weight(s, neighbours, n, weights, marks);
#endif
    default:
      break;
  }
  return portable::uncovered_weight(s, neighbours, n, weights, marks);
}

// Chooses in the same way as UncoveredWeightWith, so a given set names the same version in both.
double UncoveredWeightPatchedWith(CoverSet set, const SpherePoints& s,
                                  const double (*neighbours)[4], int n,
                                  const std::uint64_t* bits, const double* weights, char* marks) {
  switch (set) {
#if defined(PROTKIT_X86_KERNELS)
    case CoverSet::kAvx512:
      return avx512::uncovered_weight_patched(s, neighbours, n, bits, weights, marks);
    case CoverSet::kAvx2:
      return avx2::uncovered_weight_patched(s, neighbours, n, bits, weights, marks);
    case CoverSet::kSse2:
      return sse2::uncovered_weight_patched(s, neighbours, n, bits, weights, marks);
#endif
    default:
      break;
  }
  return portable::uncovered_weight_patched(s, neighbours, n, bits, weights, marks);
}

namespace {
CoverSet widest_set() {
  // Tried from widest to narrowest, once: the static keeps the first answer for the rest of the
  // run, and its initialization is thread-safe in C++.
  static const CoverSet set = CoverSetRuns(CoverSet::kAvx512) ? CoverSet::kAvx512
                              : CoverSetRuns(CoverSet::kAvx2) ? CoverSet::kAvx2
                              : CoverSetRuns(CoverSet::kSse2) ? CoverSet::kSse2
                                                              : CoverSet::kPortable;
  return set;
}
}  // namespace

double UncoveredWeight(const SpherePoints& s, const double (*neighbours)[4], int n,
                       const double* weights, char* marks) {
  return UncoveredWeightWith(widest_set(), s, neighbours, n, weights, marks);
}

double UncoveredWeightPatched(const SpherePoints& s, const double (*neighbours)[4], int n,
                              const std::uint64_t* bits, const double* weights, char* marks) {
  return UncoveredWeightPatchedWith(widest_set(), s, neighbours, n, bits, weights, marks);
}

}  // namespace protkit::surface
