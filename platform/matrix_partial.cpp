// Partial symmetric eigen decomposition over LAPACK: tridiagonal reduction
// once, all eigenvalues from it, eigenvectors only for the leading k.
#include <protkit/matrix_partial.h>

#include <algorithm>
#include <memory>
#include <cstddef>
#include <numeric>
#include <vector>

extern "C" {
void dsytrd_(const char* uplo, const int* n, double* a, const int* lda, double* d, double* e,
             double* tau, double* work, const int* lwork, int* info, std::size_t);
void dsterf_(const int* n, double* d, double* e, int* info);
void dstemr_(const char* jobz, const char* range, const int* n, double* d, double* e,
             const double* vl, const double* vu, const int* il, const int* iu, int* m, double* w,
             double* z, const int* ldz, const int* nzc, int* isuppz, int* tryrac, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, std::size_t, std::size_t);
void dstebz_(const char* range, const char* order, const int* n, const double* vl,
             const double* vu, const int* il, const int* iu, const double* abstol, const double* d,
             const double* e, int* m, int* nsplit, double* w, int* iblock, int* isplit,
             double* work, int* iwork, int* info, std::size_t, std::size_t);
void dstein_(const int* n, const double* d, const double* e, const int* m, const double* w,
             const int* iblock, const int* isplit, double* z, const int* ldz, double* work,
             int* iwork, int* ifail, int* info);
void dormtr_(const char* side, const char* uplo, const char* trans, const int* m, const int* n,
             const double* a, const int* lda, const double* tau, double* c, const int* ldc,
             double* work, const int* lwork, int* info, std::size_t, std::size_t, std::size_t);
}

// The Householder reflectors of the reduction (in a) and the tridiagonal
// form (d, e) that the eigenvector step starts from.
struct eigen_reduction {
  int n = 0;
  std::vector<double> a;    // n x n, column-major; reflectors above the diagonal
  std::vector<double> d;    // diagonal, n
  std::vector<double> e;    // off-diagonal, n (the last element is LAPACK's scratch)
  std::vector<double> tau;  // reflector factors, n
};

namespace {

// Eigenpairs of the tridiagonal form, ascending, for the indices il..iu
// (1-based, as LAPACK counts) by the MRRR algorithm. Returns false when
// dstemr gives up, which it may do on tight clusters.
bool tridiagonal_mrrr(const eigen_reduction& r, int il, int iu, std::vector<double>& z) {
  const int n = r.n;
  std::vector<double> d = r.d, e = r.e, w(n);
  const int nzc = iu - il + 1;
  std::vector<int> isuppz(2 * static_cast<std::size_t>(nzc));
  const double unused = 0.0;
  int m = 0, tryrac = 1, info = 0, query = -1, iquery = 0;
  double wquery = 0.0;
  dstemr_("V", "I", &n, d.data(), e.data(), &unused, &unused, &il, &iu, &m, w.data(), z.data(),
          &n, &nzc, isuppz.data(), &tryrac, &wquery, &query, &iquery, &query, &info, 1, 1);
  if (info != 0) return false;
  int lwork = static_cast<int>(wquery), liwork = iquery;
  std::vector<double> work(std::max(lwork, 1));
  std::vector<int> iwork(std::max(liwork, 1));
  dstemr_("V", "I", &n, d.data(), e.data(), &unused, &unused, &il, &iu, &m, w.data(), z.data(),
          &n, &nzc, isuppz.data(), &tryrac, work.data(), &lwork, iwork.data(), &liwork, &info, 1,
          1);
  return info == 0 && m == nzc;
}

// The same eigenpairs by bisection and inverse iteration, the slower and
// sturdier way; the columns of z come out ascending like those of dstemr.
bool tridiagonal_bisection(const eigen_reduction& r, int il, int iu, std::vector<double>& z) {
  const int n = r.n;
  std::vector<double> w(n), work(5 * static_cast<std::size_t>(n));
  std::vector<int> iblock(n), isplit(n), iwork(5 * static_cast<std::size_t>(n));
  const double unused = 0.0, abstol = 0.0;
  int m = 0, nsplit = 0, info = 0;
  dstebz_("I", "B", &n, &unused, &unused, &il, &iu, &abstol, r.d.data(), r.e.data(), &m, &nsplit,
          w.data(), iblock.data(), isplit.data(), work.data(), iwork.data(), &info, 1, 1);
  if (info != 0 || m != iu - il + 1) return false;
  std::vector<double> zb(static_cast<std::size_t>(n) * m);
  std::vector<int> ifail(m);
  dstein_(&n, r.d.data(), r.e.data(), &m, w.data(), iblock.data(), isplit.data(), zb.data(), &n,
          work.data(), iwork.data(), ifail.data(), &info);
  if (info != 0) return false;
  // dstebz orders by split block; put the columns in ascending order.
  std::vector<int> order(m);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return w[x] < w[y]; });
  for (int c = 0; c < m; ++c)
    std::copy_n(zb.begin() + static_cast<std::ptrdiff_t>(order[c]) * n, n,
                z.begin() + static_cast<std::ptrdiff_t>(c) * n);
  return true;
}

}  // namespace

