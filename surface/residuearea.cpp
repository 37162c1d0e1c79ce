// Residue accessibility: drives the atom surface calculator over every atom
// of a residue model. Neighbours pass three sieves before the calculator
// sees them: residue boxes against the residue's box, residue boxes against
// the atom's sphere box, then the exact sphere overlap test.
//
// The computation works on a model record and keeps its calculators and
// neighbour lists on the stack of the call, one of each per thread. The
// probe radius is added to a radius wherever one is used, so the model's
// radii are never written. Flagaccess and FindNeighbourRes are a thin layer
// over it for the process-wide model and the module's neighbour list.
#include "residuearea.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include <protkit/residue_model.h>
#include <protkit/spherearea.h>

#include "cpu_features.h"
#include "residue_grid.h"
#include "team_run.h"

#if defined(PROTKIT_X86_KERNELS)
#include <immintrin.h>
#endif

extern "C" const FlagaccessOptions FlagaccessDefaults = {1, nullptr, nullptr};
extern "C" const SurfaceOptions SurfaceDefaults = {3, RESIDUE_MODEL_PROBE, 1, nullptr, nullptr, nullptr};

namespace {

constexpr double kSameAtomDsq = 0.00001;  // what CASAddNeigbourAtom drops
constexpr int kChunk = 8;                 // residues a thread takes at a time

using protkit::surface::ResidueGrid;

// Residue numbers from index 1 to LastNeighbourRes. It grows to
// nresidues + 1 entries, so no box overlap count can overrun it.
struct NeighbourList {
  std::vector<int> NeighbourRes;
  int LastNeighbourRes = 0;
  bool out_of_memory = false;  // the calculator could not take a neighbour
  ResidueGrid::Scratch scratch;
};

// The module's list, which FindNeighbourRes fills and Flagaccess leaves
// with the last residue's neighbours.
NeighbourList module_list;

// An atom with the probe on its radius, the sphere that the work sees. A
// radius plus probe below 0 (a placeholder under a larger probe) is no
// sphere at all; NaN stays NaN.
ModelAtom enlarged(const ModelAtom& a, double probe) {
  const double r = a.radius + probe;
  return {a.x, a.y, a.z, r < 0.0 ? 0.0 : r};
}

// Every atom of the model with the probe on its radius, residue by residue
// (main atoms, then side chain), built once per computation and read by
// every thread.
struct ModelSpheres {
  std::vector<double> x, y, z, r;
  std::vector<int> first;  // per residue number: its first atom here; one more at the end
  // Per residue number: a sphere holding all its atoms' spheres, centre x,
  // y, z and radius (infinite when an atom is not a number).
  std::vector<double> hull;

  // Room for every atom; the places of each residue's atoms.
  explicit ModelSpheres(const ResidueModel& model) {
    const size_t nres = static_cast<size_t>(model.nresidues);
    first.assign(nres + 2, 0);
    size_t total = 0;
    for (size_t i = 1; i <= nres; ++i) {
      first[i] = static_cast<int>(total);
      total += 4 + static_cast<size_t>(model.residues[i].nside);
    }
    first[nres + 1] = static_cast<int>(total);
    hull.resize(4 * (nres + 1));
    // Three more, never filled: the AVX2 sieve reads four atoms at a time.
    for (auto* v : {&x, &y, &z, &r}) v->resize(total + 3);
  }
  // The atoms of residues from..to (each residue is written by one thread).
  void fill(const ResidueModel& model, double probe, int from, int to) {
    for (int i = from; i <= to; ++i) {
      const ModelResidue& res = model.residues[i];
      size_t at = static_cast<size_t>(first[i]);
      auto put = [&](const ModelAtom& raw) {
        const ModelAtom a = enlarged(raw, probe);
        x[at] = a.x;
        y[at] = a.y;
        z[at] = a.z;
        r[at] = a.radius;
        ++at;
      };
      for (const ModelAtom& a : res.mainatom) put(a);
      for (int j = 0; j < res.nside; ++j) put(model.sidechain[res.firstside + j]);
      set_hull(i);
    }
  }
  // The residue's atoms' middle and the furthest reach of a sphere from
  // it, made a little larger than rounding could ever matter (a sieve that
  // leaves out a residue by this sphere leaves out only atoms the exact
  // test would drop).
  void set_hull(int i) {
    const size_t b = static_cast<size_t>(first[i]), e = static_cast<size_t>(first[i + 1]);
    double m[3] = {0.0, 0.0, 0.0};
    for (size_t j = b; j < e; ++j) {
      m[0] += x[j];
      m[1] += y[j];
      m[2] += z[j];
    }
    for (double& v : m) v /= static_cast<double>(e - b);
    double reach = 0.0;
    for (size_t j = b; j < e; ++j) {
      const double dx = x[j] - m[0], dy = y[j] - m[1], dz = z[j] - m[2];
      reach = std::max(reach, std::sqrt(dx * dx + dy * dy + dz * dz) + r[j]);
    }
    // Far above the rounding of the sieve's sums, at any distance from the
    // origin.
    reach += 1e-9 * (reach + std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[2]) + 1.0);
    // A radius that is not a number drops out of the maximum, as its atom
    // drops out of the exact test.
    double* h = &hull[4 * static_cast<size_t>(i)];
    const bool number = std::isfinite(m[0]) && std::isfinite(m[1]) && std::isfinite(m[2]) &&
                        std::isfinite(reach);
    h[0] = number ? m[0] : 0.0;
    h[1] = number ? m[1] : 0.0;
    h[2] = number ? m[2] : 0.0;
    h[3] = number ? reach : HUGE_VAL;
  }
};

