// The matrix toolkit: allocation, eigen and singular value decompositions,
// rank and determinant, checked against exact answers and the defining
// identities (A v = lambda v, A = U S V^T, orthonormal vectors).
#include <protkit/matrix.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "owned_matrix.h"

// Tests the matrix toolkit on matrices with known answers and on random ones with fixed seeds,
// where the defining identities or LAPACK serve as the reference. Inputs are held by owning Matrix
// objects, while siva_setup hands out raw u, s and v that the test must give back through
// free_siva. The two layouts differ: eigen_ql stores its vectors in rows, siva_decomp in the
// columns of u and v. lu_decomp overwrites its input, so tests that need the original keep a copy.
extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
                        const int* lda, double* s, double* u, const int* ldu, double* vt,
                        const int* ldvt, double* work, const int* lwork, int* info, std::size_t,
                        std::size_t);
// Fortran calling convention: arguments go by pointer and matrices are stored column by column.
// There are no character arguments here, so no trailing lengths as in dgesvd_.
extern "C" void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv,
                        int* info);

namespace {

using numeric_test::Matrix;
using numeric_test::square;
using numeric_test::triangle;

// A rectangular m x n matrix made of the first m rows of a square one.
Matrix rect(int m, int n, std::mt19937& rng) {
  // The square helper takes a single order, so the larger side is used: a 2 x 5 matrix lives in a
  // 5 x 5 one whose last three rows are not filled.
  Matrix a = square(std::max(m, n));
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) a[i][j] = value(rng);
  return a;
}

TEST(MatrixAlloc, RowsHaveTheirLengthsAndStartAtZero) {
  for (int n : {1, 2, 7, 40}) {
    SCOPED_TRACE(n);
    Matrix t = triangle(n), q = square(n);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < n; ++i) {
      // Row i of a triangle has i + 1 elements. The values i * 100 + j differ between all elements
      // for these orders, so a write into a neighbouring row would show up in the second pass.
      for (int j = 0; j <= i; ++j) {
        EXPECT_EQ(t[i][j], 0.0);
        t[i][j] = i * 100 + j;  // the sanitizer build catches a short row
      }
      for (int j = 0; j < n; ++j) {
        EXPECT_EQ(q[i][j], 0.0);
        q[i][j] = i * 100 + j;
      }
    }
    // Rows do not overlap.
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j <= i; ++j) EXPECT_EQ(t[i][j], i * 100 + j);
      for (int j = 0; j < n; ++j) EXPECT_EQ(q[i][j], i * 100 + j);
    }
  }
}

