// The matrix toolkit over LAPACK. Row-pointer matrices are copied into
// column-major scratch arrays for each LAPACK call and the results copied
// back in the layout the callers read; small scratch lives on the stack.
// The 3 x 3 singular value decomposition and LU factorisation that every
// superposition runs are done here directly (svd3, lu3): at that size
// LAPACK's set-up costs several times the arithmetic.
#include <protkit/matrix.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

extern "C" {
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info, std::size_t,
             std::size_t);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, std::size_t, std::size_t);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
}

namespace {

// A work array that stays on the stack while it is small.
template <typename T, std::size_t Inline>
class Scratch {
 public:
  explicit Scratch(std::size_t size) {
    if (size > Inline) {
      heap_.resize(size);
      data_ = heap_.data();
    }
  }
  T* data() { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }

 private:
  T inline_[Inline] = {};
  std::vector<T> heap_;
  T* data_ = inline_;
};

// One block: `rows` pointers, then the values of all rows, zero-filled.
// `row_length(i)` gives the number of doubles in row i.
template <typename RowLength>
double** alloc_rows(const char* who, int n, std::size_t values, RowLength row_length) {
  if (n < 1) {
    std::fprintf(stderr, "? %s(): Invalid order %d\n", who, n);
    return nullptr;
  }
  const std::size_t pointers = static_cast<std::size_t>(n) * sizeof(double*);
  // Round the pointer table up so that the doubles behind it are aligned.
  const std::size_t head = (pointers + alignof(double) - 1) / alignof(double) * alignof(double);
  if (values > (PTRDIFF_MAX - head) / sizeof(double)) {
    std::fprintf(stderr, "? %s(): Out of memory for order %d\n", who, n);
    return nullptr;
  }
  void* block = std::calloc(1, head + values * sizeof(double));
  if (block == nullptr) {
    std::fprintf(stderr, "? %s(): Out of memory for order %d\n", who, n);
    return nullptr;
  }
  auto** rows = static_cast<double**>(block);
  double* next = reinterpret_cast<double*>(static_cast<char*>(block) + head);
  for (int i = 0; i < n; ++i) {
    rows[i] = next;
    next += row_length(i);
  }
  return rows;
}

// Element counts of the two kinds (unsigned, so a negative order, which
// alloc_rows rejects before it looks at the count, cannot overflow).
std::size_t square_values(int n) {
  return static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
}
std::size_t triangle_values(int n) {
  return static_cast<std::size_t>(n) * (static_cast<std::size_t>(n) + 1) / 2;
}

// The singular value decomposition of a 3 x 3 matrix by one-sided Jacobi
// rotations (Hestenes): columns of B = A V are rotated in pairs until they
// are orthogonal; then S holds their lengths and U their directions. It works
// on A itself, not on A^T A, so small singular values keep their accuracy
// relative to the largest and the rank test stays meaningful; and it runs in
// about a tenth of the time dgesvd takes for three by three, which matters
// because superposition calls it once per fit.
//   J. Demmel and K. Veselic, SIAM J. Matrix Anal. Appl. 13 (1992) 1204.
// a, u, v are row-major 3 x 3 arrays; u[r][k], v[r][k] as in siva_decomp.
void svd3(const double a[3][3], double u[3][3], double s[3], double v[3][3]) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  double b[3][3];  // b[k] is column k of A V
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 3; ++r) b[k][r] = a[r][k];
  double w[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // w[k] is column k of V
  auto dot = [](const double* x, const double* y) {
    return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
  };
  for (int sweep = 0; sweep < 60; ++sweep) {
    bool rotated = false;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        const double alpha = dot(b[p], b[p]), beta = dot(b[q], b[q]), gamma = dot(b[p], b[q]);
        if (gamma == 0.0 || std::fabs(gamma) <= eps * std::sqrt(alpha * beta)) continue;
        rotated = true;
        const double zeta = (beta - alpha) / (2.0 * gamma);
        const double t =
            std::copysign(1.0, zeta) / (std::fabs(zeta) + std::sqrt(1.0 + zeta * zeta));
        const double c = 1.0 / std::sqrt(1.0 + t * t), sn = c * t;
        for (int r = 0; r < 3; ++r) {
          const double bp = b[p][r], bq = b[q][r];
          b[p][r] = c * bp - sn * bq;
          b[q][r] = sn * bp + c * bq;
          const double wp = w[p][r], wq = w[q][r];
          w[p][r] = c * wp - sn * wq;
          w[q][r] = sn * wp + c * wq;
        }
      }
    if (!rotated) break;
  }
  double len[3];
  int order[3] = {0, 1, 2};
  for (int k = 0; k < 3; ++k) len[k] = std::sqrt(dot(b[k], b[k]));
  std::sort(order, order + 3, [&](int i, int j) { return len[i] > len[j]; });

  // Directions of the columns; a column too short to have one (a singular
  // value that is zero to rounding) is completed to an orthonormal basis.
  double dir[3][3];
  int known = 0;
  for (int j = 0; j < 3; ++j) {
    const int k = order[j];
    s[j] = len[k];
    for (int r = 0; r < 3; ++r) v[r][j] = w[k][r];
    if (len[k] > 0.0 && len[k] > 8.0 * eps * len[order[0]]) {
      for (int r = 0; r < 3; ++r) dir[j][r] = b[k][r] / len[k];
      ++known;
    }
  }
  if (known == 0) {
    for (int j = 0; j < 3; ++j)
      for (int r = 0; r < 3; ++r) dir[j][r] = j == r ? 1.0 : 0.0;
    known = 3;
  }
  if (known == 1) {
    // A unit vector across dir[0]: cross it with the axis it leans on least.
    const double* d = dir[0];
    int axis = 0;
    for (int r = 1; r < 3; ++r)
      if (std::fabs(d[r]) < std::fabs(d[axis])) axis = r;
    double e[3] = {0, 0, 0};
    e[axis] = 1.0;
    double c[3] = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2], d[0] * e[1] - d[1] * e[0]};
    const double n = std::sqrt(dot(c, c));
    for (int r = 0; r < 3; ++r) dir[1][r] = c[r] / n;
    known = 2;
  }
  if (known == 2) {
    const double* x = dir[0];
    const double* y = dir[1];
    dir[2][0] = x[1] * y[2] - x[2] * y[1];
    dir[2][1] = x[2] * y[0] - x[0] * y[2];
    dir[2][2] = x[0] * y[1] - x[1] * y[0];
  }
  for (int j = 0; j < 3; ++j)
    for (int r = 0; r < 3; ++r) u[r][j] = dir[j][r];
}

