// Which neighbour entries can reach which patch of the sphere. A cap of
// half-angle a around the entry's direction reaches a point of a patch
// whose points lie within t of its middle c only when the angle from c to
// the entry is below a + t, that is when c . e > |e| cos(a + t) =
// w cos t - sqrt(|e|^2 - w^2) sin t. The test runs in single precision
// with a slack well above its rounding, and t is a little wider than any
// patch, so a doubtful entry is kept: keeping too many costs a test,
// leaving one out would change an answer. Whatever version of the test
// runs, the points' answers are those of the exact test.
#include "sphere_cover.h"

#include "cpu_features.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(PROTKIT_X86_KERNELS)
#include <immintrin.h>
#endif

namespace protkit::surface {

namespace {

// Entries outside these squared lengths (and those that are not numbers)
// are kept everywhere rather than trusted to single precision.
constexpr double kShortest2 = 1e-20;
constexpr double kLongest2 = 1e30;
// Slack of the single-precision test, relative to the entry's length (its
// rounding is below 1e-6 of it).
constexpr double kSlack = 1e-5;

// The entries in single precision, eight to a row: x, y, z, the reach (the
// least c . e of a patch the cap can get to) and the hold (the least c . e
// of a patch the cap holds whole, an ordering only, so without slack); the
// rows padded with entries that reach nothing. Returns the padded count.
int single_entries(const SpherePoints& s, const double (*neighbours)[4], int n, float* work) {
  const int padded = (n + 7) / 8 * 8;
  float *fx = work, *fy = work + padded, *fz = work + 2 * padded, *reach = work + 3 * padded;
  float* hold = work + 4 * padded;
  const double ct = s.patch_cos, st = s.patch_sin;
  for (int k = 0; k < n; ++k) {
    const double x = neighbours[k][0], y = neighbours[k][1], z = neighbours[k][2];
    const double w = neighbours[k][3];
    const double l2 = x * x + y * y + z * z;
    // A cap beyond a half sphere (w < 0) may reach anything from anywhere.
    const bool plain = l2 >= kShortest2 && l2 <= kLongest2 && w >= 0.0 && w <= kLongest2;
    const double side = std::sqrt(std::max(l2 - w * w, 0.0));
    const double slack = kSlack * (std::fabs(x) + std::fabs(y) + std::fabs(z));
    fx[k] = plain ? static_cast<float>(x) : 0.0f;
    fy[k] = plain ? static_cast<float>(y) : 0.0f;
    fz[k] = plain ? static_cast<float>(z) : 0.0f;
    reach[k] = plain ? static_cast<float>(w * ct - side * st - slack) : -HUGE_VALF;
    hold[k] = plain && w * w < l2 * ct * ct ? static_cast<float>(w * ct + side * st) : HUGE_VALF;
  }
  for (int k = n; k < padded; ++k) {
    fx[k] = fy[k] = fz[k] = 0.0f;
    reach[k] = hold[k] = HUGE_VALF;
  }
  return padded;
}

void bits_portable(const SpherePoints& s, const float* work, int padded, int words,
                   std::uint64_t* bits) {
  const float *fx = work, *fy = work + padded, *fz = work + 2 * padded, *reach = work + 3 * padded;
  const float* hold = work + 4 * padded;
  for (int p = 0; p < s.npatches; ++p) {
    const float px = s.patch_x[p], py = s.patch_y[p], pz = s.patch_z[p];
    std::uint64_t* set = bits + 2 * static_cast<size_t>(p) * static_cast<size_t>(words);
    std::fill(set, set + 2 * words, std::uint64_t{0});
    for (int k = 0; k < padded; ++k) {
      const float d = (fx[k] * px + fy[k] * py) + fz[k] * pz;
      set[k / 64] |= static_cast<std::uint64_t>(d > reach[k]) << (k % 64);
      set[words + k / 64] |= static_cast<std::uint64_t>(d > hold[k]) << (k % 64);
    }
  }
}

#if defined(PROTKIT_X86_KERNELS)
// single_entries four entries at a time: the same values, rounded to single
// precision the same way.
__attribute__((target("avx2"))) int single_entries_avx2(const SpherePoints& s,
                                                        const double (*neighbours)[4], int n,
                                                        float* work) {
  const int padded = (n + 7) / 8 * 8;
  float *fx = work, *fy = work + padded, *fz = work + 2 * padded, *reach = work + 3 * padded;
  float* hold = work + 4 * padded;
  const __m256d ct = _mm256_set1_pd(s.patch_cos), st = _mm256_set1_pd(s.patch_sin);
  const __m256d ct2 = _mm256_mul_pd(ct, ct);
  const __m256d shortest = _mm256_set1_pd(kShortest2), longest = _mm256_set1_pd(kLongest2);
  const __m256d zero = _mm256_setzero_pd(), slack = _mm256_set1_pd(kSlack);
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d far = _mm256_set1_pd(HUGE_VAL), nowhere = _mm256_set1_pd(-HUGE_VAL);
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    // Four entries of x, y, z, w turned into x, y, z and w of four entries.
    const __m256d e0 = _mm256_loadu_pd(neighbours[k]), e1 = _mm256_loadu_pd(neighbours[k + 1]);
    const __m256d e2 = _mm256_loadu_pd(neighbours[k + 2]), e3 = _mm256_loadu_pd(neighbours[k + 3]);
    const __m256d t0 = _mm256_unpacklo_pd(e0, e1), t1 = _mm256_unpackhi_pd(e0, e1);
    const __m256d t2 = _mm256_unpacklo_pd(e2, e3), t3 = _mm256_unpackhi_pd(e2, e3);
    const __m256d x = _mm256_permute2f128_pd(t0, t2, 0x20), y = _mm256_permute2f128_pd(t1, t3, 0x20);
    const __m256d z = _mm256_permute2f128_pd(t0, t2, 0x31), w = _mm256_permute2f128_pd(t1, t3, 0x31);
    const __m256d l2 =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)), _mm256_mul_pd(z, z));
    const __m256d plain = _mm256_and_pd(
        _mm256_and_pd(_mm256_cmp_pd(l2, shortest, _CMP_GE_OQ), _mm256_cmp_pd(l2, longest, _CMP_LE_OQ)),
        _mm256_and_pd(_mm256_cmp_pd(w, zero, _CMP_GE_OQ), _mm256_cmp_pd(w, longest, _CMP_LE_OQ)));
    const __m256d w2 = _mm256_mul_pd(w, w);
    const __m256d side = _mm256_sqrt_pd(_mm256_max_pd(_mm256_sub_pd(l2, w2), zero));
    const __m256d size = _mm256_add_pd(
        _mm256_add_pd(_mm256_andnot_pd(sign, x), _mm256_andnot_pd(sign, y)), _mm256_andnot_pd(sign, z));
    const __m256d wc = _mm256_mul_pd(w, ct), ss = _mm256_mul_pd(side, st);
    const __m256d r = _mm256_sub_pd(_mm256_sub_pd(wc, ss), _mm256_mul_pd(slack, size));
    const __m256d wide = _mm256_and_pd(plain, _mm256_cmp_pd(w2, _mm256_mul_pd(l2, ct2), _CMP_LT_OQ));
    const __m256d h = _mm256_add_pd(wc, ss);
    _mm_storeu_ps(fx + k, _mm256_cvtpd_ps(_mm256_and_pd(plain, x)));
    _mm_storeu_ps(fy + k, _mm256_cvtpd_ps(_mm256_and_pd(plain, y)));
    _mm_storeu_ps(fz + k, _mm256_cvtpd_ps(_mm256_and_pd(plain, z)));
    _mm_storeu_ps(reach + k, _mm256_cvtpd_ps(_mm256_blendv_pd(nowhere, r, plain)));
    _mm_storeu_ps(hold + k, _mm256_cvtpd_ps(_mm256_blendv_pd(far, h, wide)));
  }
  const double ct1 = s.patch_cos, st1 = s.patch_sin;
  for (; k < n; ++k) {
    const double x = neighbours[k][0], y = neighbours[k][1], z = neighbours[k][2];
    const double w = neighbours[k][3];
    const double l2 = x * x + y * y + z * z;
    const bool plain = l2 >= kShortest2 && l2 <= kLongest2 && w >= 0.0 && w <= kLongest2;
    const double side = std::sqrt(std::max(l2 - w * w, 0.0));
    const double slack1 = kSlack * (std::fabs(x) + std::fabs(y) + std::fabs(z));
    fx[k] = plain ? static_cast<float>(x) : 0.0f;
    fy[k] = plain ? static_cast<float>(y) : 0.0f;
    fz[k] = plain ? static_cast<float>(z) : 0.0f;
    reach[k] = plain ? static_cast<float>(w * ct1 - side * st1 - slack1) : -HUGE_VALF;
    hold[k] = plain && w * w < l2 * ct1 * ct1 ? static_cast<float>(w * ct1 + side * st1) : HUGE_VALF;
  }
  for (; k < padded; ++k) {
    fx[k] = fy[k] = fz[k] = 0.0f;
    reach[k] = hold[k] = HUGE_VALF;
  }
  return padded;
}

