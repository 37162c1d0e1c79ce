// Lee & Richards' slices: per atom, per plane, the exposed arcs of its
// circle among the neighbours' circles.
//
// The atoms are binned once into a cell grid whose cells are at least one
// largest sphere radius wide, so every neighbour of an atom lies in the 125
// cells around its own, and the atoms are stored in cell order (nearby atoms
// nearby in memory). Each thread keeps its neighbour and arc buffers from
// atom to atom: after they have grown to the largest neighbourhood the inner
// loop allocates nothing. Per neighbour, what does not depend on the plane
// is computed once per atom, with the band of planes where its circle
// crosses the atom's; its arcs go to those planes only. Per plane, the arcs'
// ends are found, buried planes given up early, and the rest sorted and
// merged.
#include "leerichards.h"

#include "cpu_features.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(PROTKIT_X86_KERNELS)
#include <immintrin.h>
#endif

extern "C" const LeeRichardsOptions LeeRichardsDefaults = {LEE_RICHARDS_DEFAULT_SLICES,
                                                          RESIDUE_MODEL_PROBE, 1, nullptr, nullptr};

namespace {

using protkit::surface::cpu_features;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kSameAtomDsq = 0.00001;  // what CASAddNeigbourAtom drops
constexpr int kChunk = 128;               // atoms a thread takes at a time
// Cells one largest sphere radius wide: every neighbour lies within two
// cells each way, in fewer atoms' room than the 27 cells of a diameter.
constexpr int kReach = 2;
constexpr int kArcBatch = 8;  // arcs whose ends are found at a time
// More cells than this (a structure spread very wide) and the cells grow.
constexpr double kMaxCells = 1 << 22;

// The spheres that take part, in cell order.
struct Grid {
  std::vector<double> x, y, z, r;
  std::vector<int> atom;   // index of each sphere in the caller's arrays
  std::vector<int> start;  // per cell: its first sphere; one more at the end
  std::vector<int> cell;   // per sphere: its cell
  int dims[3] = {1, 1, 1};

  int cell_index(int cx, int cy, int cz) const { return (cz * dims[1] + cy) * dims[0] + cx; }
};

bool finite_atom(const double* xyz, const double* radii, int i) {
  return std::isfinite(xyz[3 * i]) && std::isfinite(xyz[3 * i + 1]) &&
         std::isfinite(xyz[3 * i + 2]) && std::isfinite(radii[i]);
}

// Bins the atoms with a radius plus probe above 0 (and finite values).
void build_grid(int n, const double* xyz, const double* radii, double probe, Grid& g) {
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, rmax = 0;
  std::vector<int> in;
  in.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (!finite_atom(xyz, radii, i) || !(radii[i] + probe > 0.0)) continue;
    for (int k = 0; k < 3; ++k) {
      const double v = xyz[3 * i + k];
      if (in.empty() || v < lo[k]) lo[k] = v;
      if (in.empty() || v > hi[k]) hi[k] = v;
    }
    rmax = std::max(rmax, radii[i] + probe);
    in.push_back(i);
  }
  const size_t m = in.size();
  double size = rmax;
  double cells = 1;
  for (int k = 0; k < 3; ++k) cells *= std::floor((hi[k] - lo[k]) / size) + 1.0;
  // Spread so wide (or spheres so small) that the cells would not fit: wider
  // cells hold more atoms each, and still every neighbour.
  if (!(cells <= kMaxCells)) {
    double extent = 0;
    for (int k = 0; k < 3; ++k) extent = std::max(extent, hi[k] - lo[k]);
    size = std::max(size, extent / std::cbrt(kMaxCells / 8.0));
    if (!std::isfinite(size) || size <= 0) size = std::numeric_limits<double>::max();
  }
  for (int k = 0; k < 3; ++k) {
    const double d = std::floor((hi[k] - lo[k]) / size) + 1.0;
    g.dims[k] = d >= 1.0 && d < 2.0 * std::cbrt(kMaxCells) ? static_cast<int>(d) : 1;
  }
  const size_t ncells = static_cast<size_t>(g.dims[0]) * g.dims[1] * g.dims[2];
  std::vector<int> own(m);
  g.start.assign(ncells + 1, 0);
  for (size_t s = 0; s < m; ++s) {
    int c[3];
    for (int k = 0; k < 3; ++k) {
      const double t = std::floor((xyz[3 * in[s] + k] - lo[k]) / size);
      c[k] = std::clamp(static_cast<int>(std::min(t, 1e9)), 0, g.dims[k] - 1);
    }
    own[s] = g.cell_index(c[0], c[1], c[2]);
    ++g.start[static_cast<size_t>(own[s]) + 1];
  }
  for (size_t c = 0; c < ncells; ++c) g.start[c + 1] += g.start[c];
  std::vector<int> fill(g.start.begin(), g.start.end() - 1);
  for (auto* v : {&g.x, &g.y, &g.z, &g.r}) v->resize(m);
  g.atom.resize(m);
  g.cell.resize(m);
  for (size_t s = 0; s < m; ++s) {
    const int at = fill[static_cast<size_t>(own[s])]++;
    const int i = in[s];
    g.x[at] = xyz[3 * i];
    g.y[at] = xyz[3 * i + 1];
    g.z[at] = xyz[3 * i + 2];
    g.r[at] = radii[i] + probe;
    g.atom[at] = i;
    g.cell[at] = own[s];
  }
}