// The residues whose boxes overlap the centre residue's box, in the order
// Gather puts them, with their boxes and where their atoms are; and the
// neighbours that one centre atom passes to the calculator.
struct Candidates {
  const ModelSpheres* atoms = nullptr;
  std::vector<double> low[3], high[3];     // per residue: its box, axis by axis
  std::vector<double> hull[4];             // per residue: its atoms' sphere, x, y, z, radius
  std::vector<int> order;                  // the residues in the order they are gathered
  std::vector<int> from, to;               // per residue: its atoms in ModelSpheres
  std::vector<double> nx, ny, nz, nr, nd;  // one atom's neighbours, room for every candidate
  size_t count = 0;                        // the candidate atoms
  // Where the AVX2 sieve writes the calculator's entries straight away
  // (room for count + 3 of them), or null: through nx..nd.
  double (*entries)[4] = nullptr;
  double entry_rr = 0.0, entry_2r = 0.0;  // R * R and 2.0 * R of the centre

  int nres = 0;  // the residues in the arrays above, which may be longer

  // Room for n residues. The arrays are written by index, not appended to:
  // Gather fills them for every residue, and a check of the capacity on
  // each of a dozen appends per candidate residue cost more than the rest.
  void make_room(size_t n) {
    if (from.size() >= n) return;
    for (auto* v : {&low[0], &low[1], &low[2], &high[0], &high[1], &high[2], &hull[0], &hull[1],
                    &hull[2], &hull[3]})
      v->resize(n);
    from.resize(n);
    to.resize(n);
  }
};

// Whether residue k's box meets the box from lo to hi: the six comparisons
// taken together, without a branch on each.
inline bool box_meets(const Candidates& c, int k, const double lo[3], const double hi[3]) {
  return (unsigned{c.high[0][k] > lo[0]} & unsigned{c.high[1][k] > lo[1]} &
          unsigned{c.high[2][k] > lo[2]} & unsigned{hi[0] > c.low[0][k]} &
          unsigned{hi[1] > c.low[1][k]} & unsigned{hi[2] > c.low[2][k]}) != 0;
}

// Appends the candidates from..to-1 whose spheres overlap the centre's
// strictly to the neighbour arrays from index n on; returns the new count.
// Every candidate is written and the count moves on only for those that
// pass: no branch to mispredict on a test that passes one time in three.
using Sieve = int (*)(const ModelAtom& centre, Candidates& c, int from, int to, int n);

int sieve_plain(const ModelAtom& centre, Candidates& c, int from, int to, int n) {
  const double *x = c.atoms->x.data(), *y = c.atoms->y.data(), *z = c.atoms->z.data(),
               *r = c.atoms->r.data();
  for (int j = from; j < to; ++j) {
    const double dx = centre.x - x[j], dy = centre.y - y[j], dz = centre.z - z[j];
    const double d2 = dx * dx + dy * dy + dz * dz;
    const double reach = centre.radius + r[j];
    c.nx[n] = x[j];
    c.ny[n] = y[j];
    c.nz[n] = z[j];
    c.nr[n] = r[j];
    c.nd[n] = d2;
    // As sieve_avx512: the centre atom itself (and any at its place), which
    // the calculator would drop, is dropped here, so that the calculator
    // takes its plain path.
    n += d2 > kSameAtomDsq && d2 < reach * reach ? 1 : 0;
  }
  return n;
}

#if defined(PROTKIT_X86_KERNELS)
// The same, eight candidates at a time, the passing ones packed together.
// The products and sums are those of sieve_plain, in the same order (this
// file is compiled without fused multiply-adds).
__attribute__((target("avx512f"))) int sieve_avx512(const ModelAtom& centre, Candidates& c,
                                                    int from, int to, int n) {
  const __m512d cx = _mm512_set1_pd(centre.x), cy = _mm512_set1_pd(centre.y),
                cz = _mm512_set1_pd(centre.z);
  const __m512d cr = _mm512_set1_pd(centre.radius);
  const double *ax = c.atoms->x.data(), *ay = c.atoms->y.data(), *az = c.atoms->z.data(),
               *ar = c.atoms->r.data();
  for (int j = from; j < to; j += 8) {
    const __mmask8 lanes = to - j >= 8 ? 0xff : static_cast<__mmask8>((1u << (to - j)) - 1);
    const __m512d x = _mm512_maskz_loadu_pd(lanes, ax + j),
                  y = _mm512_maskz_loadu_pd(lanes, ay + j);
    const __m512d z = _mm512_maskz_loadu_pd(lanes, az + j),
                  r = _mm512_maskz_loadu_pd(lanes, ar + j);
    const __m512d dx = _mm512_sub_pd(cx, x), dy = _mm512_sub_pd(cy, y), dz = _mm512_sub_pd(cz, z);
    const __m512d d2 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy)),
                                     _mm512_mul_pd(dz, dz));
    const __m512d reach = _mm512_add_pd(cr, r);
    // (The centre atom itself, which the calculator would drop, is left out
    // here already.)
    const __mmask8 pass = _mm512_mask_cmp_pd_mask(
        _mm512_mask_cmp_pd_mask(lanes, d2, _mm512_set1_pd(kSameAtomDsq), _CMP_GT_OQ), d2,
        _mm512_mul_pd(reach, reach), _CMP_LT_OQ);
    _mm512_mask_compressstoreu_pd(c.nx.data() + n, pass, x);
    _mm512_mask_compressstoreu_pd(c.ny.data() + n, pass, y);
    _mm512_mask_compressstoreu_pd(c.nz.data() + n, pass, z);
    _mm512_mask_compressstoreu_pd(c.nr.data() + n, pass, r);
    _mm512_mask_compressstoreu_pd(c.nd.data() + n, pass, d2);
    n += __builtin_popcount(pass);
  }
  return n;
}
#endif

