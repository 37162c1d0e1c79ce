// Lee & Richards' slices: per atom, per plane, the exposed arcs of its
// circle among the neighbours' circles.
//
// The atoms are binned once into a cell grid whose cells are at least one
// largest sphere diameter wide, so every neighbour of an atom lies in the 27
// cells around its own, and the atoms are stored in cell order (nearby atoms
// nearby in memory). Each thread keeps its neighbour and arc buffers from
// atom to atom: after they have grown to the largest neighbourhood the inner
// loop allocates nothing. Per neighbour, what does not depend on the plane
// (its distance in xy and its direction) is computed once per atom; per
// plane, one pass finds the neighbours whose circles meet the atom's, then
// their arcs are sorted and merged.
#include "leerichards.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

extern "C" const LeeRichardsOptions LeeRichardsDefaults = {LEE_RICHARDS_DEFAULT_SLICES,
                                                          RESIDUE_MODEL_PROBE, 1, nullptr, nullptr};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kSameAtomDsq = 0.00001;  // what CASAddNeigbourAtom drops
constexpr int kChunk = 128;               // atoms a thread takes at a time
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
  double size = 2.0 * rmax;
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

// One thread's buffers, reused from atom to atom.
struct Scratch {
  // Per neighbour of the atom at work: height above it, squared radius,
  // distance in the xy plane (and its square), direction in that plane.
  std::vector<double> dz, r2, dxy, dxy2, ux, uy, inv_dxy;
  // Per plane: the neighbours whose circles meet the atom's, and the arcs.
  std::vector<double> md, md2, mux, muy, mrj2, minv, lo, hi;
  std::vector<std::pair<double, double>> arcs;

