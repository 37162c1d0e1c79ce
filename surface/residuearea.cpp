// Residue accessibility: drives the atom surface calculator over every atom
// of the residue model. Neighbours pass three sieves before the calculator
// sees them: residue boxes against the residue's box, residue boxes against
// the atom's sphere box, then the exact sphere overlap test.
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

#include "residue_grid.h"

extern "C" const FlagaccessOptions FlagaccessDefaults = {1, nullptr, nullptr};

namespace {

constexpr double kProbe = RESIDUE_MODEL_PROBE;
constexpr double kSameAtomDsq = 0.00001;  // what CASAddNeigbourAtom drops
constexpr int kChunk = 8;                 // residues a thread takes at a time

// Residue numbers from index 1 to LastNeighbourRes. It grows to lchain + 1
// entries, so no box overlap count can overrun it.
struct NeighbourList {
  std::vector<int> NeighbourRes;
  int LastNeighbourRes = 0;
  bool out_of_memory = false;  // the calculator could not take a neighbour
  protkit::surface::ResidueGrid::Scratch scratch;
};

NeighbourList module_list;

double Distsq(const ModelAtom& a, const ModelAtom& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

void find_neighbours(NeighbourList& list, const double low[3], const double high[3]) {
  list.LastNeighbourRes = protkit::surface::scan_overlapping(low, high, list.NeighbourRes);
}

int InBox(const ModelAtom& a, const double low[3], const double high[3]) {
  const double r = a.radius;
  return high[0] > a.x - r && high[1] > a.y - r && high[2] > a.z - r && a.x + r > low[0] &&
                 a.y + r > low[1] && a.z + r > low[2]
             ? 1
             : 0;
}

void Listentry(CAS* cas, NeighbourList& list, const ModelAtom& centre, const ModelAtom& other) {
  const double d2 = Distsq(centre, other);
  const double reach = centre.radius + other.radius;
  if (!(d2 < reach * reach)) return;
  const int before = cas->nneighbours;
  CASAddNeigbourAtom(cas, other.x, other.y, other.z, other.radius, d2);
  if (d2 > kSameAtomDsq && cas->nneighbours == before) list.out_of_memory = true;
}

void Liste(CAS* cas, NeighbourList& list, const ModelAtom& centre) {
  const int last = list.LastNeighbourRes;
  for (int k = 1; k <= last; ++k) {
    const ModelResidue& res = chain[list.NeighbourRes[k]];
    if (!InBox(centre, res.boxlow, res.boxhigh)) continue;
    for (const ModelAtom& a : res.mainatom) Listentry(cas, list, centre, a);
    for (int j = 0; j < res.nside; ++j) Listentry(cas, list, centre, sidechain[res.firstside + j]);
  }
}

double Surface(CAS* cas, NeighbourList& list, const ModelAtom& atom) {
  CASResetAtoms(cas);
  CASSetCenterAtom(cas, atom.x, atom.y, atom.z, atom.radius);
  Liste(cas, list, atom);
  return CASSurface(cas);
}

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

struct Outputs {
  double* mainarea;
  double* sidearea;
  double* resarea;
};

using protkit::surface::ResidueGrid;

void residue_area(CAS* cas, NeighbourList& list, const ResidueGrid& grid, int i, const Outputs& out) {
  ModelResidue& res = chain[i];
  if (res.flag == '!') {
    if (out.mainarea) std::fill_n(out.mainarea + 4 * i, 4, 0.0);
    if (out.sidearea && res.nside > 0) std::fill_n(out.sidearea + res.firstside, res.nside, 0.0);
    if (out.resarea) out.resarea[i] = 0.0;
    return;
  }
  list.LastNeighbourRes = grid.overlapping(res.boxlow, res.boxhigh, list.scratch, list.NeighbourRes);
  double area = 0.0;
  for (int k = 0; k < 4; ++k) {
    const double a = Surface(cas, list, res.mainatom[k]);
    area += a;
    if (out.mainarea) out.mainarea[4 * i + k] = a;
  }
  for (int j = 0; j < res.nside; ++j) {
    const double a = Surface(cas, list, sidechain[res.firstside + j]);
    area += a;
    if (out.sidearea) out.sidearea[res.firstside + j] = a;
  }
  res.access = rounded_access(area);
  if (out.resarea) out.resarea[i] = area;
}

struct CasDeleter {
  void operator()(CAS* c) const { CASDelete(c); }
};

// Residues handed out in chunks to however many threads run; every residue
// is computed the same way whichever thread takes it.
struct SharedWork {
  const ResidueGrid* grid;
  int depth;
  int total;
  Outputs out;
  std::atomic<int> next{1};
  std::atomic<int> done{0};
  std::atomic<bool> failed{false};
};

void work(SharedWork& w, CAS* cas, NeighbourList& list, const FlagaccessOptions* report) {
  try {
    for (;;) {
      const int start = w.next.fetch_add(kChunk);
      if (start > w.total) break;
      const int end = std::min(start + kChunk - 1, w.total);
      for (int i = start; i <= end; ++i) residue_area(cas, list, *w.grid, i, w.out);
      const int done = w.done.fetch_add(end - start + 1) + end - start + 1;
      if (report != nullptr) report->progress(done, w.total, report->progress_data);
    }
  } catch (const std::exception&) {
    w.failed = true;  // only the neighbour list can throw: out of memory
  }
  if (list.out_of_memory) w.failed = true;
}

void helper_thread(SharedWork* w) {
  // Without a calculator of its own this thread just stops; the calling
  // thread always works, so every residue is still handled.
  std::unique_ptr<CAS, CasDeleter> cas(CASCreate(w->depth));
  if (!cas) return;
  NeighbourList list;
  work(*w, cas.get(), list, nullptr);
}

// The probe radius on every atom while the work runs; taken off again by
// subtracting it, however the work ends.
struct ProbeOnRadii {
  ProbeOnRadii() { AddToAllAtomRadii(kProbe); }
  ~ProbeOnRadii() { AddToAllAtomRadii(-kProbe); }
  ProbeOnRadii(const ProbeOnRadii&) = delete;
  ProbeOnRadii& operator=(const ProbeOnRadii&) = delete;
};

// 0 when done, -1 when no calculator could be made (CASCreate says so),
// -2 when memory for neighbours ran out.
int compute(int depth, const FlagaccessOptions& options, const Outputs& out) {
  std::unique_ptr<CAS, CasDeleter> cas(CASCreate(depth));
  if (!cas) return -1;
  ProbeOnRadii probe;
  CalcResidueCenters();

  SharedWork w;
  std::unique_ptr<ResidueGrid> grid;
  try {
    grid = std::make_unique<ResidueGrid>();
  } catch (const std::exception&) {
    return -2;
  }
  w.grid = grid.get();
  w.depth = depth;
  w.total = lchain;
  w.out = out;
  if (out.mainarea) std::fill_n(out.mainarea, 4, 0.0);
  if (out.resarea) out.resarea[0] = 0.0;
  module_list.out_of_memory = false;

  std::vector<std::thread> helpers;
  try {
    for (int t = 1; t < options.threads && t < w.total; ++t) helpers.emplace_back(helper_thread, &w);
  } catch (const std::exception&) {
    // The system refused a thread: the ones started, and this one, do the work.
  }
  const FlagaccessOptions* report = options.progress != nullptr ? &options : nullptr;
  work(w, cas.get(), module_list, report);
  for (auto& t : helpers) t.join();
  if (!helpers.empty()) {
    // Leave the list as one thread would: with the last residue's neighbours.
    for (int i = w.total; i >= 1; --i) {
      if (chain[i].flag == '!') continue;
      try {
        find_neighbours(module_list, chain[i].boxlow, chain[i].boxhigh);
      } catch (const std::exception&) {
        module_list.LastNeighbourRes = 0;
      }
      break;
    }
  }
  if (report != nullptr) report->progress(w.total, w.total, report->progress_data);
  return w.failed ? -2 : 0;
}

}  // namespace

namespace {

// Runs the work and names the caller's function in the message when memory
// for neighbours ran out; 0 on success, -1 on failure.
int run_and_report(const char* name, int depth, const FlagaccessOptions& options, const Outputs& out) {
  int status = -2;
  try {
    status = compute(depth, options, out);
  } catch (const std::exception&) {
    status = -2;  // every allocation is caught inside; this is the last guard
  }
  if (status == -2)
    std::fprintf(stderr, "? %s(): Out of memory for neighbours; some areas are too large\n", name);
  return status == 0 ? 0 : -1;
}

}  // namespace

extern "C" int FlagaccessAreas(int depth, const FlagaccessOptions* options, double* mainarea,
                               double* sidearea, double* resarea) {
  return run_and_report("FlagaccessAreas", depth, options != nullptr ? *options : FlagaccessDefaults,
                        Outputs{mainarea, sidearea, resarea});
}

extern "C" void Flagaccess(int depth) { run_and_report("Flagaccess", depth, FlagaccessDefaults, Outputs{}); }

extern "C" void FindNeighbourRes(double low[3], double high[3]) {
  if (low == nullptr || high == nullptr) {
    module_list.LastNeighbourRes = 0;
    return;
  }
  try {
    find_neighbours(module_list, low, high);
  } catch (const std::exception&) {
    module_list.LastNeighbourRes = 0;
    std::fprintf(stderr, "? FindNeighbourRes(): Out of memory for %d residues\n", lchain);
  }
}