// Gaussian elimination with partial pivoting in place on a 3 x 3 matrix,
// the unblocked algorithm that dgetrf runs for so small an order (the same
// pivot choice: the first element of largest magnitude), without the cost
// of LAPACK's set-up, which is most of the time at this size. Returns the
// sign of the row permutation.
int lu3(double** a) {
  int sign = 1;
  for (int j = 0; j < 3; ++j) {
    int pivot = j;
    for (int i = j + 1; i < 3; ++i)
      if (std::fabs(a[i][j]) > std::fabs(a[pivot][j])) pivot = i;
    if (pivot != j) {
      for (int c = 0; c < 3; ++c) std::swap(a[j][c], a[pivot][c]);
      sign = -sign;
    }
    // An exact zero pivot leaves its column as it is: U is singular and the
    // determinant 0, as with dgetrf.
    if (a[j][j] == 0.0) continue;
    for (int i = j + 1; i < 3; ++i) {
      a[i][j] /= a[j][j];
      for (int c = j + 1; c < 3; ++c) a[i][c] -= a[i][j] * a[j][c];
    }
  }
  return sign;
}

}  // namespace

extern "C" {

double** alloc_trimat(int n) {
  return alloc_rows("alloc_trimat", n, triangle_values(n), [](int i) { return i + 1; });
}

double** alloc_sqmat(int n) {
  return alloc_rows("alloc_sqmat", n, square_values(n), [n](int) { return n; });
}

void free_matrix(double** m, int /*n*/) { std::free(m); }

int eigen_ql(double** g, int n, double* eval, double** evec) {
  if (n < 1 || g == nullptr || eval == nullptr || evec == nullptr) {
    std::fprintf(stderr, "? eigen_ql(): Invalid arguments (order %d)\n", n);
    return 1;
  }
  try {
    const std::size_t nn = square_values(n);
    // The lower triangle of G in column-major order: A(i, j) = g[i][j], i >= j.
    std::vector<double> a(nn), w(n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) a[static_cast<std::size_t>(j) * n + i] = g[i][j];

    const char jobz = 'V', uplo = 'L';
    int info = 0, lwork = -1, liwork = -1, iwork_size = 0;
    double work_size = 0.0;
    dsyevd_(&jobz, &uplo, &n, a.data(), &n, w.data(), &work_size, &lwork, &iwork_size, &liwork,
            &info, 1, 1);
    if (info == 0) {
      lwork = static_cast<int>(work_size);
      liwork = iwork_size;
      std::vector<double> work(std::max(lwork, 1));
      std::vector<int> iwork(std::max(liwork, 1));
      dsyevd_(&jobz, &uplo, &n, a.data(), &n, w.data(), work.data(), &lwork, iwork.data(), &liwork,
              &info, 1, 1);
    }
    if (info != 0) {
      std::fprintf(stderr, "? eigen_ql(): LAPACK dsyevd failed (info %d)\n", info);
      return 1;
    }
    // LAPACK sorts ascending with the vectors in columns; we hand them out
    // largest first, one vector per row.
    for (int j = 0; j < n; ++j) {
      const int k = n - 1 - j;
      eval[j] = w[k];
      std::memcpy(evec[j], &a[static_cast<std::size_t>(k) * n], sizeof(double) * n);
    }
    return 0;
  } catch (const std::exception&) {
    std::fprintf(stderr, "? eigen_ql(): Out of memory for order %d\n", n);
    return 1;
  }
}

int siva_setup(int m, int n, double*** u, double** s, double*** v) {
  if (u == nullptr || s == nullptr || v == nullptr) {
    std::fprintf(stderr, "? siva_setup(): Invalid arguments (%d x %d)\n", m, n);
    return 1;
  }
  *u = nullptr;
  *s = nullptr;
  *v = nullptr;
  if (m < 1 || n < 1) {
    std::fprintf(stderr, "? siva_setup(): Invalid size %d x %d\n", m, n);
    return 1;
  }
  *u = alloc_sqmat(m);
  *s = static_cast<double*>(std::calloc(static_cast<std::size_t>(n), sizeof(double)));
  *v = alloc_sqmat(n);
  if (*u == nullptr || *s == nullptr || *v == nullptr) {
    std::fprintf(stderr, "? siva_setup(): Out of memory for %d x %d\n", m, n);
    free_siva(m, n, *u, *s, *v);
    *u = nullptr;
    *s = nullptr;
    *v = nullptr;
    return 1;
  }
  return 0;
}

int siva_decomp(double** a, int m, int n, double** u, double* s, double** v) {
  if (m < 1 || n < 1 || a == nullptr || u == nullptr || s == nullptr || v == nullptr) {
    std::fprintf(stderr, "? siva_decomp(): Invalid arguments (%d x %d)\n", m, n);
    return 1;
  }
  if (m == 3 && n == 3) {
    double in[3][3], uu[3][3], vv[3][3];
    double largest = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        in[i][j] = a[i][j];
        if (!std::isfinite(in[i][j])) {
          std::fputs("? siva_decomp(): The matrix holds a value that is not finite\n", stderr);
          return 1;
        }
        largest = std::max(largest, std::fabs(in[i][j]));
      }
    // The rotations work on squared column lengths and their products, which
    // overflow from elements near 1e77 and underflow below 1e-77. A matrix
    // whose largest element lies outside 2^-200 to 2^200 is scaled by a power
    // of two to a largest element in [1, 2): the rotations then give bit for
    // bit what they would give unscaled if nothing overflowed, and the
    // singular values are scaled back exactly. Others are left as they are.
    const int exponent = largest > 0.0 ? std::ilogb(largest) : 0;
    const bool rescale = exponent < -200 || exponent > 200;
    if (rescale)
      for (auto& row : in)
        for (double& x : row) x = std::scalbn(x, -exponent);
    svd3(in, uu, s, vv);
    if (rescale)
      for (int k = 0; k < 3; ++k) s[k] = std::scalbn(s[k], exponent);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        u[i][j] = uu[i][j];
        v[i][j] = vv[i][j];
      }
    return 0;
  }
  try {
    const std::size_t mm = square_values(m), nn = square_values(n);
    const std::size_t mn = static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
    const int k = std::min(m, n);
    // Enough work space for dgesvd on small matrices without a size query.
    constexpr int kSmallWork = 256;
    const bool small = std::max(m, n) <= 8;
    Scratch<double, 64> acm(mn), ucm(mm), vtcm(nn), sv(static_cast<std::size_t>(k));
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) acm[static_cast<std::size_t>(j) * m + i] = a[i][j];

    const char job = 'A';
    int info = 0;
    int lwork = kSmallWork;
    if (!small) {
      double work_size = 0.0;
      lwork = -1;
      dgesvd_(&job, &job, &m, &n, acm.data(), &m, sv.data(), ucm.data(), &m, vtcm.data(), &n,
              &work_size, &lwork, &info, 1, 1);
      lwork = info == 0 ? static_cast<int>(work_size) : 0;
    }
    if (info == 0) {
      Scratch<double, kSmallWork> work(static_cast<std::size_t>(std::max(lwork, 1)));
      dgesvd_(&job, &job, &m, &n, acm.data(), &m, sv.data(), ucm.data(), &m, vtcm.data(), &n,
              work.data(), &lwork, &info, 1, 1);
    }
    if (info != 0) {
      std::fprintf(stderr, "? siva_decomp(): LAPACK dgesvd failed (info %d)\n", info);
      return 1;
    }
    for (int r = 0; r < m; ++r)
      for (int c = 0; c < m; ++c) u[r][c] = ucm[static_cast<std::size_t>(c) * m + r];
    // LAPACK gives V transposed: VT(c, r) = V(r, c) sits at vtcm[r * n + c].
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) v[r][c] = vtcm[static_cast<std::size_t>(r) * n + c];
    for (int j = 0; j < n; ++j) s[j] = j < k ? sv[static_cast<std::size_t>(j)] : 0.0;
    return 0;
  } catch (const std::exception&) {
    std::fprintf(stderr, "? siva_decomp(): Out of memory for %d x %d\n", m, n);
    return 1;
  }
}