TEST(MatrixAlloc, BadOrderGivesNullAndAMessage) {
  const struct {
    int n;
    const char* message;
  } cases[] = {
      {0, "? alloc_sqmat(): Invalid order 0\n"},
      {-3, "? alloc_sqmat(): Invalid order -3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(alloc_sqmat(c.n), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    testing::internal::CaptureStderr();
    // A negative or zero order must not reach the heap request; both allocators refuse it with a
    // message of their own name.
    EXPECT_EQ(alloc_trimat(c.n), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("? alloc_trimat(): Invalid order"),
              std::string::npos);
  }
  free_matrix(nullptr, 3);
}

TEST(MatrixAlloc, SizeBeyondTheAddressSpaceGivesNull) {
  // INT_MAX squared doubles do not fit in any address space: refused before
  // the heap is asked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(alloc_sqmat(INT_MAX), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? alloc_sqmat(): Out of memory for order " + std::to_string(INT_MAX) + "\n");
}

TEST(EigenQl, KnownMatrixLargestFirstVectorsInRows) {
  // [[2 1 0] [1 2 0] [0 0 5]]: eigenvalues 5, 3, 1 with vectors e3,
  // (1, 1, 0)/sqrt2 and (1, -1, 0)/sqrt2.
  Matrix g = triangle(3), evec = square(3);
  g[0][0] = 2;
  g[1][0] = 1;
  g[1][1] = 2;
  g[2][2] = 5;
  double eval[3];
  ASSERT_EQ(eigen_ql(g.get(), 3, eval, evec.get()), 0);
  EXPECT_NEAR(eval[0], 5, 1e-13);
  EXPECT_NEAR(eval[1], 3, 1e-13);
  EXPECT_NEAR(eval[2], 1, 1e-13);
  const double h = std::sqrt(0.5);
  // An eigenvector is fixed only up to its sign. Absolute values, or products of two components,
  // do not depend on it: 0.5 stands for equal signs and -0.5 for opposite ones.
  EXPECT_NEAR(std::fabs(evec[0][2]), 1, 1e-13);
  EXPECT_NEAR(std::fabs(evec[1][0]), h, 1e-13);
  EXPECT_NEAR(evec[1][0] * evec[1][1], 0.5, 1e-13);
  EXPECT_NEAR(evec[2][0] * evec[2][1], -0.5, 1e-13);
  // The input is left as it was.
  EXPECT_EQ(g[1][0], 1);
}

TEST(EigenQl, RandomSymmetricMatricesSatisfyTheEigenEquation) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int n : {1, 2, 5, 30, 120}) {
    SCOPED_TRACE(n);
    Matrix g = triangle(n), evec = square(n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j <= i; ++j) g[i][j] = value(rng);
    }
    std::vector<double> eval(n);
    ASSERT_EQ(eigen_ql(g.get(), n, eval.data(), evec.get()), 0);
    // Just the lower triangle is stored, so an element above the diagonal is read from its mirror
    // place.
    auto element = [&](int i, int j) { return i >= j ? g[i][j] : g[j][i]; };
    for (int k = 0; k < n; ++k) {
      if (k > 0) {
        EXPECT_GE(eval[k - 1], eval[k]);
      }
      for (int i = 0; i < n; ++i) {
        double gv = 0;
        for (int j = 0; j < n; ++j) gv += element(i, j) * evec[k][j];
        // The allowance grows with the order because the sum has n rounded terms; at n = 120 it is
        // 1.2e-10.
        EXPECT_NEAR(gv, eval[k] * evec[k][i], 1e-12 * n);
      }
      // Running l up to k takes each pair of vectors once and includes l = k, where the product
      // must be 1.
      for (int l = 0; l <= k; ++l) {
        double dot = 0;
        for (int i = 0; i < n; ++i) dot += evec[k][i] * evec[l][i];
        EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 1e-12 * n);
      }
    }
  }
}

TEST(EigenQl, BadArgumentsAreRefused) {
  Matrix g = triangle(2), evec = square(2);
  double eval[2];
  testing::internal::CaptureStderr();
  EXPECT_NE(eigen_ql(g.get(), 0, eval, evec.get()), 0);
  EXPECT_NE(eigen_ql(nullptr, 2, eval, evec.get()), 0);
  EXPECT_NE(eigen_ql(g.get(), 2, nullptr, evec.get()), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("? eigen_ql(): Invalid arguments"),
            std::string::npos);
}

TEST(SivaDecomp, ReconstructsTheMatrixWithOrderedValues) {
  std::mt19937 rng(11);
  // Covers square, tall and wide shapes as well as order 1, since the number of singular values
  // that can be non-zero is the smaller side.
  const struct { int m, n; } shapes[] = {{3, 3}, {1, 1}, {4, 3}, {3, 4}, {2, 5}, {12, 12}, {20, 9}};
  for (const auto& shape : shapes) {
    const int m = shape.m, n = shape.n;
    SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(n));
    Matrix a = rect(m, n, rng);
    const Matrix before = rect(m, n, rng);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) before[i][j] = a[i][j];
    double **u = nullptr, *s = nullptr, **v = nullptr;
    ASSERT_EQ(siva_setup(m, n, &u, &s, &v), 0);
    ASSERT_EQ(siva_decomp(a.get(), m, n, u, s, v), 0);
    const int k = std::min(m, n);
    for (int j = 1; j < n; ++j) EXPECT_GE(s[j - 1], s[j]);
    // s has n entries even when there are fewer rows. For a 2 x 5 matrix s[2] to s[4] must be
    // exactly zero, not merely small.
    for (int j = k; j < n; ++j) EXPECT_EQ(s[j], 0.0);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) {
        // The decomposition must leave its input unchanged, hence the exact comparison.
        EXPECT_EQ(a[i][j], before[i][j]);
        double usv = 0;
        // The columns of v are the right vectors, so the factor is v[j][c] and no transposed
        // matrix is returned. Columns from k on have no singular value and add nothing.
        for (int c = 0; c < k; ++c) usv += u[i][c] * s[c] * v[j][c];
        EXPECT_NEAR(usv, a[i][j], 1e-12 * 10 * (m + n));
      }
    // V is checked at its full size n x n and U below at m x m, so the columns that belong to no
    // singular value must complete an orthonormal basis.
    for (int c = 0; c < n; ++c)
      for (int d = 0; d < n; ++d) {
        double dot = 0;
        for (int r = 0; r < n; ++r) dot += v[r][c] * v[r][d];
        EXPECT_NEAR(dot, c == d ? 1.0 : 0.0, 1e-12);
      }
    for (int c = 0; c < m; ++c)
      for (int d = 0; d < m; ++d) {
        double dot = 0;
        for (int r = 0; r < m; ++r) dot += u[r][c] * u[r][d];
        EXPECT_NEAR(dot, c == d ? 1.0 : 0.0, 1e-12);
      }
    free_siva(m, n, u, s, v);
  }
}