#if defined(PROTKIT_X86_KERNELS)
// The same, four candidates at a time for processors with AVX2 but without
// AVX-512: the passing lanes are moved to the front by a permutation and
// all four stored, so the arrays keep three entries of room past the last
// candidate (Gather). The products and sums are those of sieve_plain.
struct PackTable {
  __m256i lanes[16];
};
__attribute__((target("avx2"))) PackTable make_pack_table() {
  PackTable t;
  for (unsigned m = 0; m < 16; ++m) {
    int idx[8] = {0, 1, 0, 1, 0, 1, 0, 1};
    int at = 0;
    for (int lane = 0; lane < 4; ++lane) {
      if (((m >> lane) & 1u) == 0) continue;
      idx[2 * at] = 2 * lane;
      idx[2 * at + 1] = 2 * lane + 1;
      ++at;
    }
    t.lanes[m] = _mm256_setr_epi32(idx[0], idx[1], idx[2], idx[3], idx[4], idx[5], idx[6], idx[7]);
  }
  return t;
}

__attribute__((target("avx2"))) inline void pack_store(double* to, __m256d v, __m256i lanes) {
  _mm256_storeu_pd(to, _mm256_castsi256_pd(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(v), lanes)));
}

// The lanes of v in the order of a pack table entry.
__attribute__((target("avx2"), always_inline)) inline __m256d packed(__m256d v, __m256i lanes) {
  return _mm256_castsi256_pd(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(v), lanes));
}

__attribute__((target("avx2"), always_inline)) inline int sieve_avx2(const ModelAtom& centre,
                                                                      Candidates& c, int from,
                                                                      int to, int n) {
  static const PackTable pack = make_pack_table();
  const __m256d cx = _mm256_set1_pd(centre.x), cy = _mm256_set1_pd(centre.y),
                cz = _mm256_set1_pd(centre.z);
  const __m256d cr = _mm256_set1_pd(centre.radius), same = _mm256_set1_pd(kSameAtomDsq);
  const double *ax = c.atoms->x.data(), *ay = c.atoms->y.data(), *az = c.atoms->z.data(),
               *ar = c.atoms->r.data();
  double *nx = c.nx.data(), *ny = c.ny.data(), *nz = c.nz.data(), *nr = c.nr.data(),
         *nd = c.nd.data();
  for (int j = from; j < to; j += 4) {
    // The lanes past the residue's last atom are read (the next residue's
    // atoms, or the three spare places at the end) but not kept.
    const int left = to - j;
    const __m256i lanes = _mm256_cmpgt_epi64(_mm256_set1_epi64x(left), _mm256_setr_epi64x(0, 1, 2, 3));
    const __m256d x = _mm256_loadu_pd(ax + j), y = _mm256_loadu_pd(ay + j);
    const __m256d z = _mm256_loadu_pd(az + j), r = _mm256_loadu_pd(ar + j);
    const __m256d dx = _mm256_sub_pd(cx, x), dy = _mm256_sub_pd(cy, y), dz = _mm256_sub_pd(cz, z);
    const __m256d d2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                     _mm256_mul_pd(dz, dz));
    const __m256d reach = _mm256_add_pd(cr, r);
    const __m256d pass = _mm256_and_pd(
        _mm256_and_pd(_mm256_castsi256_pd(lanes), _mm256_cmp_pd(d2, same, _CMP_GT_OQ)),
        _mm256_cmp_pd(d2, _mm256_mul_pd(reach, reach), _CMP_LT_OQ));
    const unsigned m = static_cast<unsigned>(_mm256_movemask_pd(pass));
    const __m256i order = pack.lanes[m];
    pack_store(nx + n, x, order);
    pack_store(ny + n, y, order);
    pack_store(nz + n, z, order);
    pack_store(nr + n, r, order);
    pack_store(nd + n, d2, order);
    n += __builtin_popcount(m);
  }
  return n;
}

