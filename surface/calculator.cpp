// The surface calculator: tests every point of the centre atom's sphere
// against the neighbour spheres, one dot product and one comparison each.
#include <climits>
#include <cmath>
#include <cstring>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "polyeder.h"
#include "sphere_cover.h"
#include "spherearea.h"

using namespace protkit::surface;

// C callers see these records field by field, so their layout is fixed.
static_assert(std::is_standard_layout_v<Polyeder> && std::is_standard_layout_v<CAS>);
static_assert(offsetof(Polyeder, points) == 0);
static_assert(offsetof(Polyeder, weights) < offsetof(Polyeder, marks));
static_assert(offsetof(Polyeder, marks) < offsetof(Polyeder, npoints));
static_assert(offsetof(Polyeder, npoints) < offsetof(Polyeder, nextpoint));
static_assert(offsetof(CAS, polyeder) == 0);
static_assert(offsetof(CAS, center) < offsetof(CAS, radius));
static_assert(offsetof(CAS, radius) < offsetof(CAS, neighbours));
static_assert(offsetof(CAS, neighbours) < offsetof(CAS, nneighbours));
static_assert(offsetof(CAS, nneighbours) < offsetof(CAS, maxneighbours));
static_assert(offsetof(CAS, maxneighbours) < offsetof(CAS, keeppoints));

namespace {

constexpr int kFirstNeighbours = 256;
// Closer neighbours than the square root of this are the centre atom itself
// or an atom at the same place, which hides nothing meaningful.
constexpr double kSameAtomDsq = 0.00001;

// The record a calculator really is: the public part first, so a CAS*
// points at the whole, then the sphere's points as the covering test reads
// them.
struct Calculator {
  CAS cas;
  SpherePoints points;
  // The neighbour entries in the order the covering test tries them, and
  // room for sorting them; both grow with the neighbour list.
  double (*ordered)[4];
  int* bucket;
  int room;
  // On fine spheres, per patch the set of entries that can reach it
  // (PatchBits), and room for the entries in single precision; for up to
  // patch_room entries.
  std::uint64_t* patch_bits;
  float* patch_work;
  int patch_room;
};
static_assert(std::is_standard_layout_v<Calculator> && offsetof(Calculator, cas) == 0);

Calculator* whole(CAS* cas) { return reinterpret_cast<Calculator*>(cas); }

bool grow_neighbours(CAS* cas) {
  if (cas->maxneighbours > INT_MAX / 2) return false;
  const int wanted = cas->maxneighbours * 2;
  void* grown = std::realloc(cas->neighbours, static_cast<size_t>(wanted) * sizeof(double[4]));
  if (grown == nullptr) return false;
  cas->neighbours = static_cast<double(*)[4]>(grown);
  cas->maxneighbours = wanted;
  return true;
}

}  // namespace

extern "C" CAS* CASCreate(int depth) {
  if (depth > CAS_MAX_DEPTH) {
    std::fprintf(stderr, "? CASCreate(): Depth %d is too large (at most %d)\n", depth,
                 CAS_MAX_DEPTH);
    return nullptr;
  }
  auto* calculator = static_cast<Calculator*>(std::calloc(1, sizeof(Calculator)));
  CAS* cas = calculator != nullptr ? &calculator->cas : nullptr;
  bool points = false;
  if (cas != nullptr) {
    cas->keeppoints = 0;
    cas->polyeder = PolyederCreate(depth);
    cas->nneighbours = 0;
    cas->maxneighbours = kFirstNeighbours;
    cas->neighbours = static_cast<double(*)[4]>(std::malloc(kFirstNeighbours * sizeof(double[4])));
    points = cas->polyeder != nullptr &&
             SpherePointsMake(&calculator->points, cas->polyeder->points, cas->polyeder->npoints);
  }
  if (cas == nullptr || cas->polyeder == nullptr || cas->neighbours == nullptr || !points) {
    std::fprintf(stderr, "? CASCreate(): Out of memory for a sphere of %lld points\n",
                 PolyederPointCount(depth));
    CASDelete(cas);
    return nullptr;
  }
  return cas;
}

extern "C" void CASDelete(CAS* cas) {
  if (cas == nullptr) return;
  PolyederDelete(cas->polyeder);
  std::free(cas->neighbours);
  SpherePointsFree(&whole(cas)->points);
  std::free(whole(cas)->ordered);
  std::free(whole(cas)->bucket);
  std::free(whole(cas)->patch_bits);
  std::free(whole(cas)->patch_work);
  std::free(whole(cas));
}

extern "C" void CASResetAtoms(CAS* cas) {
  if (cas != nullptr) cas->nneighbours = 0;
}

extern "C" void CASSetCenterAtom(CAS* cas, double x, double y, double z, double r) {
  if (cas == nullptr) return;
  cas->center[0] = x;
  cas->center[1] = y;
  cas->center[2] = z;
  cas->radius = r;
}