// Checks A = U S V^T, orthonormal U and V, and the singular values.
void expect_svd3(const double (&m)[3][3], const double (&expected)[3], double tolerance) {
  Matrix a = square(3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = m[i][j];
  double **u = nullptr, *s = nullptr, **v = nullptr;
  // A failed assertion leaves just this helper, and the caller's loop goes on to its next case.
  ASSERT_EQ(siva_setup(3, 3, &u, &s, &v), 0);
  ASSERT_EQ(siva_decomp(a.get(), 3, 3, u, s, v), 0);
  double scale = 0;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(s[k], expected[k], tolerance) << "singular value " << k;
    // The reconstruction error grows with the largest singular value. The limit below uses at
    // least 1, so that the zero matrix still has a usable tolerance.
    scale = std::max(scale, std::fabs(expected[k]));
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double usv = 0, uu = 0, vv = 0;
      for (int k = 0; k < 3; ++k) {
        usv += u[i][k] * s[k] * v[j][k];
        // Columns i and j of U are multiplied here, and of V in the next line. Even the zero
        // matrix must come back with orthonormal vectors.
        uu += u[k][i] * u[k][j];
        vv += v[k][i] * v[k][j];
      }
      EXPECT_NEAR(usv, m[i][j], 1e-14 * std::max(scale, 1.0)) << i << "," << j;
      EXPECT_NEAR(uu, i == j ? 1.0 : 0.0, 1e-14) << "U " << i << "," << j;
      EXPECT_NEAR(vv, i == j ? 1.0 : 0.0, 1e-14) << "V " << i << "," << j;
    }
  free_siva(3, 3, u, s, v);
}

TEST(SivaDecomp, ThreeByThreeSpecialCases) {
  // Singular values of the last three cases from numpy.linalg.svd.
  const double r = std::sqrt(0.5);
  // The tolerance is absolute and suits the smallest value of each case. With 1e-22 in the case of
  // far apart scales, 1e8 and 1 must come out exactly and 1e-8 to about 14 digits. The rank 1 rows
  // are 1, 2 and -1 times (1, 2, 3), which gives sqrt(14 * 6) = sqrt(84).
  const struct {
    const char* name;
    double a[3][3];
    double s[3];
    double tolerance;
  } cases[] = {
      {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}, 0},
      {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}, 1e-15},
      {"diagonal, unordered, one negative", {{2, 0, 0}, {0, -7, 0}, {0, 0, 3}}, {7, 3, 2}, 1e-14},
      {"rotation by 45 degrees", {{r, -r, 0}, {r, r, 0}, {0, 0, 1}}, {1, 1, 1}, 1e-15},
      {"rank 2",
       {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
       {16.84810335261421, 1.06836951455471, 0},
       1e-13},
      {"rank 1", {{1, 2, 3}, {2, 4, 6}, {-1, -2, -3}}, {std::sqrt(84.0), 0, 0}, 1e-13},
      {"one non-zero element", {{0, 0, 0}, {0, 0, 5}, {0, 0, 0}}, {5, 0, 0}, 0},
      {"scales far apart", {{1e8, 0, 0}, {0, 1, 0}, {0, 0, 1e-8}}, {1e8, 1, 1e-8}, 1e-22},
      {"general",
       {{12.5, -3.1, 0.4}, {2.2, 8.9, -1.7}, {-0.6, 1.3, 5.8}},
       {12.910288866079123, 9.323852591114344, 5.919477532144523},
       1e-13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_svd3(c.a, c.s, c.tolerance);
  }
}

