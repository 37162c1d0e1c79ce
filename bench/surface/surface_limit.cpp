// How far the surface computation is from what one core can do: for 2btv
// at depth 2 (320 points), the point-plane tests that the one-point-at-a-
// time definition makes (a point against the neighbour that covered the
// point before it, then against every neighbour from the first on until one
// covers it), how many such tests one core does per second when nothing
// stops early (eight points to a vector, the widest this CPU has), and so
// the least time the tests can take; against it, the time CASSurface takes
// on the same neighbour lists.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <protkit/residue_model.h>
#include <protkit/spherearea.h>
#include <protkit/structfile.h>

namespace {

struct Atom {
  double x, y, z, r;
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : PROTKIT_TEST_DATA "/2btv.pdb";
  const int depth = argc > 2 ? std::atoi(argv[2]) : 2;
  pdb_entry* e = get_pdb(file.c_str(), 0, 0);
  if (e == nullptr) return 1;
  std::fclose(stderr);  // the loader's notes on incomplete residues
  ResidueModel* m = ResidueModelRead(e, nullptr);
  free_pdb(e);
  if (m == nullptr) return 1;
  std::vector<Atom> atoms;
  for (int i = 1; i <= m->nresidues; ++i) {
    const ModelResidue& r = m->residues[i];
    for (int k = 0; k < 4; ++k)
      if (r.present[k])
        atoms.push_back(
            {r.mainatom[k].x, r.mainatom[k].y, r.mainatom[k].z, r.mainatom[k].radius + 1.4});
    for (int j = 0; j < r.nside; ++j) {
      const ModelAtom& a = m->sidechain[r.firstside + j];
      atoms.push_back({a.x, a.y, a.z, a.radius + 1.4});
    }
  }
  ResidueModelDelete(m);

  // Every pair whose spheres overlap, through a grid of cells as wide as the
  // largest reach (the residue sieves of the real computation find the same).
  double rmax = 0, lo[3] = {1e300, 1e300, 1e300};
  for (const Atom& a : atoms) {
    rmax = std::max(rmax, a.r);
    lo[0] = std::min(lo[0], a.x), lo[1] = std::min(lo[1], a.y), lo[2] = std::min(lo[2], a.z);
  }
  const double cell = 2 * rmax;
  auto key = [&](const Atom& a, int d[3]) {
    d[0] = static_cast<int>((a.x - lo[0]) / cell), d[1] = static_cast<int>((a.y - lo[1]) / cell),
    d[2] = static_cast<int>((a.z - lo[2]) / cell);
  };
  int dims[3] = {0, 0, 0};
  for (const Atom& a : atoms) {
    int d[3];
    key(a, d);
    for (int k = 0; k < 3; ++k) dims[k] = std::max(dims[k], d[k] + 1);
  }
  std::vector<std::vector<int>> cells(static_cast<size_t>(dims[0]) * dims[1] * dims[2]);
  for (size_t i = 0; i < atoms.size(); ++i) {
    int d[3];
    key(atoms[i], d);
    cells[(static_cast<size_t>(d[0]) * dims[1] + d[1]) * dims[2] + d[2]].push_back(
        static_cast<int>(i));
  }
  CAS* cas = CASCreate(depth);
  const Polyeder* sphere = cas->polyeder;
  std::vector<std::vector<double>> lists(atoms.size());  // per atom: x y z w of each neighbour
  for (size_t i = 0; i < atoms.size(); ++i) {
    const Atom& c = atoms[i];
    int d[3];
    key(c, d);
    CASResetAtoms(cas);
    CASSetCenterAtom(cas, c.x, c.y, c.z, c.r);
    for (int x = std::max(d[0] - 1, 0); x <= std::min(d[0] + 1, dims[0] - 1); ++x)
      for (int y = std::max(d[1] - 1, 0); y <= std::min(d[1] + 1, dims[1] - 1); ++y)
        for (int z = std::max(d[2] - 1, 0); z <= std::min(d[2] + 1, dims[2] - 1); ++z)
          for (int j : cells[(static_cast<size_t>(x) * dims[1] + y) * dims[2] + z]) {
            const Atom& o = atoms[j];
            const double dx = c.x - o.x, dy = c.y - o.y, dz = c.z - o.z;
            const double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < (c.r + o.r) * (c.r + o.r)) CASAddNeigbourAtom(cas, o.x, o.y, o.z, o.r, d2);
          }
    lists[i].assign(&cas->neighbours[0][0], &cas->neighbours[0][0] + 4 * cas->nneighbours);
  }