// Eight entries against one patch at a time.
__attribute__((target("avx2"))) void bits_avx2(const SpherePoints& s, const float* work,
                                                 int padded, int words, std::uint64_t* bits) {
  const float *fx = work, *fy = work + padded, *fz = work + 2 * padded, *reach = work + 3 * padded;
  const float* hold = work + 4 * padded;
  for (int p = 0; p < s.npatches; ++p) {
    const __m256 px = _mm256_set1_ps(s.patch_x[p]), py = _mm256_set1_ps(s.patch_y[p]),
                 pz = _mm256_set1_ps(s.patch_z[p]);
    std::uint64_t* set = bits + 2 * static_cast<size_t>(p) * static_cast<size_t>(words);
    for (int w = 0; w < words; ++w) {
      std::uint64_t word = 0, held = 0;
      const int end = std::min(padded, 64 * (w + 1));
      for (int k = 64 * w; k < end; k += 8) {
        const __m256 d = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(fx + k), px),
                          _mm256_mul_ps(_mm256_loadu_ps(fy + k), py)),
            _mm256_mul_ps(_mm256_loadu_ps(fz + k), pz));
        const unsigned m = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_cmp_ps(d, _mm256_loadu_ps(reach + k), _CMP_GT_OQ)));
        const unsigned h = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_cmp_ps(d, _mm256_loadu_ps(hold + k), _CMP_GT_OQ)));
        word |= static_cast<std::uint64_t>(m) << (k % 64);
        held |= static_cast<std::uint64_t>(h) << (k % 64);
      }
      set[w] = word;
      set[words + w] = held;
    }
  }
}
#endif

}  // namespace

void PatchBits(const SpherePoints& s, const double (*neighbours)[4], int n, float* work,
               std::uint64_t* bits) {
  const int words = PatchWords(n);
#if defined(PROTKIT_X86_KERNELS)
  if (cpu_features().avx2) {
    bits_avx2(s, work, single_entries_avx2(s, neighbours, n, work), words, bits);
    return;
  }
#endif
  bits_portable(s, work, single_entries(s, neighbours, n, work), words, bits);
}

}  // namespace protkit::surface