namespace {

// The centre sphere, copied out of the calculator so that writing entries
// cannot change it as far as the compiler knows.
struct Centre {
  double x, y, z, R;
};

Centre centre_of(const CAS* cas) {
  return {cas->center[0], cas->center[1], cas->center[2], cas->radius};
}

// The entry of a neighbour: its offset from the centre and the plane value
// of the cap it covers.
inline void set_entry(double* entry, const Centre& c, double x, double y, double z, double r,
                      double dsq) {
  entry[0] = x - c.x;
  entry[1] = y - c.y;
  entry[2] = z - c.z;
  entry[3] = (c.R * c.R - r * r + dsq) / (2.0 * c.R);
}

// The neighbour reaching furthest in (smallest plane value) stands first,
// since it is the likeliest to cover any point: a new entry that reaches
// further than the first changes places with it.
inline void keep_deepest_first(double* first, double* entry) {
  if (first[3] > entry[3]) {
    for (int a = 0; a < 4; ++a) {
      const double t = first[a];
      first[a] = entry[a];
      entry[a] = t;
    }
  }
}

}  // namespace

extern "C" void CASAddNeigbourAtom(CAS* cas, double x, double y, double z, double r, double dsq) {
  if (cas == nullptr || dsq <= kSameAtomDsq) return;
  if (cas->nneighbours >= cas->maxneighbours && !grow_neighbours(cas)) {
    std::fprintf(stderr, "? CASAddNeigbourAtom(): Out of memory for %d neighbours\n",
                 cas->nneighbours + 1);
    return;
  }
  double* entry = cas->neighbours[cas->nneighbours];
  set_entry(entry, centre_of(cas), x, y, z, r, dsq);
  keep_deepest_first(cas->neighbours[0], entry);
  cas->nneighbours += 1;
}

extern "C" int CASAddNeigbourAtoms(CAS* cas, int n, const double* x, const double* y,
                                   const double* z, const double* r, const double* dsq) {
  if (cas == nullptr) return 0;
  // The entries are written first, in one pass the compiler can vectorise,
  // then entry 0 is compared with each new one in turn, as each call of
  // CASAddNeigbourAtom would have done on adding it: the same swaps.
  int added = 0;
  int stop = n;
  for (int i = 0; i < n; ++i)
    if (dsq[i] > kSameAtomDsq) ++added;
  while (cas->nneighbours + added > cas->maxneighbours) {
    if (!grow_neighbours(cas)) {
      // As the calls one by one would: those that find room go in.
      const int room = cas->maxneighbours - cas->nneighbours;
      int fit = 0;
      for (stop = 0; stop < n; ++stop) {
        if (!(dsq[stop] > kSameAtomDsq)) continue;
        if (fit == room) break;
        ++fit;
      }
      std::fprintf(stderr, "? CASAddNeigbourAtom(): Out of memory for %d neighbours\n",
                   cas->nneighbours + fit + 1);
      added = -1;
      break;
    }
  }
  const Centre c = centre_of(cas);
  const int first_new = cas->nneighbours;
  double(*entry)[4] = cas->neighbours + first_new;
  int m = 0;
  if (added == n) {  // nothing to drop: a plain loop
    for (int i = 0; i < n; ++i) set_entry(entry[i], c, x[i], y[i], z[i], r[i], dsq[i]);
    m = n;
  } else {
    for (int i = 0; i < stop; ++i)
      if (dsq[i] > kSameAtomDsq) set_entry(entry[m++], c, x[i], y[i], z[i], r[i], dsq[i]);
  }
  for (int k = first_new; k < first_new + m; ++k)
    keep_deepest_first(cas->neighbours[0], cas->neighbours[k]);
  cas->nneighbours += m;
  return added;
}

extern "C" double (*CASNeighbourRoom(CAS* cas, int n))[4] {
  if (cas == nullptr || n < 0 || n > INT_MAX - cas->nneighbours) return nullptr;
  while (cas->nneighbours + n > cas->maxneighbours)
    if (!grow_neighbours(cas)) return nullptr;
  return cas->neighbours + cas->nneighbours;
}

extern "C" void CASTakeNeighbourEntries(CAS* cas, int m) {
  if (cas == nullptr || m <= 0) return;
  if (m > cas->maxneighbours - cas->nneighbours) m = cas->maxneighbours - cas->nneighbours;
  const int first_new = cas->nneighbours;
  for (int k = first_new; k < first_new + m; ++k)
    keep_deepest_first(cas->neighbours[0], cas->neighbours[k]);
  cas->nneighbours += m;
}