  void reserve(size_t n) {
    if (dz.size() >= n) return;
    for (auto* v : {&dz, &r2, &dxy, &dxy2, &ux, &uy, &inv_dxy, &md, &md2, &mux, &muy, &mrj2,
                    &lo, &hi, &minv})
      v->resize(n);
    arcs.resize(2 * n + 2);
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

// The neighbours of sphere s: every other sphere that overlaps it, not at
// the same place. Fills the per-neighbour buffers and returns the count.
int gather(const Grid& g, int s, Scratch& w) {
  const int c = g.cell[s];
  const int cx = c % g.dims[0], cy = (c / g.dims[0]) % g.dims[1], cz = c / (g.dims[0] * g.dims[1]);
  const double xi = g.x[s], yi = g.y[s], zi = g.z[s], ri = g.r[s];
  int count = 0;
  const int x0 = std::max(cx - 1, 0), x1 = std::min(cx + 1, g.dims[0] - 1);
  for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, g.dims[2] - 1); ++z)
    for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, g.dims[1] - 1); ++y) {
      // The cells x0..x1 of one row lie one after the other.
      const int from = g.start[g.cell_index(x0, y, z)], to = g.start[g.cell_index(x1, y, z) + 1];
      w.reserve(static_cast<size_t>(count + (to - from)));
      for (int t = from; t < to; ++t) {
        const double dx = g.x[t] - xi, dy = g.y[t] - yi, dz = g.z[t] - zi;
        const double d2 = dx * dx + dy * dy + dz * dz, reach = ri + g.r[t];
        if (!(d2 < reach * reach) || d2 <= kSameAtomDsq) continue;
        const double xy2 = dx * dx + dy * dy, xy = std::sqrt(xy2);
        w.dz[count] = dz;
        w.r2[count] = g.r[t] * g.r[t];
        w.dxy2[count] = xy2;
        w.dxy[count] = xy;
        // (A neighbour straight above or below has no direction; its
        // circle is then either inside the atom's or holds it.)
        w.inv_dxy[count] = xy > 0.0 ? 1.0 / xy : 0.0;
        w.ux[count] = xy > 0.0 ? dx / xy : 1.0;
        w.uy[count] = xy > 0.0 ? dy / xy : 0.0;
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

// The ends of n arcs as pseudo angles: each centred on its neighbour's
// direction u, of half-width alpha, cos alpha = c from the two radii and
// the distance. Plain arithmetic on arrays, which the compiler may run on
// vectors.
void arc_ends(int n, double ri2, double half_inv_ri, const double* __restrict md2,
              const double* __restrict mrj2, const double* __restrict minv,
              const double* __restrict mux, const double* __restrict muy, double* __restrict lo,
              double* __restrict hi) {
  for (int m = 0; m < n; ++m) {
    const double q = (ri2 + md2[m] - mrj2[m]) * half_inv_ri * minv[m];
    const double c = std::min(std::max(q, -1.0), 1.0);
    const double sn = std::sqrt(std::max(1.0 - c * c, 0.0)), ux = mux[m], uy = muy[m];
    lo[m] = pseudo_angle(ux * c + uy * sn, uy * c - ux * sn);
    hi[m] = pseudo_angle(ux * c - uy * sn, uy * c + ux * sn);
  }
}

// The bins k (of 64, each 1/16 of the pseudo angle) with [k/16, (k+1)/16]
// inside [lo, hi].
inline std::uint64_t whole_bins(double lo, double hi) {
  const int a = static_cast<int>(std::ceil(lo * 16.0)), b = static_cast<int>(std::floor(hi * 16.0));
  if (b <= a) return 0;
  const std::uint64_t below_b = b >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << b) - 1;
  return below_b & ~((std::uint64_t{1} << a) - 1);
}

// The area of sphere s, with its neighbours gathered into w.
double sphere_area(const Grid& g, int s, int slices, Scratch& w) {
  const int nb = gather(g, s, w);
  const double R = g.r[s], delta = 2.0 * R / slices;
  double* const md = w.md.data();
  double* const md2 = w.md2.data();
  double* const mux = w.mux.data();
  double* const muy = w.muy.data();
  double* const mrj2 = w.mrj2.data();
  double* const minv = w.minv.data();
  double* const lo = w.lo.data();
  double* const hi = w.hi.data();
  double exposed_sum = 0;
  for (int k = 0; k < slices; ++k) {
    const double h = -R + (k + 0.5) * delta;  // the plane, relative to the centre
    const double ri2 = R * R - h * h;
    if (!(ri2 > 0.0)) continue;
    const double ri = std::sqrt(ri2), half_inv_ri = 0.5 / ri;
    // The neighbours whose circles in this plane cross the atom's rim,
    // copied side by side for the loop below. A circle that holds the
    // atom's buries the plane; one inside the atom's covers none of its
    // rim. (Every neighbour is written, and only those that cross advance
    // the count: no branch to mispredict. Squares stand for the square
    // roots of the tests d < ri + rj, d + rj <= ri and d + ri <= rj.)
    int nmeet = 0;
    bool buried = false;
    for (int j = 0; j < nb; ++j) {
      const double t = w.dz[j] - h;
      const double rj2 = w.r2[j] - t * t, d = w.dxy[j];
      const double gap = d - ri, room = ri - d, reach = d + ri;
      const bool apart = gap > 0.0 && gap * gap >= rj2;
      const bool inside = room >= 0.0 && room * room >= rj2;
      buried |= rj2 > 0.0 && rj2 >= reach * reach;
      md[nmeet] = d;
      md2[nmeet] = w.dxy2[j];
      mux[nmeet] = w.ux[j];
      muy[nmeet] = w.uy[j];
      minv[nmeet] = w.inv_dxy[j];
      mrj2[nmeet] = rj2;
      nmeet += rj2 > 0.0 && !apart && !inside ? 1 : 0;
    }
    if (buried) continue;
    // Each one's arc, centred on its direction u, of half-width alpha
    // (cos alpha = c), as pseudo angles.
    arc_ends(nmeet, ri2, half_inv_ri, md2, mrj2, minv, mux, muy, lo, hi);
    // Bins of 1/16 of the pseudo angle that some arc covers whole: when
    // every bin is covered, so is the circle, and there is nothing to sort.
    int narcs = 0;
    std::uint64_t bins = 0;
    for (int m = 0; m < nmeet; ++m) {
      if (lo[m] <= hi[m]) {
        w.arcs[narcs++] = {lo[m], hi[m]};
        bins |= whole_bins(lo[m], hi[m]);
      } else {  // across direction 0
        w.arcs[narcs++] = {lo[m], 4.0};
        w.arcs[narcs++] = {0.0, hi[m]};
        bins |= whole_bins(lo[m], 4.0) | whole_bins(0.0, hi[m]);
      }
    }
    if (bins == ~std::uint64_t{0}) continue;
    exposed_sum += narcs == 0 ? kTwoPi : exposed_angle(w.arcs.data(), narcs);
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
  double* areas;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::atomic<bool> failed{false};
};

void work(SharedWork* s, const LeeRichardsOptions* report) {
  try {
    Scratch w;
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