// Ends and whole bins of a batch of arcs (see arc_batch_portable).
using ArcBatch = std::uint64_t (*)(int n, const double* c, const double* ux, const double* uy,
                                   double* lo, double* hi);

// One thread's buffers, reused from atom to atom, and the arc kernel.
struct Scratch {
  ArcBatch arc_batch = nullptr;
  // Per neighbour of the atom at work: what its cover of a plane's circle
  // depends on (see slab_of), its direction in the xy plane, and the
  // planes whose circles it crosses, first to last.
  std::vector<double> a, dz, inv_dxy, ux, uy;
  std::vector<int> first, last;
  // Per plane: its height, one over its circle's radius, whether a
  // neighbour covers it whole, and where its arcs start (one more at the
  // end) and end so far.
  std::vector<double> h, inv_ri;
  std::vector<int> covered;
  std::vector<int> start, fill;
  // The arcs plane after plane: cos of their half-widths and their centres'
  // directions; then one plane's arcs' ends as pseudo angles.
  std::vector<double> c, cux, cuy, lo, hi;
  std::vector<std::pair<double, double>> arcs;

  void reserve_neighbours(size_t n) {
    if (a.size() >= n) return;
    const size_t want = std::max(n, 2 * a.size());
    for (auto* v : {&a, &dz, &inv_dxy, &ux, &uy}) v->resize(want);
    for (auto* v : {&first, &last}) v->resize(want);
  }
  void reserve_planes(size_t n) {
    if (h.size() >= n) return;
    for (auto* v : {&h, &inv_ri}) v->resize(n);
    covered.resize(n);
    for (auto* v : {&start, &fill}) v->resize(n + 1);
  }
  void reserve_arcs(size_t n) {
    if (c.size() < n)
      for (auto* v : {&c, &cux, &cuy, &lo, &hi}) v->resize(n);
  }
};

// Directions in the plane as a number from 0 to 4 that grows with the angle
// (0 along x, 1 along y, 2, 3, and 4 back along x): sorting and merging
// arcs needs the order of their ends only, and this order costs a division
// where the angle costs an arc cosine.
inline double pseudo_angle(double x, double y) {
  const double r = y / (std::fabs(x) + std::fabs(y));
  return x >= 0.0 ? (r < 0.0 ? 4.0 + r : r) : 2.0 - r;
}

// The slice index (fractional) at height h above the centre of a sphere of
// radius R cut into slabs of thickness 1 / inv_delta, held within -1..slices+1 so
// that it converts to an int.
inline double slice_at(double h, double R, double inv_delta, int slices) {
  const double x = (h + R) * inv_delta - 0.5;
  return std::clamp(x, -1.0, static_cast<double>(slices) + 1.0);
}