namespace {

// Room for n entries in the calculator's ordering arrays.
bool reserve_order(Calculator* c, int n) {
  if (n <= c->room) return true;
  auto* ordered =
      static_cast<double(*)[4]>(std::malloc(static_cast<size_t>(n) * sizeof(double[4])));
  auto* bucket = static_cast<int*>(std::malloc(static_cast<size_t>(n) * sizeof(int)));
  if (ordered == nullptr || bucket == nullptr) {
    std::free(ordered);
    std::free(bucket);
    return false;
  }
  std::free(c->ordered);
  std::free(c->bucket);
  c->ordered = ordered;
  c->bucket = bucket;
  c->room = n;
  return true;
}

// Room for the patch sets of n entries (grown by doubling, like the
// neighbour array).
bool reserve_patches(Calculator* c, int n) {
  if (n <= c->patch_room) return true;
  int room = c->patch_room > 0 ? c->patch_room : kFirstNeighbours;
  while (room < n) {
    if (room > INT_MAX / 2) return false;
    room *= 2;
  }
  const size_t words = 2 * static_cast<size_t>(c->points.npatches) * PatchWords(room);
  auto* bits = static_cast<std::uint64_t*>(std::malloc(words * sizeof(std::uint64_t)));
  auto* work = static_cast<float*>(std::malloc(static_cast<size_t>(PatchWork(room)) * sizeof(float)));
  if (bits == nullptr || work == nullptr) {
    std::free(bits);
    std::free(work);
    return false;
  }
  std::free(c->patch_bits);
  std::free(c->patch_work);
  c->patch_bits = bits;
  c->patch_work = work;
  c->patch_room = room;
  return true;
}

// The entries from the widest caps to the narrowest, in four classes by the
// cosine of the cap's half-angle, w / |e|: below 0.25, 0.5, 0.75, the rest
// (entries that are not numbers included). The wide caps cover most points,
// so a block of points is mostly covered after a test or two. Within a
// class the entries keep their order; which points are covered does not
// depend on the order. The classes are found from squares, without a root.
const double (*widest_first(Calculator* c, const double (*entries)[4], int n))[4] {
  int count[4] = {0, 0, 0, 0};
  for (int k = 0; k < n; ++k) {
    const double* e = entries[k];
    const double w = e[3], w2 = w * w;
    const double l2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    const int cls = w < 0.0 ? 0 : (w2 >= 0.0625 * l2) + (w2 >= 0.25 * l2) + (w2 >= 0.5625 * l2);
    c->bucket[k] = cls;
    count[0] += cls == 0;
    count[1] += cls == 1;
    count[2] += cls == 2;
    count[3] += cls == 3;
  }
  int start[4] = {0, count[0], count[0] + count[1], count[0] + count[1] + count[2]};
  for (int k = 0; k < n; ++k)
    std::memcpy(c->ordered[start[c->bucket[k]]++], entries[k], sizeof(double[4]));
  return c->ordered;
}

}  // namespace

extern "C" double CASSurface(CAS* cas) {
  if (cas == nullptr) return 0.0;
  Polyeder* sphere = cas->polyeder;
  if (cas->keeppoints != 0) PolyederReset(sphere);
  // On fine spheres the points are taken patch by patch, each against the
  // entries that can reach it (sphere_cover.h). Otherwise eight at a time,
  // each block first against the neighbour that covered the block before
  // it; on coarse spheres, or without room to order them, the entries are
  // tried as they stand.
  Calculator* c = whole(cas);
  const int n = cas->nneighbours;
  const double(*entries)[4] = cas->neighbours;
  if (n > 1 && c->points.npatches > 0 && reserve_patches(c, n)) {
    PatchBits(c->points, entries, n, c->patch_work, c->patch_bits);
    const double sum =
        UncoveredWeightPatched(c->points, entries, n, c->patch_bits, sphere->weights, sphere->marks);
    return cas->radius * cas->radius * sum;
  }
  if (n > 1 && c->points.nblocks >= kEagerFromBlocks && reserve_order(c, n))
    entries = widest_first(c, entries, n);
  const double sum = UncoveredWeight(c->points, entries, n, sphere->weights, sphere->marks);
  return cas->radius * cas->radius * sum;
}

extern "C" void CASNResetNextPoint(CAS* cas) {
  if (cas == nullptr) return;
  Polyeder* sphere = cas->polyeder;
  sphere->nextpoint = cas->keeppoints != 0 ? 0 : sphere->npoints;
}

extern "C" int CASGetNextPoint(CAS* cas, double* x, double* y, double* z, double* area) {
  if (cas == nullptr) return 0;
  Polyeder* sphere = cas->polyeder;
  // nextpoint is a field callers can write; a negative one starts the walk
  // at the first point rather than before the marks.
  for (int i = sphere->nextpoint < 0 ? 0 : sphere->nextpoint; i < sphere->npoints; ++i) {
    if (sphere->marks[i] == 0) continue;
    const double R = cas->radius;
    if (x != nullptr) *x = cas->center[0] + R * sphere->points[i][0];
    if (y != nullptr) *y = cas->center[1] + R * sphere->points[i][1];
    if (z != nullptr) *z = cas->center[2] + R * sphere->points[i][2];
    if (area != nullptr) *area = R * R * sphere->weights[i];
    sphere->nextpoint = i + 1;
    return 1;
  }
  return 0;
}
