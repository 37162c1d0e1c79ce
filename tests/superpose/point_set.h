// Coordinate sets as the superposition routines take them (row pointers),
// owned by the test, and a rotation matrix from the matrix toolkit.
#ifndef PROTKIT_TESTS_SUPERPOSE_POINT_SET_H
#define PROTKIT_TESTS_SUPERPOSE_POINT_SET_H

#include <protkit/matrix.h>

#include <array>
#include <memory>
#include <vector>

namespace protkit_test {

class PointSet {
 public:
  explicit PointSet(std::vector<std::array<double, 3>> points) : points_(std::move(points)) {
    for (auto& p : points_) rows_.push_back(p.data());
  }
  PointSet(const PointSet& other) : PointSet(other.points_) {}
  PointSet& operator=(const PointSet&) = delete;

  double** rows() { return rows_.data(); }
  unsigned int size() const { return static_cast<unsigned int>(points_.size()); }
  std::array<double, 3>& operator[](std::size_t k) { return points_[k]; }
  const std::array<double, 3>& operator[](std::size_t k) const { return points_[k]; }

 private:
  std::vector<std::array<double, 3>> points_;
  std::vector<double*> rows_;
};

struct MatrixDeleter {
  void operator()(double** m) const { free_matrix(m, 3); }
};
using Rotation = std::unique_ptr<double*[], MatrixDeleter>;

// A 3 x 3 matrix from the toolkit, filled with a value that no rotation has.
inline Rotation new_rotation() {
  Rotation r(alloc_sqmat(3));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = 7.0;
  return r;
}

}  // namespace protkit_test

#endif