// The same sieve writing the calculator's entries of the passing
// candidates (CASNeighbourRoom), the very values CASAddNeigbourAtoms works
// out from nx..nd, in the same order of operations: the offsets from the
// centre and (R * R - r * r + dsq) / (2.0 * R). That spares the calculator
// a second pass over the neighbours. The four lanes, packed, are turned
// into four entries and all four stored, so the room holds three more;
// groups in which no lane passes are stored too, as a branch on them
// mispredicts often enough to cost more.
__attribute__((target("avx2"), always_inline)) inline int entries_avx2(const ModelAtom& centre,
                                                                        Candidates& c, int from,
                                                                        int to, int n) {
  static const PackTable pack = make_pack_table();
  const __m256d cx = _mm256_set1_pd(centre.x), cy = _mm256_set1_pd(centre.y),
                cz = _mm256_set1_pd(centre.z);
  const __m256d cr = _mm256_set1_pd(centre.radius), same = _mm256_set1_pd(kSameAtomDsq);
  const __m256d rr = _mm256_set1_pd(c.entry_rr), two_r = _mm256_set1_pd(c.entry_2r);
  const double *ax = c.atoms->x.data(), *ay = c.atoms->y.data(), *az = c.atoms->z.data(),
               *ar = c.atoms->r.data();
  double(*out)[4] = c.entries;
  for (int j = from; j < to; j += 4) {
    const int left = to - j;
    const __m256i lanes =
        _mm256_cmpgt_epi64(_mm256_set1_epi64x(left), _mm256_setr_epi64x(0, 1, 2, 3));
    const __m256d x = _mm256_loadu_pd(ax + j), y = _mm256_loadu_pd(ay + j);
    const __m256d z = _mm256_loadu_pd(az + j), r = _mm256_loadu_pd(ar + j);
    const __m256d dx = _mm256_sub_pd(cx, x), dy = _mm256_sub_pd(cy, y), dz = _mm256_sub_pd(cz, z);
    const __m256d d2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)),
                                     _mm256_mul_pd(dz, dz));
    const __m256d reach = _mm256_add_pd(cr, r);
    const __m256d pass = _mm256_and_pd(
        _mm256_and_pd(_mm256_castsi256_pd(lanes), _mm256_cmp_pd(d2, same, _CMP_GT_OQ)),
        _mm256_cmp_pd(d2, _mm256_mul_pd(reach, reach), _CMP_LT_OQ));
    const unsigned m = static_cast<unsigned>(_mm256_movemask_pd(pass));
    const __m256i order = pack.lanes[m];
    const __m256d ex = packed(_mm256_sub_pd(x, cx), order);
    const __m256d ey = packed(_mm256_sub_pd(y, cy), order);
    const __m256d ez = packed(_mm256_sub_pd(z, cz), order);
    const __m256d plane =
        _mm256_div_pd(_mm256_add_pd(_mm256_sub_pd(rr, _mm256_mul_pd(r, r)), d2), two_r);
    const __m256d w = packed(plane, order);
    // Lanes to entries: x0 y0 x2 y2, x1 y1 x3 y3, z0 w0 z2 w2, z1 w1 z3 w3.
    const __m256d xy02 = _mm256_unpacklo_pd(ex, ey), xy13 = _mm256_unpackhi_pd(ex, ey);
    const __m256d zw02 = _mm256_unpacklo_pd(ez, w), zw13 = _mm256_unpackhi_pd(ez, w);
    _mm256_storeu_pd(out[n], _mm256_permute2f128_pd(xy02, zw02, 0x20));
    _mm256_storeu_pd(out[n + 1], _mm256_permute2f128_pd(xy13, zw13, 0x20));
    _mm256_storeu_pd(out[n + 2], _mm256_permute2f128_pd(xy02, zw02, 0x31));
    _mm256_storeu_pd(out[n + 3], _mm256_permute2f128_pd(xy13, zw13, 0x31));
    n += __builtin_popcount(m);
  }
  return n;
}

// The sieve for a run of candidates: entries straight away when there is
// room for them, else the neighbour arrays.
__attribute__((target("avx2"), always_inline)) inline int run_avx2(const ModelAtom& centre,
                                                                    Candidates& c, int from,
                                                                    int to, int n) {
  return c.entries != nullptr ? entries_avx2(centre, c, from, to, n)
                              : sieve_avx2(centre, c, from, to, n);
}
#endif

// The candidates of the residues whose boxes overlap the centre's sphere
// box (InBox, its six comparisons taken together), through the sieve given;
// returns the neighbour count.
using ListFn = int (*)(const ModelAtom& centre, Candidates& c);

int list_plain(const ModelAtom& centre, Candidates& c) {
  int n = 0;
  const int nres = c.nres;
  const double r = centre.radius;
  const double lo[3] = {centre.x - r, centre.y - r, centre.z - r};
  const double hi[3] = {centre.x + r, centre.y + r, centre.z + r};
  for (int k = 0; k < nres; ++k)
    if (box_meets(c, k, lo, hi)) n = sieve_plain(centre, c, c.from[k], c.to[k], n);
  return n;
}