// The neighbours of sphere s: every other sphere that overlaps it, not at
// the same place. Fills the per-neighbour buffers and returns the count.
//
// A point of sphere s's surface lies inside neighbour j when its height
// along the line from s to j passes t = a / D (a = (D^2 + R^2 - Rj^2) / 2,
// D the distance of the centres): so in the plane at height h the arc that
// j covers has cos(half width) = (a - dz h) / (ri dxy), where ri is the
// circle's radius and dxy the distance of the centres in the plane; the
// circles cross where that lies between -1 and 1, a band of heights between
// the lowest and highest point of the circle where the spheres meet. Out of
// the band, on either side, j covers the whole circle or none of it.
int gather(const Grid& g, int s, int slices, Scratch& w) {
  const int c = g.cell[s];
  const int cx = c % g.dims[0], cy = (c / g.dims[0]) % g.dims[1], cz = c / (g.dims[0] * g.dims[1]);
  const double xi = g.x[s], yi = g.y[s], zi = g.z[s], ri = g.r[s], ri2 = ri * ri;
  const double inv_delta = slices / (2.0 * ri);
  int count = 0;
  const int x0 = std::max(cx - kReach, 0), x1 = std::min(cx + kReach, g.dims[0] - 1);
  for (int z = std::max(cz - kReach, 0); z <= std::min(cz + kReach, g.dims[2] - 1); ++z)
    for (int y = std::max(cy - kReach, 0); y <= std::min(cy + kReach, g.dims[1] - 1); ++y) {
      // The cells x0..x1 of one row lie one after the other.
      const int from = g.start[g.cell_index(x0, y, z)], to = g.start[g.cell_index(x1, y, z) + 1];
      w.reserve_neighbours(static_cast<size_t>(count + (to - from)));
      for (int t = from; t < to; ++t) {
        const double dx = g.x[t] - xi, dy = g.y[t] - yi, dz = g.z[t] - zi;
        const double d2 = dx * dx + dy * dy + dz * dz, rj = g.r[t], reach = ri + rj;
        if (!(d2 < reach * reach) || d2 <= kSameAtomDsq) continue;
        const double xy = std::sqrt(dx * dx + dy * dy), inv_d2 = 1.0 / d2;
        const double a = 0.5 * (d2 + ri2 - rj * rj);
        // The band: a dz / D^2 plus or minus dxy sqrt(R^2 D^2 - a^2) / D^2
        // (nothing when one sphere holds the other).
        const double half = xy * std::sqrt(std::max(ri2 * d2 - a * a, 0.0));
        const double lo = slice_at((a * dz - half) * inv_d2, ri, inv_delta, slices);
        const double hi = slice_at((a * dz + half) * inv_d2, ri, inv_delta, slices);
        w.a[count] = a;
        w.dz[count] = dz;
        // (A neighbour straight above or below crosses no circle: its band
        // is a single height.)
        const double inv_xy = xy > 0.0 ? 1.0 / xy : 0.0;
        w.inv_dxy[count] = inv_xy;
        w.ux[count] = xy > 0.0 ? dx * inv_xy : 1.0;
        w.uy[count] = dy * inv_xy;
        w.first[count] = static_cast<int>(std::floor(lo)) + 1;
        w.last[count] = static_cast<int>(std::ceil(hi)) - 1;
        ++count;
      }
    }
  return count;
}

// A vector (not of unit length) in the direction of a pseudo angle.
inline void direction_of(double p, double& x, double& y) {
  const double q = std::floor(p), f = p - q;
  switch (static_cast<int>(q) & 3) {
    case 0: x = 1.0 - f; y = f; break;
    case 1: x = -f; y = 1.0 - f; break;
    case 2: x = f - 1.0; y = -f; break;
    default: x = f; y = f - 1.0; break;
  }
}

// The angle from direction a to direction b, counter-clockwise (pseudo
// angles, a < b <= a + 4): one arc tangent of the two directions.
inline double angle_between(double a, double b) {
  double ax, ay, bx, by;
  direction_of(a, ax, ay);
  direction_of(b, bx, by);
  double g = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
  // Less than one quarter apart in pseudo angle is less than half a turn,
  // so a negative angle there is rounding; otherwise it is more than half.
  if (g < 0.0) g = b - a <= 1.0 ? 0.0 : g + kTwoPi;
  return g;
}

