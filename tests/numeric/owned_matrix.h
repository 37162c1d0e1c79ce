// Toolkit matrices owned by a test: released by free_matrix when they go.
#ifndef PROTKIT_TESTS_NUMERIC_OWNED_MATRIX_H
#define PROTKIT_TESTS_NUMERIC_OWNED_MATRIX_H

#include <protkit/matrix.h>

#include <memory>

namespace numeric_test {

struct MatrixDeleter {
  void operator()(double** m) const { free_matrix(m, 0); }
};
using Matrix = std::unique_ptr<double*[], MatrixDeleter>;

inline Matrix square(int n) { return Matrix(alloc_sqmat(n)); }
inline Matrix triangle(int n) { return Matrix(alloc_trimat(n)); }

}  // namespace numeric_test

#endif