extern "C" eigen_reduction* eigen_reduce(double** g, int n, double* eval) {
  if (g == nullptr || eval == nullptr || n < 1) return nullptr;
  try {
    auto r = std::make_unique<eigen_reduction>();
    r->n = n;
    const auto nn = static_cast<std::size_t>(n);
    // Row i of the lower triangle in row-major order is column i of the
    // upper triangle in LAPACK's column-major order.
    r->a.assign(nn * nn, 0.0);
    for (int i = 0; i < n; ++i)
      std::copy_n(g[i], i + 1, r->a.begin() + static_cast<std::ptrdiff_t>(i) * n);
    r->d.assign(nn, 0.0);
    r->e.assign(nn, 0.0);
    r->tau.assign(nn, 0.0);
    int info = 0, query = -1;
    double wquery = 0.0;
    dsytrd_("U", &n, r->a.data(), &n, r->d.data(), r->e.data(), r->tau.data(), &wquery, &query,
            &info, 1);
    int lwork = std::max(static_cast<int>(wquery), 1);
    std::vector<double> work(lwork);
    if (info == 0)
      dsytrd_("U", &n, r->a.data(), &n, r->d.data(), r->e.data(), r->tau.data(), work.data(),
              &lwork, &info, 1);
    std::vector<double> values = r->d, off = r->e;
    if (info == 0) dsterf_(&n, values.data(), off.data(), &info);
    if (info != 0) return nullptr;
    std::reverse_copy(values.begin(), values.end(), eval);
    return r.release();
  } catch (...) {
    return nullptr;
  }
}

extern "C" int eigen_leading(const eigen_reduction* red, int k, double** evec) {
  if (red == nullptr || evec == nullptr || k < 1 || k > red->n) return 1;
  try {
    const int n = red->n;
    const int il = n - k + 1, iu = n;
    std::vector<double> z(static_cast<std::size_t>(n) * k);
    if (!tridiagonal_mrrr(*red, il, iu, z) && !tridiagonal_bisection(*red, il, iu, z)) return 2;
    int info = 0, query = -1;
    double wquery = 0.0;
    dormtr_("L", "U", "N", &n, &k, red->a.data(), &n, red->tau.data(), z.data(), &n, &wquery,
            &query, &info, 1, 1, 1);
    int lwork = std::max(static_cast<int>(wquery), 1);
    std::vector<double> work(lwork);
    if (info == 0)
      dormtr_("L", "U", "N", &n, &k, red->a.data(), &n, red->tau.data(), z.data(), &n,
              work.data(), &lwork, &info, 1, 1, 1);
    if (info != 0) return 3;
    // Columns ascend; row j of evec is the j-th largest.
    for (int j = 0; j < k; ++j)
      std::copy_n(z.begin() + static_cast<std::ptrdiff_t>(k - 1 - j) * n, n, evec[j]);
    return 0;
  } catch (...) {
    return 4;
  }
}

extern "C" void free_eigen_reduction(eigen_reduction* red) { delete red; }
