// The partial eigen decomposition against the full one of the matrix toolkit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <protkit/matrix.h>
#include <protkit/matrix_partial.h>

#include "owned_matrix.h"

using numeric_test::Matrix;
using numeric_test::square;
using numeric_test::triangle;

namespace {

// (G v)[i] for the symmetric G held as a lower triangle.
double apply_row(const Matrix& g, const double* v, int n, int i) {
  double s = 0.0;
  // Row i of the triangle ends at the diagonal, so elements to the right of it are read from their
  // mirror place: for i = 1 and j = 2 that is g[2][1].
  for (int j = 0; j < n; ++j) s += (j <= i ? g[i][j] : g[j][i]) * v[j];
  return s;
}

// A random symmetric matrix, or one with a threefold top eigenvalue.
Matrix test_matrix(int n, bool repeated) {
  Matrix g = triangle(n);
  // Seeding with n makes the result repeatable: a second call with the same arguments gives the
  // same matrix, which the comparison with eigen_ql relies on.
  std::mt19937 random(n);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  if (!repeated) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) g[i][j] = u(random);
    return g;
  }
  // Q diag(5, 5, 5, 1, 0, ...) Q^T with a Householder Q.
  std::vector<double> v(n);
  double vv = 0.0;
  for (auto& a : v) {
    a = u(random);
    vv += a * a;
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      // Element (i, j) of the product is the sum over k of Q(i,k) * value(k) * Q(j,k), where Q = I
      // - 2 v v^T / (v^T v) is orthogonal. The eigenvalues are therefore known in advance, up to
      // rounding.
      double s = 0.0;
      for (int k = 0; k < n; ++k) {
        const double value = k < 3 ? 5.0 : (k == 3 ? 1.0 : 0.0);
        const double qik = (i == k) - 2.0 * v[i] * v[k] / vv;
        const double qjk = (j == k) - 2.0 * v[j] * v[k] / vv;
        s += qik * value * qjk;
      }
      g[i][j] = s;
    }
  return g;
}

TEST(EigenPartial, AgreesWithTheFullDecomposition) {
  struct Case {
    int n, k;
    bool repeated;
  };
  // The sizes cover order 1, a small part of the vectors and all of them. In the repeated case k =
  // 4 takes in the three equal eigenvalues 5 and the single 1.
  for (const Case& t : {Case{1, 1, false}, Case{6, 3, false}, Case{60, 5, false},
                        Case{60, 60, false}, Case{20, 4, true}}) {
    SCOPED_TRACE(testing::Message() << "n " << t.n << " k " << t.k << " repeated " << t.repeated);
    Matrix g = test_matrix(t.n, t.repeated);
    std::vector<double> values(t.n), full(t.n);
    // The reduction already delivers all n eigenvalues; eigen_leading then adds vectors for the
    // first k of them.
    eigen_reduction* red = eigen_reduce(g.get(), t.n, values.data());
    ASSERT_NE(red, nullptr);
    Matrix vec = square(t.n), full_vec = square(t.n);
    ASSERT_EQ(eigen_leading(red, t.k, vec.get(), 0), 0);
    // The vectors are read after this point, so they must not depend on the reduction staying
    // alive.
    free_eigen_reduction(red);

    Matrix copy = test_matrix(t.n, t.repeated);
    ASSERT_EQ(eigen_ql(copy.get(), t.n, full.data(), full_vec.get()), 0);
    for (int j = 0; j < t.n; ++j) EXPECT_NEAR(values[j], full[j], 1e-12 * t.n) << j;
    for (int j = 0; j < t.k; ++j) {
      double norm = 0.0, residual = 0.0, dot = 0.0;
      for (int i = 0; i < t.n; ++i) {
        norm += vec[j][i] * vec[j][i];
        // Component i of G v - lambda v, squared. It reads g after the reduction, so it also
        // relies on eigen_reduce leaving its input as it was.
        residual += std::pow(apply_row(g, vec[j], t.n, i) - values[j] * vec[j][i], 2);
        dot += vec[j][i] * full_vec[j][i];
      }
      EXPECT_NEAR(norm, 1.0, 1e-12) << j;
      EXPECT_LT(std::sqrt(residual), 1e-10) << j;
      // A simple eigenvalue fixes its vector up to the sign.
      if (!t.repeated) {
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9) << j;
      }
      // Within the threefold eigenvalue any orthonormal basis is a valid answer, so comparing
      // single vectors with eigen_ql would be wrong there. Orthogonality must hold all the same.
      for (int l = 0; l < j; ++l) {
        double cross = 0.0;
        for (int i = 0; i < t.n; ++i) cross += vec[j][i] * vec[l][i];
        EXPECT_NEAR(cross, 0.0, 1e-10) << j << "," << l;
      }
    }
  }
}

TEST(EigenPartial, ThreadsChangeNoDigit) {
  const int n = 300, k = 200;
  Matrix g = test_matrix(n, false);
  std::vector<double> values(n);
  eigen_reduction* red = eigen_reduce(g.get(), n, values.data());
  ASSERT_NE(red, nullptr);
  // One reduction serves three calls, with one thread, three threads and the automatic choice 0,
  // so eigen_leading must not use it up.
  Matrix one = square(n), several = square(n), automatic = square(n);
  ASSERT_EQ(eigen_leading(red, k, one.get(), 1), 0);
  ASSERT_EQ(eigen_leading(red, k, several.get(), 3), 0);
  ASSERT_EQ(eigen_leading(red, k, automatic.get(), 0), 0);
  free_eigen_reduction(red);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < n; ++i) {
      // Compared without a tolerance: splitting the work must not change the order of the
      // floating-point operations in a way that shows in the result.
      ASSERT_EQ(one[j][i], several[j][i]) << j << "," << i;
      ASSERT_EQ(one[j][i], automatic[j][i]) << j << "," << i;
    }
}

TEST(EigenPartial, RefusesBadArguments) {
  Matrix g = test_matrix(4, false), vec = square(4);
  std::vector<double> values(4);
  EXPECT_EQ(eigen_reduce(nullptr, 4, values.data()), nullptr);
  EXPECT_EQ(eigen_reduce(g.get(), 0, values.data()), nullptr);
  eigen_reduction* red = eigen_reduce(g.get(), 4, values.data());
  ASSERT_NE(red, nullptr);
  // For order 4 the number of vectors must lie in 1 to 4, so 0 and 5 are the nearest refused
  // values.
  EXPECT_NE(eigen_leading(red, 0, vec.get(), 1), 0);
  EXPECT_NE(eigen_leading(red, 5, vec.get(), 1), 0);
  EXPECT_NE(eigen_leading(nullptr, 1, vec.get(), 1), 0);
  // The refused calls must leave the reduction usable, and k equal to the order is allowed.
  EXPECT_EQ(eigen_leading(red, 4, vec.get(), 1), 0);
  free_eigen_reduction(red);
  free_eigen_reduction(nullptr);
}

}  // namespace