TEST(SivaDecomp, ThreeByThreeAtAnyScale) {
  // Squared column lengths of elements near 1e100 overflow and those of
  // elements near 1e-200 underflow; the decomposition must not depend on
  // the scale: the singular values scale with the matrix and the vectors
  // stay the same.
  const double m[3][3] = {{12.5, -3.1, 0.4}, {2.2, 8.9, -1.7}, {-0.6, 1.3, 5.8}};
  const double expected[3] = {12.910288866079123, 9.323852591114344, 5.919477532144523};
  for (double scale : {1e-300, 1e-200, 1e-80, 1e80, 1e100, 1e200, 1e300}) {
    SCOPED_TRACE(scale);
    Matrix a = square(3);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = m[i][j] * scale;
    double **u = nullptr, *s = nullptr, **v = nullptr;
    ASSERT_EQ(siva_setup(3, 3, &u, &s, &v), 0);
    ASSERT_EQ(siva_decomp(a.get(), 3, 3, u, s, v), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k] / scale, expected[k], 1e-13) << k;
    // The rank test is relative to the largest value, so full rank must be found at each of these
    // scales.
    EXPECT_EQ(rank_cond(s, 3, 0, 2.220446049250313e-15), 3);
    // A = U S V^T, relative to the scale.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double usv = 0;
        // Dividing the singular value by the scale brings the sum back to the size of m, and one
        // tolerance then fits all the scales.
        for (int k = 0; k < 3; ++k) usv += u[i][k] * (s[k] / scale) * v[j][k];
        EXPECT_NEAR(usv, m[i][j], 1e-13) << i << "," << j;
      }
    free_siva(3, 3, u, s, v);
  }
}

TEST(SivaDecomp, ThreeByThreeAgreesWithDgesvd) {
  // Random matrices of full rank and of rank 2 and 1 (products of thinner
  // random factors): the singular values agree with LAPACK's to rounding
  // relative to the largest, so the rank test sees the same rank.
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> value(-50.0, 50.0);
  for (int trial = 0; trial < 3000; ++trial) {
    // Cycles through the ranks 3, 2 and 1 as the trial number goes up.
    const int rank = 3 - trial % 3;
    double m[3][3] = {};
    double left[3][3], right[3][3];
    for (auto& row : left)
      for (double& x : row) x = value(rng);
    for (auto& row : right)
      for (double& x : row) x = value(rng);
    // Summing over the first rank columns of left and rows of right keeps the rank of the product
    // from exceeding that number.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < rank; ++k) m[i][j] += left[i][k] * right[k][j];

    double cm[9], sv[3], uc[9], vt[9], work[64];
    // LAPACK expects columns one after another, so element (1, 2) goes to cm[2 * 3 + 1] = cm[7].
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cm[j * 3 + i] = m[i][j];
    const int three = 3, lwork = 64;
    int info = 0;
    // The two trailing ones are the lengths of the character arguments, which Fortran compilers
    // commonly expect after the visible ones. The work array of 64 is above the minimum of 15 that
    // dgesvd asks for at order 3.
    dgesvd_("A", "A", &three, &three, cm, &three, sv, uc, &three, vt, &three, work, &lwork, &info,
            1, 1);
    ASSERT_EQ(info, 0);

    Matrix a = square(3);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = m[i][j];
    double **u = nullptr, *s = nullptr, **v = nullptr;
    ASSERT_EQ(siva_setup(3, 3, &u, &s, &v), 0);
    ASSERT_EQ(siva_decomp(a.get(), 3, 3, u, s, v), 0);
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(s[k], sv[k], 1e-14 * sv[0]) << "trial " << trial;
    // Agreement with LAPACK's values is not enough by itself: the next check also compares with
    // the rank the matrix was built with.
    ASSERT_EQ(rank_cond(s, 3, 0, 2.220446049250313e-15), rank_cond(sv, 3, 0, 2.220446049250313e-15))
        << "trial " << trial;
    ASSERT_EQ(rank_cond(s, 3, 0, 2.220446049250313e-15), rank) << "trial " << trial;
    free_siva(3, 3, u, s, v);
  }
}