// The exposed angle of a circle, given the covered arcs [first, second]
// (pseudo angles, each within 0..4): the gaps between the merged arcs.
double exposed_angle(std::pair<double, double>* arcs, int n) {
  if (n <= 32) {
    for (int i = 1; i < n; ++i) {
      const auto a = arcs[i];
      int j = i - 1;
      while (j >= 0 && arcs[j].first > a.first) {
        arcs[j + 1] = arcs[j];
        --j;
      }
      arcs[j + 1] = a;
    }
  } else {
    std::sort(arcs, arcs + n);
  }
  // The gap before the first arc and the one after the last are one gap,
  // across direction 0.
  const double first = arcs[0].first;
  double exposed = 0, end = arcs[0].second;  // where the covered run so far ends
  for (int i = 1; i < n; ++i) {
    if (arcs[i].first > end) exposed += angle_between(end, arcs[i].first);
    if (arcs[i].second > end) end = arcs[i].second;
  }
  if (end < first + 4.0) exposed += angle_between(end, first + 4.0);
  return exposed;
}

// The bins k (of 64, each 1/16 of the pseudo angle) with [k/16, (k+1)/16]
// inside the arc from lo to hi (across direction 0 when lo > hi): those
// below hi's bin and those from lo's on, both or either.
inline std::uint64_t whole_bins(double lo, double hi) {
  // Both ends lie in 0..4: truncation is floor, and one more where that
  // falls short is ceiling.
  const double l = lo * 16.0, u = hi * 16.0;
  const int b = static_cast<int>(u), t = static_cast<int>(l);
  const int a = t + (static_cast<double>(t) < l ? 1 : 0);
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  const std::uint64_t below_b = b >= 64 ? kAll : (std::uint64_t{1} << (b & 63)) - 1;
  const std::uint64_t from_a = a >= 64 ? 0 : kAll << (a & 63);
  return lo <= hi ? below_b & from_a : below_b | from_a;
}

// The bins that the arc from lo to hi reaches into, wholly or in part.
inline std::uint64_t touched_bins(double lo, double hi) {
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  const int a = std::min(static_cast<int>(lo * 16.0), 63), b = std::min(static_cast<int>(hi * 16.0), 63);
  const std::uint64_t to_b = b == 63 ? kAll : (std::uint64_t{2} << b) - 1;
  const std::uint64_t from_a = kAll << a;
  return lo <= hi ? to_b & from_a : to_b | from_a;
}

// The ends of n arcs as pseudo angles, and the bins the arcs cover whole
// (their union). Every version gives the same bits: the same operations in
// the same order, each rounded once (the file is compiled without fused
// multiply-adds).

inline std::uint64_t one_arc(double cm, double x, double y, double& lo, double& hi) {
  const double sn = std::sqrt(1.0 - cm * cm);
  lo = pseudo_angle(x * cm + y * sn, y * cm - x * sn);
  hi = pseudo_angle(x * cm - y * sn, y * cm + x * sn);
  return whole_bins(lo, hi);
}

// (The ends in one loop, the bins in another: the first one the compiler
// runs on vectors.)
std::uint64_t arc_batch_portable(int n, const double* __restrict c, const double* __restrict ux,
                                 const double* __restrict uy, double* __restrict lo,
                                 double* __restrict hi) {
  for (int m = 0; m < n; ++m) {
    const double cm = c[m], sn = std::sqrt(1.0 - cm * cm), x = ux[m], y = uy[m];
    lo[m] = pseudo_angle(x * cm + y * sn, y * cm - x * sn);
    hi[m] = pseudo_angle(x * cm - y * sn, y * cm + x * sn);
  }
  std::uint64_t bins = 0;
  for (int m = 0; m < n; ++m) bins |= whole_bins(lo[m], hi[m]);
  return bins;
}

