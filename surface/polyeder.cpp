// The sphere of test points: an icosahedron whose faces are split into four
// depth times; every final triangle gives one point (its centre pushed out to
// the sphere) weighted by the triangle's flat area.
#include "polyeder.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <protkit/vector.h>

namespace protkit::surface {
namespace {

// Area of the unit sphere to seven significant figures: the weights add up
// to it.
constexpr double kSphereArea = 12.56637;

// Faces are vertex pairs closer than this; edges are about 1.05 long and the
// next shorter vertex distance is about 1.70.
constexpr double kEdgeLimit = 1.1;

}  // namespace

long long PolyederPointCount(int depth) {
  long long n = 20;
  for (int d = 0; d < depth; ++d) n *= 4;
  return n;
}

Polyeder* PolyederCreate(int depth) {
  if (depth > CAS_MAX_DEPTH) return nullptr;
  const long long n = PolyederPointCount(depth);
  auto* p = static_cast<Polyeder*>(std::calloc(1, sizeof(Polyeder)));
  if (p == nullptr) return nullptr;
  p->npoints = static_cast<int>(n);
  p->nextpoint = p->npoints;
  const auto count = static_cast<size_t>(n);
  p->points = static_cast<double(*)[3]>(std::malloc(count * sizeof(double[3])));
  p->weights = static_cast<double*>(std::malloc(count * sizeof(double)));
  p->marks = static_cast<char*>(std::malloc(count));
  if (p->points == nullptr || p->weights == nullptr || p->marks == nullptr) {
    PolyederDelete(p);
    return nullptr;
  }
  PolyederInit(depth, p);
  return p;
}

void PolyederInit(int depth, Polyeder* p) {
  constexpr double A = 0.5257311;
  constexpr double B = 0.8506508;
  double vertex[12][3];
  int nv = 0;
  for (double s1 : {-B, B}) {
    for (double s2 : {-A, A}) {
      const double v[3][3] = {{0, s1, s2}, {s2, 0, s1}, {s1, s2, 0}};
      for (const auto& c : v) std::memcpy(vertex[nv++], c, sizeof c);
    }
  }

  p->npoints = 0;
  for (int i = 0; i < 10; ++i) {
    for (int j = i + 1; j < 11; ++j) {
      if (!(Distance(vertex[i], vertex[j]) < kEdgeLimit)) continue;
      for (int k = j + 1; k < 12; ++k) {
        if (Distance(vertex[i], vertex[k]) < kEdgeLimit &&
            Distance(vertex[j], vertex[k]) < kEdgeLimit)
          Triangle(p, vertex[i], vertex[j], vertex[k], depth);
      }
    }
  }

  double sum = 0.0;
  for (int i = 0; i < p->npoints; ++i) sum += p->weights[i];
  const double scale = kSphereArea / sum;
  for (int i = 0; i < p->npoints; ++i) p->weights[i] *= scale;
  PolyederReset(p);
}

void PolyederReset(Polyeder* p) {
  if (p->npoints > 0) std::memset(p->marks, 0, static_cast<size_t>(p->npoints));
}

void PolyederDelete(Polyeder* p) {
  if (p == nullptr) return;
  std::free(p->points);
  std::free(p->weights);
  std::free(p->marks);
  std::free(p);
}

void Triangle(Polyeder* p, const double c1[3], const double c2[3], const double c3[3], int depth) {
  if (depth > 0) {
    double m12[3], m23[3], m13[3];
    for (int a = 0; a < 3; ++a) {
      m12[a] = c1[a] + c2[a];
      m23[a] = c2[a] + c3[a];
      m13[a] = c1[a] + c3[a];
    }
    double len;
    Norm(m12, &len);
    Norm(m23, &len);
    Norm(m13, &len);
    Triangle(p, c1, m12, m13, depth - 1);
    Triangle(p, m12, m23, m13, depth - 1);
    Triangle(p, m12, c2, m23, depth - 1);
    Triangle(p, m23, c3, m13, depth - 1);
    return;
  }
  double* point = p->points[p->npoints];
  for (int a = 0; a < 3; ++a) point[a] = c1[a] + c2[a] + c3[a];
  double len;
  Norm(point, &len);
  double e31[3], e21[3], normal[3];
  Diff(c3, c1, e31);
  Diff(c2, c1, e21);
  Cross(e31, e21, normal);
  // The length comes back through the second argument; the value Norm
  // returns is not relied on.
  Norm(normal, &len);
  p->weights[p->npoints] = 0.5 * len;
  p->npoints += 1;
}

}  // namespace protkit::surface