TEST(SivaDecomp, ThreeByThreeRefusesValuesThatAreNotFinite) {
  Matrix a = square(3);
  a[1][2] = std::nan("");
  double **u = nullptr, *s = nullptr, **v = nullptr;
  ASSERT_EQ(siva_setup(3, 3, &u, &s, &v), 0);
  testing::internal::CaptureStderr();
  // A NaN must end in an error status and a message, not in vectors that carry it on.
  EXPECT_NE(siva_decomp(a.get(), 3, 3, u, s, v), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? siva_decomp(): The matrix holds a value that is not finite\n");
  // The arrays still belong to the caller after a failed decomposition.
  free_siva(3, 3, u, s, v);
}

TEST(SivaDecomp, BadArgumentsAreRefused) {
  // u starts as a non-null dummy so that the null check below proves that a failed siva_setup
  // clears the output pointer.
  double **u = reinterpret_cast<double**>(1), *s = nullptr, **v = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_NE(siva_setup(0, 3, &u, &s, &v), 0);
  EXPECT_EQ(u, nullptr);
  EXPECT_NE(siva_setup(3, 3, nullptr, &s, &v), 0);
  Matrix a = square(3);
  EXPECT_NE(siva_decomp(a.get(), 3, 3, nullptr, s, v), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("? siva_setup(): Invalid size 0 x 3\n"), std::string::npos);
  EXPECT_NE(err.find("? siva_decomp(): Invalid arguments (3 x 3)\n"), std::string::npos);
  // Freeing null arrays is allowed, so a caller can clean up after a failed setup without checks
  // of its own.
  free_siva(3, 3, nullptr, nullptr, nullptr);
}

TEST(RankCond, RelativeAndAbsoluteTests) {
  // Ten times the double precision machine epsilon.
  const double eps10 = 2.220446049250313e-15;
  const struct {
    std::vector<double> s;
    int mode;
    double tolerance;
    int rank;
  } cases[] = {
      {{3, 2, 1}, 0, eps10, 3},
      {{3e6, 2e6, 1e-10}, 0, eps10, 2},   // tiny against the largest
      {{3e-9, 2e-9, 1e-9}, 0, eps10, 3},  // small data, full rank
      {{5, 1e-14, 1e-16}, 0, eps10, 1},
      {{0, 0, 0}, 0, eps10, 0},
      {{3e-9, 2e-9, 1e-9}, 1, 1.5e-9, 2},  // absolute: the scale matters
      {{1, 1e-15, 0}, 1, 1e-16, 2},
      {{2, -1}, 0, 0.1, 2},  // magnitudes are compared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.s) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(rank_cond(c.s.data(), static_cast<int>(c.s.size()), c.mode, c.tolerance), c.rank);
  }
  // A missing array counts as rank 0.
  EXPECT_EQ(rank_cond(nullptr, 3, 0, eps10), 0);
}

TEST(LuDecomp, DeterminantsOfKnownMatrices) {
  const struct {
    const char* name;
    double a[3][3];
    double det;
  } cases[] = {
      {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1},
      {"one row swap", {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, -1},
      {"cyclic shift", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 1},
      {"reflection in z", {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, -1},
      {"general", {{2, -3, 1}, {2, 0, -1}, {1, 4, 5}}, 49},
      {"needs pivoting", {{1e-20, 1, 0}, {1, 1, 0}, {0, 0, 2}}, -2},
      {"singular", {{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}, 0},
      {"zero", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix a = square(3);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = c.a[i][j];
    // The return value is the sign of the row permutation, 1 or -1, and lu_det needs it next to
    // the factors. A singular matrix also gets a sign and shows itself through a determinant of 0.
    const int lu = lu_decomp(a.get(), 3, 0);
    EXPECT_TRUE(lu == 1 || lu == -1);
    // For "needs pivoting" the first two rows are swapped, so the diagonal of U becomes 1, 1, 2
    // and the sign -1 makes the result -2. The cyclic shift takes two swaps, which cancel to 1.
    EXPECT_NEAR(lu_det(a.get(), lu, 3), c.det, 1e-12);
  }
}

TEST(LuDecomp, ThreeByThreeAgreesWithDgetrf) {
  // The order-3 path computes what dgetrf computes: same pivots, same
  // factors to rounding, same determinant sign.
  std::mt19937 rng(23);
  for (int trial = 0; trial < 1000; ++trial) {
    Matrix a = rect(3, 3, rng);
    if (trial % 4 == 0) {
      // Each fourth matrix gets a last row that is a combination of the other two, which brings in
      // zero or nearly zero last pivots.
      for (int j = 0; j < 3; ++j) a[2][j] = a[0][j] - 2 * a[1][j];  // singular
    }
    double cm[9];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) cm[j * 3 + i] = a[i][j];
    const int three = 3;
    int pivots[3], info = 0;
    dgetrf_(&three, &three, cm, &three, pivots, &info);
    // A positive info reports an exactly zero pivot, with the factorization still completed, so
    // singular matrices pass. A negative one would mean a bad argument.
    ASSERT_GE(info, 0);
    // pivots[i] is the row, counted from 1, that was swapped with row i + 1. Each entry that
    // differs from its own place is one swap and flips the sign: {2, 3, 3} has two and gives 1.
    int sign = 1;
    for (int i = 0; i < 3; ++i)
      if (pivots[i] != i + 1) sign = -sign;
    // The matrix is factored in place, so the copy for dgetrf had to be taken before.
    ASSERT_EQ(lu_decomp(a.get(), 3, 0), sign) << "trial " << trial;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) ASSERT_NEAR(a[i][j], cm[j * 3 + i], 1e-12) << "trial " << trial;
  }
}

TEST(LuDecomp, FactorsReproduceThePermutedMatrix) {
  // P A = L U: every row of L U is a row of A, each used once.
  std::mt19937 rng(3);
  // Order 3 has its own path in lu_decomp, and order 6 takes the general one.
  for (const int n : {3, 6}) {
    SCOPED_TRACE(n);
    Matrix a = rect(n, n, rng), f = square(n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) f[i][j] = a[i][j];
    ASSERT_NE(lu_decomp(f.get(), n, 0), 0);
    std::vector<bool> used(n, false);
    // L and U share one matrix. The diagonal of L is 1 and not stored, so k == i stands for it,
    // and terms beyond min(i, j) are zero. For i = 1 and j = 2 the sum is f[1][0] * f[0][2] +
    // f[1][2].
    for (int i = 0; i < n; ++i) {
      std::vector<double> row(n, 0.0);
      for (int j = 0; j < n; ++j)
        for (int k = 0; k <= std::min(i, j); ++k) row[j] += (k == i ? 1.0 : f[i][k]) * f[k][j];
      int match = -1;
      for (int r = 0; r < n; ++r) {
        bool same = true;
        for (int j = 0; j < n; ++j) same = same && std::fabs(row[j] - a[r][j]) < 1e-10;
        // Rows already matched are passed over, so two rows of L U cannot both claim the same row
        // of A.
        if (same && !used[r]) match = r;
      }
      ASSERT_GE(match, 0) << "row " << i;
      used[match] = true;
    }
  }
}

TEST(LuDecomp, BadArgumentsGiveZero) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(lu_decomp(nullptr, 3, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "? lu_decomp(): Invalid arguments (order 3)\n");
  Matrix a = square(2);
  // The sign 0 from a refused lu_decomp gives a determinant of 0, so passing the failure on yields
  // a defined value.
  EXPECT_EQ(lu_det(a.get(), 0, 2), 0.0);
}

}  // namespace