#if defined(PROTKIT_X86_KERNELS)
// Four arcs to a register; what is left over goes one by one.
#define PROTKIT_LR_AVX2 __attribute__((target("avx2")))
PROTKIT_LR_AVX2 inline __m256d pseudo_angle4(__m256d x, __m256d y) {
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  const __m256d zero = _mm256_setzero_pd();
  const __m256d r =
      _mm256_div_pd(y, _mm256_add_pd(_mm256_and_pd(x, magnitude), _mm256_and_pd(y, magnitude)));
  const __m256d right =
      _mm256_blendv_pd(r, _mm256_add_pd(_mm256_set1_pd(4.0), r), _mm256_cmp_pd(r, zero, _CMP_LT_OQ));
  const __m256d left = _mm256_sub_pd(_mm256_set1_pd(2.0), r);
  return _mm256_blendv_pd(left, right, _mm256_cmp_pd(x, zero, _CMP_GE_OQ));
}

PROTKIT_LR_AVX2 std::uint64_t arc_batch_avx2(int n, const double* c, const double* ux,
                                             const double* uy, double* lo, double* hi) {
  const __m256d one = _mm256_set1_pd(1.0), sixteen = _mm256_set1_pd(16.0);
  const __m256i all = _mm256_set1_epi64x(-1), unit = _mm256_set1_epi64x(1);
  __m256i bins4 = _mm256_setzero_si256();
  int m = 0;
  for (; m + 4 <= n; m += 4) {
    const __m256d cm = _mm256_loadu_pd(c + m), x = _mm256_loadu_pd(ux + m),
                  y = _mm256_loadu_pd(uy + m);
    const __m256d sn = _mm256_sqrt_pd(_mm256_sub_pd(one, _mm256_mul_pd(cm, cm)));
    const __m256d xc = _mm256_mul_pd(x, cm), ys = _mm256_mul_pd(y, sn);
    const __m256d yc = _mm256_mul_pd(y, cm), xs = _mm256_mul_pd(x, sn);
    const __m256d l = pseudo_angle4(_mm256_add_pd(xc, ys), _mm256_sub_pd(yc, xs));
    const __m256d h = pseudo_angle4(_mm256_sub_pd(xc, ys), _mm256_add_pd(yc, xs));
    _mm256_storeu_pd(lo + m, l);
    _mm256_storeu_pd(hi + m, h);
    // whole_bins, four at a time: a shift by 64 gives 0, as the scalar
    // version's cases do.
    const __m256d a = _mm256_round_pd(_mm256_mul_pd(l, sixteen), _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
    const __m256i a64 = _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(a));
    const __m256i b64 = _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(_mm256_mul_pd(h, sixteen)));
    const __m256i below_b = _mm256_sub_epi64(_mm256_sllv_epi64(unit, b64), unit);
    const __m256i from_a = _mm256_sllv_epi64(all, a64);
    const __m256i plain = _mm256_castpd_si256(_mm256_cmp_pd(l, h, _CMP_LE_OQ));
    const __m256i both = _mm256_and_si256(below_b, from_a), either = _mm256_or_si256(below_b, from_a);
    bins4 = _mm256_or_si256(bins4, _mm256_or_si256(_mm256_and_si256(plain, both),
                                                   _mm256_andnot_si256(plain, either)));
  }
  const __m128i two = _mm_or_si128(_mm256_castsi256_si128(bins4), _mm256_extracti128_si256(bins4, 1));
  std::uint64_t bins = static_cast<std::uint64_t>(_mm_cvtsi128_si64(two)) |
                       static_cast<std::uint64_t>(_mm_extract_epi64(two, 1));
  for (; m < n; ++m) bins |= one_arc(c[m], ux[m], uy[m], lo[m], hi[m]);
  return bins;
}
#undef PROTKIT_LR_AVX2
#endif

// The widest version this processor runs (PROTKIT_KERNELS=portable: the
// portable one).
ArcBatch arc_batch_kernel() {
#if defined(PROTKIT_X86_KERNELS)
  if (cpu_features().avx2) return arc_batch_avx2;
#endif
  return arc_batch_portable;
}

