// Partial symmetric eigen decomposition over LAPACK: tridiagonal reduction
// once, all eigenvalues from it, eigenvectors only for the leading k.
#include <protkit/matrix_partial.h>

#include <algorithm>
#include <memory>
#include <cstddef>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

extern "C" {
void dsytrd_(const char* uplo, const int* n, double* a, const int* lda, double* d, double* e,
             double* tau, double* work, const int* lwork, int* info, std::size_t);
void dsterf_(const int* n, double* d, double* e, int* info);
void dstemr_(const char* jobz, const char* range, const int* n, double* d, double* e,
             const double* vl, const double* vu, const int* il, const int* iu, int* m, double* w,
             double* z, const int* ldz, const int* nzc, int* isuppz, int* tryrac, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, std::size_t, std::size_t);
void dstebz_(const char* range, const char* order, const int* n, const double* vl, const double* vu,
             const int* il, const int* iu, const double* abstol, const double* d, const double* e,
             int* m, int* nsplit, double* w, int* iblock, int* isplit, double* work, int* iwork,
             int* info, std::size_t, std::size_t);
void dstein_(const int* n, const double* d, const double* e, const int* m, const double* w,
             const int* iblock, const int* isplit, double* z, const int* ldz, double* work,
             int* iwork, int* ifail, int* info);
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
  dstemr_("V", "I", &n, d.data(), e.data(), &unused, &unused, &il, &iu, &m, w.data(), z.data(), &n,
          &nzc, isuppz.data(), &tryrac, &wquery, &query, &iquery, &query, &info, 1, 1);
  if (info != 0) return false;
  int lwork = static_cast<int>(wquery), liwork = iquery;
  std::vector<double> work(std::max(lwork, 1));
  std::vector<int> iwork(std::max(liwork, 1));
  dstemr_("V", "I", &n, d.data(), e.data(), &unused, &unused, &il, &iu, &m, w.data(), z.data(), &n,
          &nzc, isuppz.data(), &tryrac, work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1);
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

namespace {

// Carries `count` columns of z (eigenvectors of the tridiagonal form, n
// doubles each) back to the basis of the original matrix: z = Q z with
// Q = H(n-2) ... H(1) H(0), the reflectors of dsytrd, H(i) = I - tau v v^T,
// v[i] = 1, v[0..i-1] in column i+1 of a above the diagonal, zero below.
// This is what LAPACK's dormtr does, done here because the columns are
// independent and so can go to several threads, while dormtr of the
// reference LAPACK gives wrong results when two threads call it at once.
// Four columns at a time share each reflector while it is in cache.
void back_transform(const eigen_reduction& r, double* z, int count) {
  const int n = r.n;
  constexpr int kWide = 4;
  for (int c = 0; c < count; c += kWide) {
    const int width = std::min(kWide, count - c);
    double* col[kWide];
    for (int q = 0; q < width; ++q) col[q] = z + static_cast<std::size_t>(c + q) * n;
    for (int i = 0; i + 1 < n; ++i) {
      const double tau = r.tau[i];
      if (tau == 0.0) continue;
      const double* v = r.a.data() + static_cast<std::size_t>(i + 1) * n;
      double s[kWide] = {0.0, 0.0, 0.0, 0.0};
      if (width == kWide) {
        for (int l = 0; l < i; ++l) {
          s[0] += v[l] * col[0][l];
          s[1] += v[l] * col[1][l];
          s[2] += v[l] * col[2][l];
          s[3] += v[l] * col[3][l];
        }
      } else {
        for (int q = 0; q < width; ++q)
          for (int l = 0; l < i; ++l) s[q] += v[l] * col[q][l];
      }
      for (int q = 0; q < width; ++q) {
        const double f = tau * (s[q] + col[q][i]);
        double* zq = col[q];
        for (int l = 0; l < i; ++l) zq[l] -= f * v[l];
        zq[i] -= f;
      }
    }
  }
}

// The columns go back in blocks of a fixed width, whatever the number of
// threads; each column's arithmetic is the same in every block.
constexpr int kBlock = 64;

// The number of threads for `blocks` blocks: the caller's, or one per block
// up to the cores and at most 8.
int thread_count(int requested, int blocks) {
  if (requested > 0) return std::min(requested, blocks);
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(1, std::min({cores, 8, blocks}));
}

void back_transform_blocks(const eigen_reduction& r, std::vector<double>& z, int k, int threads) {
  const int blocks = (k + kBlock - 1) / kBlock;
  // Part p takes the blocks p, p + parts, p + 2 parts, ...
  auto run_part = [&r, &z, k, blocks](int p, int parts) {
    for (int b = p; b < blocks; b += parts) {
      const int first = b * kBlock;
      back_transform(r, z.data() + static_cast<std::size_t>(first) * r.n,
                     std::min(kBlock, k - first));
    }
  };
  const int parts = thread_count(threads, blocks);
  std::vector<std::thread> workers;
  int started = 1;
  try {
    for (; started < parts; ++started)
      workers.emplace_back([&run_part, started, parts] { run_part(started, parts); });
  } catch (const std::system_error&) {
    // No more threads to be had: this thread takes the parts not handed out.
  }
  run_part(0, parts);
  for (int p = started; p < parts; ++p) run_part(p, parts);
  for (auto& w : workers) w.join();
}

}  // namespace

extern "C" int eigen_leading(const eigen_reduction* red, int k, double** evec, int threads) {
  if (red == nullptr || evec == nullptr || k < 1 || k > red->n) return 1;
  try {
    const int n = red->n;
    const int il = n - k + 1, iu = n;
    std::vector<double> z(static_cast<std::size_t>(n) * k);
    if (!tridiagonal_mrrr(*red, il, iu, z) && !tridiagonal_bisection(*red, il, iu, z)) return 2;
    back_transform_blocks(*red, z, k, threads);
    // Columns ascend; row j of evec is the j-th largest.
    for (int j = 0; j < k; ++j)
      std::copy_n(z.begin() + static_cast<std::ptrdiff_t>(k - 1 - j) * n, n, evec[j]);
    return 0;
  } catch (...) {
    return 4;
  }
}

extern "C" void free_eigen_reduction(eigen_reduction* red) { delete red; }