#if defined(PROTKIT_X86_KERNELS)
// The same, the boxes eight at a time; the sieve is inlined.
__attribute__((target("avx512f"))) int list_avx512(const ModelAtom& centre, Candidates& c) {
  int n = 0;
  const int nres = c.nres;
  const double r = centre.radius;
  const __m512d lo[3] = {_mm512_set1_pd(centre.x - r), _mm512_set1_pd(centre.y - r),
                         _mm512_set1_pd(centre.z - r)};
  const __m512d hi[3] = {_mm512_set1_pd(centre.x + r), _mm512_set1_pd(centre.y + r),
                         _mm512_set1_pd(centre.z + r)};
  for (int k0 = 0; k0 < nres; k0 += 8) {
    __mmask8 in = nres - k0 >= 8 ? 0xff : static_cast<__mmask8>((1u << (nres - k0)) - 1);
    for (int a = 0; a < 3; ++a) {
      in = _mm512_mask_cmp_pd_mask(in, _mm512_maskz_loadu_pd(in, c.high[a].data() + k0), lo[a],
                                   _CMP_GT_OQ);
      in = _mm512_mask_cmp_pd_mask(in, hi[a], _mm512_maskz_loadu_pd(in, c.low[a].data() + k0),
                                   _CMP_GT_OQ);
    }
    for (unsigned bits = in; bits != 0; bits &= bits - 1) {
      const int k = k0 + __builtin_ctz(bits);
      n = sieve_avx512(centre, c, c.from[k], c.to[k], n);
    }
  }
  return n;
}
#endif

#if defined(PROTKIT_X86_KERNELS)
// The same with AVX2: the boxes four at a time, the sieve of four lanes.
// With the boxes it tests the residues' enclosing spheres (ModelSpheres::
// hull), which leave out more residues that hold no neighbour; the other
// versions need not, since the exact test alone decides who is one.
__attribute__((target("avx2"))) int list_avx2(const ModelAtom& centre, Candidates& c) {
  int n = 0;
  const int nres = c.nres;
  const double r = centre.radius;
  const __m256d lo[3] = {_mm256_set1_pd(centre.x - r), _mm256_set1_pd(centre.y - r),
                         _mm256_set1_pd(centre.z - r)};
  const __m256d hi[3] = {_mm256_set1_pd(centre.x + r), _mm256_set1_pd(centre.y + r),
                         _mm256_set1_pd(centre.z + r)};
  const __m256d cx = _mm256_set1_pd(centre.x), cy = _mm256_set1_pd(centre.y),
                cz = _mm256_set1_pd(centre.z), cr = _mm256_set1_pd(r);
  int run_from = -1, run_to = -1;  // the atoms of the passing residues not yet sieved
  int k0 = 0;
  for (; k0 + 4 <= nres; k0 += 4) {
    __m256d in = _mm256_cmp_pd(_mm256_loadu_pd(c.high[0].data() + k0), lo[0], _CMP_GT_OQ);
    for (int a = 0; a < 3; ++a) {
      if (a > 0)
        in = _mm256_and_pd(in, _mm256_cmp_pd(_mm256_loadu_pd(c.high[a].data() + k0), lo[a],
                                             _CMP_GT_OQ));
      in = _mm256_and_pd(in, _mm256_cmp_pd(hi[a], _mm256_loadu_pd(c.low[a].data() + k0),
                                           _CMP_GT_OQ));
    }
    // And the residue's sphere must reach the centre atom's.
    const __m256d hx = _mm256_sub_pd(_mm256_loadu_pd(c.hull[0].data() + k0), cx);
    const __m256d hy = _mm256_sub_pd(_mm256_loadu_pd(c.hull[1].data() + k0), cy);
    const __m256d hz = _mm256_sub_pd(_mm256_loadu_pd(c.hull[2].data() + k0), cz);
    const __m256d hr = _mm256_add_pd(_mm256_loadu_pd(c.hull[3].data() + k0), cr);
    const __m256d h2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(hx, hx), _mm256_mul_pd(hy, hy)),
                                     _mm256_mul_pd(hz, hz));
    in = _mm256_and_pd(in, _mm256_cmp_pd(h2, _mm256_mul_pd(hr, hr), _CMP_LT_OQ));
    for (unsigned bits = static_cast<unsigned>(_mm256_movemask_pd(in)); bits != 0;
         bits &= bits - 1) {
      const int k = k0 + __builtin_ctz(bits);
      // Residues whose atoms follow one another are sieved in one run.
      if (c.from[k] == run_to) {
        run_to = c.to[k];
        continue;
      }
      if (run_to > run_from) n = run_avx2(centre, c, run_from, run_to, n);
      run_from = c.from[k];
      run_to = c.to[k];
    }
  }
  const double lo1[3] = {centre.x - r, centre.y - r, centre.z - r};
  const double hi1[3] = {centre.x + r, centre.y + r, centre.z + r};
  for (int k = k0; k < nres; ++k) {
    if (!box_meets(c, k, lo1, hi1)) continue;
    if (c.from[k] == run_to) {
      run_to = c.to[k];
      continue;
    }
    if (run_to > run_from) n = run_avx2(centre, c, run_from, run_to, n);
    run_from = c.from[k];
    run_to = c.to[k];
  }
  if (run_to > run_from) n = run_avx2(centre, c, run_from, run_to, n);
  return n;
}
#endif