// The exposed angle of one plane's circle, from its n arcs: each centred on
// its neighbour's direction u, of half-width alpha (cos alpha = c).
//
// Most planes of a protein's atoms are buried: bins of 1/16 of the pseudo
// angle that some arc covers whole tell so, and once every bin is covered
// the remaining arcs need not be looked at, nor anything sorted.
double plane_exposed(const double* c, const double* ux, const double* uy, int n, Scratch& w) {
  if (n == 0) return kTwoPi;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  double* const lo = w.lo.data();
  double* const hi = w.hi.data();
  // (A few arcs at a time: a buried plane is often found so before its
  // last arcs are reached.)
  std::uint64_t bins = 0;
  for (int m0 = 0; m0 < n; m0 += kArcBatch) {
    const int batch = std::min(kArcBatch, n - m0);
    bins |= w.arc_batch(batch, c + m0, ux + m0, uy + m0, lo + m0, hi + m0);
    if (bins == kAll) return 0.0;
  }
  // An arc within the covered bins changes nothing: the runs of covered
  // bins stand for all such arcs (the runs lie inside the arcs' union, and
  // so does every arc left out), and fewer arcs are sorted.
  if (w.arcs.size() < 2 * static_cast<size_t>(n) + 64) w.arcs.resize(2 * static_cast<size_t>(n) + 64);
  int narcs = 0;
  for (std::uint64_t left = bins; left != 0;) {
    const int from = std::countr_zero(left);
    const std::uint64_t up = left >> from;
    const int length = up == kAll >> from ? 64 - from : std::countr_one(up);
    w.arcs[narcs++] = {from / 16.0, (from + length) / 16.0};
    left = from + length >= 64 ? 0 : left & ~(((std::uint64_t{1} << length) - 1) << from);
  }
  for (int m = 0; m < n; ++m) {
    if ((touched_bins(lo[m], hi[m]) & ~bins) == 0) continue;
    if (lo[m] <= hi[m]) {
      w.arcs[narcs++] = {lo[m], hi[m]};
    } else {  // across direction 0
      w.arcs[narcs++] = {lo[m], 4.0};
      w.arcs[narcs++] = {0.0, hi[m]};
    }
  }
  return exposed_angle(w.arcs.data(), narcs);
}

