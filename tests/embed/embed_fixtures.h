// Helpers shared by the embedding tests and benchmarks: matrices that free
// themselves, C-alpha traces of real structures, synthetic chains.
#ifndef PROTKIT_TESTS_EMBED_FIXTURES_H
#define PROTKIT_TESTS_EMBED_FIXTURES_H

#include <array>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <protkit/matrix.h>

namespace embed_test {

using Point = std::array<double, 3>;

// A triangular or square toolkit matrix owned by the test.
class Matrix {
 public:
  static Matrix triangular(int n) { return Matrix(alloc_trimat(n), n); }
  static Matrix square(int n) { return Matrix(alloc_sqmat(n), n); }
  Matrix(Matrix&& other) noexcept : rows_(other.rows_), n_(other.n_) { other.rows_ = nullptr; }
  Matrix(const Matrix&) = delete;
  Matrix& operator=(const Matrix&) = delete;
  Matrix& operator=(Matrix&&) = delete;
  ~Matrix() { free_matrix(rows_, n_); }
  double** get() const { return rows_; }
  double* operator[](int i) const { return rows_[i]; }
  int order() const { return n_; }

 private:
  Matrix(double** rows, int n) : rows_(rows), n_(n) {}
  double** rows_;
  int n_;
};

// Nine points of a real set in three dimensions; their first n make the
// distances of a real set of n points.
inline const std::vector<Point> kNine = {{0.0, 0.0, 0.0},  {3.0, 0.0, 0.0},   {0.0, 4.0, 0.0},
                                         {1.0, 1.0, 5.0},  {-2.0, 1.5, 0.5},  {2.0, 2.0, 2.0},
                                         {4.0, -1.0, 3.0}, {1.0, -2.0, -1.0}, {0.5, 3.0, 4.0}};

// A triangular matrix of order n with every element (diagonal included) set
// to `value`.
inline Matrix filled_triangular(int n, double value) {
  Matrix m = Matrix::triangular(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) m[i][j] = value;
  return m;
}

// The distances (squared or not) between the points, as a triangular matrix.
inline Matrix distances(const std::vector<Point>& p, bool squared) {
  const int n = static_cast<int>(p.size());
  Matrix d = Matrix::triangular(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += (p[i][k] - p[j][k]) * (p[i][k] - p[j][k]);
      d[i][j] = squared ? s : std::sqrt(s);
    }
  }
  return d;
}

// The C-alpha atoms of the first model of a PDB file (ATOM records, first
// alternate location), at most `limit` of them.
inline std::vector<Point> read_calpha(const std::string& path, std::size_t limit = 1u << 30) {
  std::vector<Point> points;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line) && points.size() < limit) {
    if (line.rfind("ENDMDL", 0) == 0) break;
    if (line.size() < 54 || line.rfind("ATOM  ", 0) != 0) continue;
    if (line.compare(12, 4, " CA ") != 0 || (line[16] != ' ' && line[16] != 'A')) continue;
    points.push_back({std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)),
                      std::stod(line.substr(46, 8))});
  }
  return points;
}

// A compact chain of n points 3.8 apart, the C-alpha spacing, as a random
// walk kept inside a sphere of the size of a globular protein of n residues
// (radius 3 n^(1/3)), the same chain for the same n on every run.
inline std::vector<Point> folded_chain(int n) {
  std::mt19937 random(12345);
  std::normal_distribution<double> normal;
  const double radius = 3.0 * std::cbrt(static_cast<double>(n));
  std::vector<Point> p(n, Point{0.0, 0.0, 0.0});
  for (int i = 1; i < n; ++i) {
    Point next{};
    for (int attempt = 0; attempt < 100; ++attempt) {
      Point step{normal(random), normal(random), normal(random)};
      const double length = std::sqrt(step[0] * step[0] + step[1] * step[1] + step[2] * step[2]);
      double r2 = 0.0;
      for (int k = 0; k < 3; ++k) {
        next[k] = p[i - 1][k] + 3.8 * step[k] / length;
        r2 += next[k] * next[k];
      }
      if (r2 <= radius * radius) break;
    }
    p[i] = next;
  }
  return p;
}

}  // namespace embed_test

#endif