  // The tests of the definition, counted.
  double tests = 0, pairs = 0;
  for (const auto& nb : lists) {
    const int n = static_cast<int>(nb.size() / 4);
    pairs += static_cast<double>(n) * sphere->npoints;
    int remembered = 0;
    for (int i = 0; i < sphere->npoints && n > 0; ++i) {
      const double* u = sphere->points[i];
      auto covers = [&](int k) {
        return u[0] * nb[4 * k] + u[1] * nb[4 * k + 1] + u[2] * nb[4 * k + 2] > nb[4 * k + 3];
      };
      tests += 1;
      if (covers(remembered)) continue;
      int k = 0;
      while (k < n && !covers(k)) ++k;
      tests += k < n ? k + 1 : n;
      if (k < n) remembered = k;
    }
  }

  // Tests per second of one core with nothing to stop early: CASSurface
  // (eight points to a vector, the widest this CPU has) with 40 neighbours
  // that cover nothing, so every point meets every one of them.
  CASResetAtoms(cas);
  CASSetCenterAtom(cas, 0, 0, 0, 1.0);
  for (int k = 0; k < 40; ++k) {
    const double x = 10 + 0.01 * k;
    CASAddNeigbourAtom(cas, x, 0, 0, 0.1, x * x);
  }
  long long done = 0;
  double open = 0;
  const auto t0 = std::chrono::steady_clock::now();
  while (seconds_since(t0) < 0.5) {
    for (int rep = 0; rep < 100; ++rep) open += CASSurface(cas);
    done += 100LL * 40 * sphere->npoints;
  }
  const double rate = done / seconds_since(t0);

  // The same on every core at once, one calculator each: how much faster
  // all cores together do these tests than one does, the most any speed-up
  // of the surface work over threads can reach on this machine.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<long long> done_by(cores, 0);
  std::vector<std::thread> threads;
  const auto t2 = std::chrono::steady_clock::now();
  for (int t = 0; t < cores; ++t)
    threads.emplace_back([&, t] {
      CAS* own = CASCreate(depth);
      if (own == nullptr) return;
      CASSetCenterAtom(own, 0, 0, 0, 1.0);
      for (int k = 0; k < 40; ++k) {
        const double x = 10 + 0.01 * k;
        CASAddNeigbourAtom(own, x, 0, 0, 0.1, x * x);
      }
      while (seconds_since(t2) < 0.5) {
        for (int rep = 0; rep < 100; ++rep) CASSurface(own);
        done_by[t] += 100LL * 40 * own->polyeder->npoints;
      }
      CASDelete(own);
    });
  for (auto& t : threads) t.join();
  long long done_all = 0;
  for (long long d : done_by) done_all += d;
  const double rate_all = done_all / seconds_since(t2);

  // CASSurface on the same lists.
  const auto t1 = std::chrono::steady_clock::now();
  double total = 0;
  for (size_t i = 0; i < atoms.size(); ++i) {
    const Atom& c = atoms[i];
    CASResetAtoms(cas);
    CASSetCenterAtom(cas, c.x, c.y, c.z, c.r);
    const auto& nb = lists[i];
    for (size_t k = 0; k < nb.size(); k += 4) {
      // Entries are relative to the centre: put them back where they were.
      const double ex = nb[k], ey = nb[k + 1], ez = nb[k + 2];
      const double dsq = ex * ex + ey * ey + ez * ez;
      const double r2 = c.r * c.r + dsq - 2 * c.r * nb[k + 3];
      CASAddNeigbourAtom(cas, c.x + ex, c.y + ey, c.z + ez, std::sqrt(std::max(r2, 0.0)), dsq);
    }
    total += CASSurface(cas);
  }
  const double surface_time = seconds_since(t1);
  CASDelete(cas);

  std::printf("%s, depth %d (%d points), %zu atoms, %.1f neighbours per atom\n", file.c_str(),
              depth, sphere->npoints, atoms.size(), pairs / sphere->npoints / atoms.size());
  std::printf("  point-plane tests of the one-point-at-a-time definition: %.3g (%.1f per point)\n",
              tests, tests / sphere->npoints / atoms.size());
  std::printf("  all points against all neighbours:                      %.3g\n", pairs);
  std::printf(
      "  one core, no early stop: %.3g tests/s, so the definition's tests take at least %.1f ms\n",
      rate, 1e3 * tests / rate);
  std::printf("  all %d cores at once: %.3g tests/s, %.1f times one core\n", cores, rate_all,
              rate_all / rate);
  std::printf(
      "  CASSurface on the same neighbours: %.1f ms (total area %.0f; the open test sphere %.2f)\n",
      1e3 * surface_time, total, open / (done / (40.0 * sphere->npoints)));
  return 0;
}