// The area of sphere s.
//
// Neighbour by neighbour, only the planes in its band get an arc; the
// planes out of it that it covers whole are all the lowest ones or all the
// highest (the two sides of the band), so those that stay open lie in one
// run, from `open_from` to before `open_to`.
double sphere_area(const Grid& g, int s, int slices, Scratch& w) {
  const int nb = gather(g, s, slices, w);
  const double R = g.r[s], delta = 2.0 * R / slices;
  const auto ns = static_cast<size_t>(slices);
  w.reserve_planes(ns);
  for (int k = 0; k < slices; ++k) {
    const double h = -R + (k + 0.5) * delta;  // the plane, relative to the centre
    w.h[k] = h;
    w.inv_ri[k] = 1.0 / std::sqrt(std::max(R * R - h * h, 0.0));
  }
  int open_from = 0, open_to = slices;
  for (int j = 0; j < nb; ++j) {
    // The nearest plane on each side of the band (a band past the last
    // plane leaves every plane on one side).
    const int below = std::min(w.first[j], slices) - 1, above = std::max(w.last[j], -1) + 1;
    if (below >= 0 && w.a[j] - w.dz[j] * w.h[below] < 0.0) open_from = std::max(open_from, below + 1);
    if (above < slices && w.a[j] - w.dz[j] * w.h[above] < 0.0) open_to = std::min(open_to, above);
  }
  if (open_from >= open_to) return 0.0;
  // Count each open plane's arcs (a running sum of +1 where a band starts
  // and -1 after it ends), then place them plane after plane.
  std::fill(w.start.begin(), w.start.begin() + static_cast<std::ptrdiff_t>(ns) + 1, 0);
  for (int j = 0; j < nb; ++j) {
    const int k0 = std::max(w.first[j], open_from), k1 = std::min(w.last[j], open_to - 1);
    if (k0 > k1) continue;
    ++w.start[k0 + 1];
    if (k1 + 1 < slices) --w.start[k1 + 2];
  }
  // start[k + 1] holds the change at plane k; sum the counts into starts.
  int total = 0, running = 0;
  for (int k = 0; k < slices; ++k) {
    running += w.start[k + 1];
    w.start[k] = total;
    w.fill[k] = total;
    total += running;
  }
  w.start[slices] = total;
  w.reserve_arcs(static_cast<size_t>(total));
  std::fill(w.covered.begin() + open_from, w.covered.begin() + open_to, 0);
  // (Plain pointers: the compiler need not fetch the vectors' again after
  // each store.)
  const double* const hk = w.h.data();
  const double* const inv_ri = w.inv_ri.data();
  int* const fill = w.fill.data();
  int* const covered = w.covered.data();
  double* const cs = w.c.data();
  double* const cux = w.cux.data();
  double* const cuy = w.cuy.data();
  for (int j = 0; j < nb; ++j) {
    const int k0 = std::max(w.first[j], open_from), k1 = std::min(w.last[j], open_to - 1);
    const double a = w.a[j], dz = w.dz[j], inv = w.inv_dxy[j], ux = w.ux[j], uy = w.uy[j];
    for (int k = k0; k <= k1; ++k) {
      // Rounding may put c out of -1..1 at the band's edges: all or
      // nothing covered there.
      const double c = (a - dz * hk[k]) * inv * inv_ri[k];
      covered[k] |= c <= -1.0 ? 1 : 0;
      if (!(c > -1.0 && c < 1.0)) continue;
      const int at = fill[k]++;
      cs[at] = c;
      cux[at] = ux;
      cuy[at] = uy;
    }
  }
  double exposed_sum = 0;
  for (int k = open_from; k < open_to; ++k) {
    if (w.covered[k]) continue;
    const int at = w.start[k];
    exposed_sum += plane_exposed(w.c.data() + at, w.cux.data() + at, w.cuy.data() + at,
                                 w.fill[k] - at, w);
  }
  return R * delta * exposed_sum;
}

const char* check_options(const LeeRichardsOptions& o) {
  if (o.slices < 1) return "The slice count must be 1 or more";
  if (!(o.probe >= 0.0) || !std::isfinite(o.probe)) return "The probe radius must be 0 or more";
  return nullptr;
}

// Spheres handed out in chunks to however many threads run; each sphere is
// computed the same way whichever thread takes it.
struct SharedWork {
  const Grid* grid;
  int slices;
  ArcBatch arc_batch;
  double* areas;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::atomic<bool> failed{false};
};

void work(SharedWork* s, const LeeRichardsOptions* report) {
  try {
    Scratch w;
    w.arc_batch = s->arc_batch;
    const int total = static_cast<int>(s->grid->atom.size());
    for (;;) {
      const int from = s->next.fetch_add(kChunk);
      if (from >= total) break;
      const int to = std::min(from + kChunk, total);
      for (int t = from; t < to; ++t)
        s->areas[s->grid->atom[t]] = sphere_area(*s->grid, t, s->slices, w);
      const int done = s->done.fetch_add(to - from) + (to - from);
      if (report != nullptr && done < total) report->progress(done, total, report->progress_data);
    }
  } catch (const std::bad_alloc&) {
    s->failed = true;
    s->next = std::numeric_limits<int>::max() / 2;
  }
}

// The areas of the n atoms; false when memory ran out.
bool compute(int n, const double* xyz, const double* radii, const LeeRichardsOptions& o,
             double* areas) {
  Grid g;
  build_grid(n, xyz, radii, o.probe, g);
  for (int i = 0; i < n; ++i) areas[i] = finite_atom(xyz, radii, i) ? 0.0 : std::nan("");
  SharedWork s;
  s.grid = &g;
  s.slices = o.slices;
  s.arc_batch = arc_batch_kernel();
  s.areas = areas;
  const int total = static_cast<int>(g.atom.size());
  const LeeRichardsOptions* report = o.progress != nullptr ? &o : nullptr;
  std::vector<std::thread> helpers;
  const int chunks = (total + kChunk - 1) / kChunk;
  try {
    for (int t = 1; t < o.threads && t < chunks; ++t)
      helpers.emplace_back(work, &s, nullptr);
  } catch (const std::system_error&) {
    // The system refused a thread: the ones started, and this one, do the work.
  }
  work(&s, report);
  for (auto& t : helpers) t.join();
  if (report != nullptr) report->progress(total, total, report->progress_data);
  return !s.failed;
}

