// LAPACK for the protkit program, loaded the first time a subcommand calls
// it rather than at every start: loading it (and the BLAS and Fortran
// run-time under it, which may start threads of their own) costs more than
// most short runs. Each routine the numeric layer calls is defined here and
// forwards to the system's LAPACK, whichever the system's alternatives
// choose. When LAPACK cannot be loaded, a routine sets its info to -1 (the
// failure its callers already report) and the program reports the load
// failure (base/library_on_demand.h). Only the protkit program carries
// this; the library links LAPACK as usual.
#include <cstddef>

#include "library_on_demand.h"

#ifndef PROTKIT_LAPACK_SONAME
#define PROTKIT_LAPACK_SONAME "liblapack.so.3"
#endif

namespace {

const protkit::on_demand::Library& lapack() {
  static const auto library = protkit::on_demand::open("LAPACK", PROTKIT_LAPACK_SONAME);
  return library;
}

template <typename F>
F* routine(const char* name) {
  return protkit::on_demand::routine<F>(lapack(), name);
}

}  // namespace

extern "C" {

void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info,
             std::size_t l1, std::size_t l2) {
  static auto* const f = routine<decltype(dsyevd_)>("dsyevd_");
  if (f == nullptr) {
    *info = -1;
    return;
  }
  f(jobz, uplo, n, a, lda, w, work, lwork, iwork, liwork, info, l1, l2);
}

void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, std::size_t l1, std::size_t l2) {
  static auto* const f = routine<decltype(dgesvd_)>("dgesvd_");
  if (f == nullptr) {
    *info = -1;
    return;
  }
  f(jobu, jobvt, m, n, a, lda, s, u, ldu, vt, ldvt, work, lwork, info, l1, l2);
}

void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info) {
  static auto* const f = routine<decltype(dgetrf_)>("dgetrf_");
  if (f == nullptr) {
    *info = -1;
    return;
  }
  f(m, n, a, lda, ipiv, info);
}

void dsytrd_(const char* uplo, const int* n, double* a, const int* lda, double* d, double* e,
             double* tau, double* work, const int* lwork, int* info, std::size_t l1) {
  static auto* const f = routine<decltype(dsytrd_)>("dsytrd_");
  if (f == nullptr) {
    *info = -1;
    return;
  }
  f(uplo, n, a, lda, d, e, tau, work, lwork, info, l1);
}

void dsterf_(const int* n, double* d, double* e, int* info) {
  static auto* const f = routine<decltype(dsterf_)>("dsterf_");
  if (f == nullptr) {
    *info = -1;
    return;
  }
  f(n, d, e, info);
}

void dstemr_(const char* jobz, const char* range, const int* n, double* d, double* e,
             const double* vl, const double* vu, const int* il, const int* iu, int* m, double* w,
             double* z, const int* ldz, const int* nzc, int* isuppz, int* tryrac, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, std::size_t l1,
             std::size_t l2) {
  static auto* const f = routine<decltype(dstemr_)>("dstemr_");
  if (f == nullptr) {
    *info = -1;
    return;
  }
  f(jobz, range, n, d, e, vl, vu, il, iu, m, w, z, ldz, nzc, isuppz, tryrac, work, lwork, iwork,
    liwork, info, l1, l2);
}

void dstebz_(const char* range, const char* order, const int* n, const double* vl, const double* vu,
             const int* il, const int* iu, const double* abstol, const double* d, const double* e,
             int* m, int* nsplit, double* w, int* iblock, int* isplit, double* work, int* iwork,
             int* info, std::size_t l1, std::size_t l2) {
  static auto* const f = routine<decltype(dstebz_)>("dstebz_");
  if (f == nullptr) {
    *info = -1;
    return;
  }
  f(range, order, n, vl, vu, il, iu, abstol, d, e, m, nsplit, w, iblock, isplit, work, iwork, info,
    l1, l2);
}

void dstein_(const int* n, const double* d, const double* e, const int* m, const double* w,
             const int* iblock, const int* isplit, double* z, const int* ldz, double* work,
             int* iwork, int* ifail, int* info) {
  static auto* const f = routine<decltype(dstein_)>("dstein_");
  if (f == nullptr) {
    *info = -1;
    return;
  }
  f(n, d, e, m, w, iblock, isplit, z, ldz, work, iwork, ifail, info);
}

}  // extern "C"