int rank_cond(const double* s, int n, int mode, double tolerance) {
  if (s == nullptr || n < 1) return 0;
  double limit = tolerance;
  if (mode == 0) {
    double largest = 0.0;
    for (int k = 0; k < n; ++k) largest = std::max(largest, std::fabs(s[k]));
    limit = tolerance * largest;
  }
  int rank = 0;
  for (int k = 0; k < n; ++k)
    if (std::fabs(s[k]) > limit) ++rank;
  return rank;
}

void free_siva(int /*m*/, int /*n*/, double** u, double* s, double** v) {
  std::free(u);
  std::free(s);
  std::free(v);
}

int lu_decomp(double** a, int n, int /*mode*/) {
  if (n < 1 || a == nullptr) {
    std::fprintf(stderr, "? lu_decomp(): Invalid arguments (order %d)\n", n);
    return 0;
  }
  if (n == 3) return lu3(a);
  try {
    const std::size_t nn = square_values(n);
    Scratch<double, 16> b(nn);
    Scratch<int, 4> pivots(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) b[static_cast<std::size_t>(j) * n + i] = a[i][j];
    int info = 0;
    dgetrf_(&n, &n, b.data(), &n, pivots.data(), &info);
    // info > 0 only says that U has an exact zero on its diagonal: the
    // factorisation is complete and the determinant is 0.
    if (info < 0) {
      std::fprintf(stderr, "? lu_decomp(): LAPACK dgetrf failed (info %d)\n", info);
      return 0;
    }
    int sign = 1;
    for (int i = 0; i < n; ++i)
      if (pivots[static_cast<std::size_t>(i)] != i + 1) sign = -sign;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) a[i][j] = b[static_cast<std::size_t>(j) * n + i];
    return sign;
  } catch (const std::exception&) {
    std::fprintf(stderr, "? lu_decomp(): Out of memory for order %d\n", n);
    return 0;
  }
}

double lu_det(double** a, int lu, int n) {
  if (lu == 0 || a == nullptr || n < 1) return 0.0;
  double det = lu < 0 ? -1.0 : 1.0;
  for (int i = 0; i < n; ++i) det *= a[i][i];
  return det;
}

}  // extern "C"