int rounded_access(double area) {
  const double rounded = std::floor(area + 0.5);
  if (std::isnan(rounded)) return 0;
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(rounded);
}

}  // namespace

extern "C" int LeeRichardsAreas(int n, const double* xyz, const double* radii,
                                const LeeRichardsOptions* options, double* areas) {
  const LeeRichardsOptions o = options != nullptr ? *options : LeeRichardsDefaults;
  const char* bad = check_options(o);
  if (n < 0) bad = "The atom count is negative";
  if (n > 0 && (xyz == nullptr || radii == nullptr || areas == nullptr)) bad = "No array given";
  if (bad != nullptr) {
    std::fprintf(stderr, "? LeeRichardsAreas(): %s\n", bad);
    return -1;
  }
  try {
    if (compute(n, xyz, radii, o, areas)) return 0;
  } catch (const std::exception&) {
  }
  std::fputs("? LeeRichardsAreas(): Out of memory\n", stderr);
  return -1;
}

extern "C" int ResidueModelLeeRichards(ResidueModel* model, const LeeRichardsOptions* options) {
  const LeeRichardsOptions o = options != nullptr ? *options : LeeRichardsDefaults;
  const char* bad = model == nullptr ? "No model given" : check_options(o);
  if (bad != nullptr) {
    std::fprintf(stderr, "? ResidueModelLeeRichards(): %s\n", bad);
    return -1;
  }
  try {
    // The atoms that take part, main atoms first in each residue; where()
    // remembers where each area goes back to.
    std::vector<double> xyz, radii;
    std::vector<double*> where;
    auto take = [&](const ModelAtom& a, double* out) {
      xyz.insert(xyz.end(), {a.x, a.y, a.z});
      radii.push_back(a.radius);
      where.push_back(out);
    };
    for (int i = 1; i <= model->nresidues; ++i) {
      ModelResidue& res = model->residues[i];
      if (res.flag == '!') continue;
      for (int k = 0; k < 4; ++k) {
        res.mainarea[k] = 0.0;
        if (res.present[k]) take(res.mainatom[k], &res.mainarea[k]);
      }
      for (int j = 0; j < res.nside; ++j) {
        const int a = res.firstside + j;
        double* out = model->sidearea != nullptr ? &model->sidearea[a] : nullptr;
        if (out != nullptr) *out = 0.0;
        take(model->sidechain[a], out);
      }
    }
    std::vector<double> areas(radii.size());
    if (!compute(static_cast<int>(radii.size()), xyz.data(), radii.data(), o, areas.data()))
      throw std::bad_alloc();
    for (size_t a = 0; a < areas.size(); ++a)
      if (where[a] != nullptr) *where[a] = areas[a];
    // Residue sums in the order the sphere method adds them: main atoms,
    // then side chain.
    size_t a = 0;
    for (int i = 1; i <= model->nresidues; ++i) {
      ModelResidue& res = model->residues[i];
      if (res.flag == '!') {
        res.area = 0.0;
        for (double& m : res.mainarea) m = 0.0;
        for (int j = 0; j < res.nside && model->sidearea != nullptr; ++j)
          model->sidearea[res.firstside + j] = 0.0;
        continue;
      }
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        if (res.present[k]) sum += areas[a++];
      for (int j = 0; j < res.nside; ++j) sum += areas[a++];
      res.area = sum;
      res.access = rounded_access(sum);
    }
    ResidueModelCenters(model, o.probe);
    return 0;
  } catch (const std::exception&) {
    std::fputs("? ResidueModelLeeRichards(): Out of memory\n", stderr);
    return -1;
  }
}