// The AVX2 version where this build has one, else null.
ListFn list_avx2_fn() {
#if defined(PROTKIT_X86_KERNELS)
  return list_avx2;
#else
  return nullptr;
#endif
}

// The widest version this CPU runs (cpu_features.h).
ListFn list_for_cpu() {
#if defined(PROTKIT_X86_KERNELS)
  if (protkit::surface::cpu_features().avx512f) return list_avx512;
  if (protkit::surface::cpu_features().avx2) return list_avx2;
#endif
  return list_plain;
}

// What one thread works with: its calculator and neighbour list.
struct Worker {
  CAS* cas;
  NeighbourList& list;
  const ResidueModel& model;
  double probe;
  Candidates c;

  // The residues go in outward from the centre residue along the chain
  // (itself, the next, the one before, ...): the atoms bonded to the centre
  // atom or nearly cover the most, and the covering test tries the
  // neighbours in the order given. Which points are covered does not depend
  // on that order, only how soon it is known.
  void Gather(int centre) {
    int self = 0;
    for (int k = 1; k <= list.LastNeighbourRes; ++k)
      if (list.NeighbourRes[k] == centre) self = k;
    if (self > 0) {
      c.order.clear();
      c.order.push_back(list.NeighbourRes[self]);
      for (int d = 1; self + d <= list.LastNeighbourRes || self - d >= 1; ++d) {
        if (self + d <= list.LastNeighbourRes) c.order.push_back(list.NeighbourRes[self + d]);
        if (self - d >= 1) c.order.push_back(list.NeighbourRes[self - d]);
      }
      std::copy(c.order.begin(), c.order.end(), &list.NeighbourRes[1]);
    }
    size_t count = 0;
    c.nres = list.LastNeighbourRes;
    c.make_room(static_cast<size_t>(c.nres));
    const double* hull = c.atoms->hull.data();
    const int* first = c.atoms->first.data();
    for (int k = 1; k <= c.nres; ++k) {
      const int r = list.NeighbourRes[k];
      const ModelResidue& res = model.residues[r];
      const auto at = static_cast<size_t>(k - 1);
      for (int a = 0; a < 3; ++a) {
        c.low[a][at] = res.boxlow[a];
        c.high[a][at] = res.boxhigh[a];
      }
      for (int a = 0; a < 4; ++a) c.hull[a][at] = hull[4 * static_cast<size_t>(r) + a];
      c.from[at] = first[r];
      c.to[at] = first[r + 1];
      count += static_cast<size_t>(first[r + 1] - first[r]);
    }
    // Three more than the candidates: the AVX2 sieve stores four lanes at a time.
    if (c.nx.size() < count + 3) {
      for (auto* v : {&c.nx, &c.ny, &c.nz, &c.nr, &c.nd}) v->resize(count + 3);
    }
    c.count = count;
  }

  // The residues whose box overlaps the centre's sphere box, then their
  // atoms whose spheres overlap the centre's strictly.
  void Liste(const ModelAtom& centre) {
    static const ListFn list_atoms = list_for_cpu();
    // Only the AVX2 sieve writes entries; without room for them it, like
    // the others, goes through the calculator's own call, which reports
    // running out of memory.
    c.entries = nullptr;
    if (list_atoms == list_avx2_fn() && c.count <= static_cast<size_t>(INT_MAX - 3)) {
      c.entries = CASNeighbourRoom(cas, static_cast<int>(c.count) + 3);
      c.entry_rr = centre.radius * centre.radius;
      c.entry_2r = 2.0 * centre.radius;
    }
    const int n = list_atoms(centre, c);
    if (c.entries != nullptr) {
      CASTakeNeighbourEntries(cas, n);
    } else if (CASAddNeigbourAtoms(cas, n, c.nx.data(), c.ny.data(), c.nz.data(), c.nr.data(),
                                   c.nd.data()) < 0) {
      list.out_of_memory = true;
    }
  }

  double Surface(const ModelAtom& raw) {
    const ModelAtom atom = enlarged(raw, probe);
    CASResetAtoms(cas);
    CASSetCenterAtom(cas, atom.x, atom.y, atom.z, atom.radius);
    Liste(atom);
    return CASSurface(cas);
  }
};

// The area rounded half up. Radii so large that the area leaves the range
// of an int give INT_MAX, and an area that is not a number (a radius that
// is not) gives 0, since converting either to int is undefined.
int rounded_access(double area) {
  const double rounded = std::floor(area + 0.5);
  if (std::isnan(rounded)) return 0;
  if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(rounded);
}

void residue_area(Worker& w, const ResidueGrid& grid, int i) {
  const ResidueModel& model = w.model;
  ModelResidue& res = model.residues[i];
  double* sidearea = model.sidearea;
  if (res.flag == '!') {
    std::fill_n(res.mainarea, 4, 0.0);
    res.area = 0.0;
    if (sidearea && res.nside > 0) std::fill_n(sidearea + res.firstside, res.nside, 0.0);
    return;
  }
  w.list.LastNeighbourRes =
      grid.overlapping(res.boxlow, res.boxhigh, w.list.scratch, w.list.NeighbourRes);
  w.Gather(i);
  double area = 0.0;
  for (int k = 0; k < 4; ++k) {
    const double a = w.Surface(res.mainatom[k]);
    area += a;
    res.mainarea[k] = a;
  }
  for (int j = 0; j < res.nside; ++j) {
    const double a = w.Surface(model.sidechain[res.firstside + j]);
    area += a;
    if (sidearea) sidearea[res.firstside + j] = a;
  }
  res.access = rounded_access(area);
  res.area = area;
}

struct CasDeleter {
  void operator()(CAS* c) const { CASDelete(c); }
};

// Residues handed out in chunks to however many threads run; every residue
// is computed the same way whichever thread takes it. Before that, the
// threads share the preparation too: each residue's box and centre and its
// atoms' spheres, chunk by chunk; the calling thread then files the boxes
// in the grid and lets the others go.
struct SharedWork {
  ResidueModel* model;
  const ResidueGrid* grid = nullptr;
  ModelSpheres* atoms;
  int depth;
  double probe;
  int total;
  std::atomic<int> prep_next{1};
  std::atomic<int> prep_done{0};
  std::atomic<bool> ready{false};  // the grid is there (or failed is set)
  std::atomic<int> next{1};
  std::atomic<int> done{0};
  std::atomic<bool> failed{false};
};

constexpr int kPrepChunk = 256;  // residues a thread prepares at a time

void prepare(SharedWork& s) {
  for (;;) {
    const int start = s.prep_next.fetch_add(kPrepChunk);
    if (start > s.total) break;
    const int end = std::min(start + kPrepChunk - 1, s.total);
    // The residues start..end as a model of their own (residues count from 1).
    ResidueModel part = *s.model;
    part.residues = s.model->residues + (start - 1);
    part.nresidues = end - start + 1;
    ResidueModelCenters(&part, s.probe);
    s.atoms->fill(*s.model, s.probe, start, end);
    if (s.prep_done.fetch_add(end - start + 1) + (end - start + 1) == s.total)
      s.prep_done.notify_all();
  }
}

void work(SharedWork& s, CAS* cas, NeighbourList& list, const SurfaceOptions* report) {
  Worker w{cas, list, *s.model, s.probe, {}};
  w.c.atoms = s.atoms;
  try {
    for (;;) {
      const int start = s.next.fetch_add(kChunk);
      if (start > s.total) break;
      const int end = std::min(start + kChunk - 1, s.total);
      for (int i = start; i <= end; ++i) residue_area(w, *s.grid, i);
      const int done = s.done.fetch_add(end - start + 1) + end - start + 1;
      if (report != nullptr) report->progress(done, s.total, report->progress_data);
    }
  } catch (const std::exception&) {
    s.failed = true;  // only the neighbour list can throw: out of memory
  }
  if (list.out_of_memory) s.failed = true;
}

void helper_thread(SharedWork* s) {
  // Without a calculator of its own this thread only prepares; the calling
  // thread always works, so every residue is still handled.
  std::unique_ptr<CAS, CasDeleter> cas(CASCreate(s->depth));
  prepare(*s);
  s->ready.wait(false);
  if (!cas || s->failed) return;
  NeighbourList list;
  work(*s, cas.get(), list, nullptr);
}

// 0 when done, -1 when no calculator could be made (CASCreate says so),
// -2 when memory for neighbours ran out.
int compute(ResidueModel& model, const SurfaceOptions& options) {
  std::unique_ptr<CAS, CasDeleter> cas(CASCreate(options.depth));
  if (!cas) return -1;

  SharedWork s;
  std::unique_ptr<ModelSpheres> atoms;
  try {
    atoms = std::make_unique<ModelSpheres>(model);
  } catch (const std::exception&) {
    return -2;
  }
  s.model = &model;
  s.atoms = atoms.get();
  s.depth = options.depth;
  s.probe = options.probe;
  s.total = model.nresidues;
  // The residue boxes in the grid, once all are prepared.
  std::unique_ptr<ResidueGrid> grid;
  auto file_boxes = [&] {
    try {
      grid = std::make_unique<ResidueGrid>(model);
      s.grid = grid.get();
    } catch (const std::exception&) {
      s.failed = true;
    }
    s.ready = true;
    s.ready.notify_all();
  };
  const SurfaceOptions* report = options.progress != nullptr ? &options : nullptr;

  if (const thread_team* team = protkit::shared_team(options.team)) {
    // The caller's threads: the preparation is one run and the residues
    // another, with the grid filed between them, as no part of a run may
    // wait for another.
    const size_t parts = std::min(static_cast<size_t>(team->threads),
                                  static_cast<size_t>(std::max(s.total, 1)));
    std::vector<std::unique_ptr<CAS, CasDeleter>> calculators(parts);
    protkit::team_run(*team, parts, [&](size_t k) {
      // Without a calculator of its own a part only prepares; part 0, on
      // the calling thread, always works, so every residue is still handled.
      if (k > 0) calculators[k].reset(CASCreate(s.depth));
      prepare(s);
    });
    file_boxes();
    if (!s.failed)
      protkit::team_run(*team, parts, [&](size_t k) {
        CAS* own = k == 0 ? cas.get() : calculators[k].get();
        if (own == nullptr) return;
        NeighbourList list;
        work(s, own, list, k == 0 ? report : nullptr);
      });
    if (report != nullptr) report->progress(s.total, s.total, report->progress_data);
    return s.failed ? -2 : 0;
  }

  std::vector<std::thread> helpers;
  try {
    for (int t = 1; t < options.threads && t < s.total; ++t)
      helpers.emplace_back(helper_thread, &s);
  } catch (const std::exception&) {
    // The system refused a thread: the ones started, and this one, do the work.
  }
  prepare(s);
  for (int seen = s.prep_done.load(); seen < s.total; seen = s.prep_done.load())
    s.prep_done.wait(seen);
  file_boxes();
  NeighbourList list;
  if (!s.failed) work(s, cas.get(), list, report);
  for (auto& t : helpers) t.join();
  if (report != nullptr) report->progress(s.total, s.total, report->progress_data);
  return s.failed ? -2 : 0;
}

// Runs the work and names the caller's function in the message when memory
// for neighbours ran out; returns what compute does.
int run_and_report(const char* name, ResidueModel& model, const SurfaceOptions& options) {
  int status = -2;
  try {
    status = compute(model, options);
  } catch (const std::exception&) {
    status = -2;  // every allocation is caught inside; this is the last guard
  }
  if (status == -2)
    std::fprintf(stderr, "? %s(): Out of memory for neighbours; some areas are too large\n", name);
  return status;
}

ResidueModel global_model(double* sidearea) {
  return ResidueModel{chain, lchain, sidechain, sidelabel, sidearea, nsidechain};
}

void find_global_neighbours(const double low[3], const double high[3]) {
  const ResidueModel model = global_model(nullptr);
  module_list.LastNeighbourRes =
      protkit::surface::scan_overlapping(model, low, high, module_list.NeighbourRes);
}

// Flagaccess over the process-wide model; the areas go to the caller's
// arrays (each may be NULL).
int global_areas(const char* name, int depth, const FlagaccessOptions& fo, double* mainarea,
                 double* sidearea, double* resarea) {
  ResidueModel model = global_model(sidearea);
  const SurfaceOptions options{depth, RESIDUE_MODEL_PROBE, fo.threads, fo.progress,
                               fo.progress_data, nullptr};
  const int total = model.nresidues;
  const int status = run_and_report(name, model, options);
  if (status == -1) return -1;  // no calculator: nothing was computed
  if (mainarea) std::fill_n(mainarea, 4, 0.0);
  if (resarea) resarea[0] = 0.0;
  for (int i = 1; i <= total && (mainarea || resarea); ++i) {
    if (mainarea) std::copy_n(model.residues[i].mainarea, 4, mainarea + 4 * i);
    if (resarea) resarea[i] = model.residues[i].area;
  }
  // Leave the module's list as the work of old did: with the last
  // residue's neighbours.
  for (int i = total; i >= 1; --i) {
    if (model.residues[i].flag == '!') continue;
    try {
      find_global_neighbours(model.residues[i].boxlow, model.residues[i].boxhigh);
    } catch (const std::exception&) {
      module_list.LastNeighbourRes = 0;
    }
    break;
  }
  return status == 0 ? 0 : -1;
}

}  // namespace

extern "C" int ResidueModelSurface(ResidueModel* model, const SurfaceOptions* options) {
  if (model == nullptr) {
    std::fprintf(stderr, "? ResidueModelSurface(): No model given\n");
    return -1;
  }
  return run_and_report("ResidueModelSurface", *model,
                        options != nullptr ? *options : SurfaceDefaults) == 0
             ? 0
             : -1;
}

extern "C" int ResidueModelNeighbours(const ResidueModel* model, const double low[3],
                                      const double high[3], int* out) {
  if (model == nullptr || low == nullptr || high == nullptr || out == nullptr) return 0;
  return protkit::surface::scan_overlapping(*model, low, high, out);
}

extern "C" int FlagaccessAreas(int depth, const FlagaccessOptions* options, double* mainarea,
                               double* sidearea, double* resarea) {
  return global_areas("FlagaccessAreas", depth, options != nullptr ? *options : FlagaccessDefaults,
                      mainarea, sidearea, resarea);
}

extern "C" void Flagaccess(int depth) {
  global_areas("Flagaccess", depth, FlagaccessDefaults, nullptr, nullptr, nullptr);
}

extern "C" void FindNeighbourRes(double low[3], double high[3]) {
  if (low == nullptr || high == nullptr) {
    module_list.LastNeighbourRes = 0;
    return;
  }
  try {
    find_global_neighbours(low, high);
  } catch (const std::exception&) {
    module_list.LastNeighbourRes = 0;
    std::fprintf(stderr, "? FindNeighbourRes(): Out of memory for %d residues\n", lchain);
  }
}
