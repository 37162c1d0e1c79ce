// What the embedding core's source files share among themselves. Nothing
// here is exported: the core is built with hidden visibility, and only the
// C entry points marked PROTKIT_EMBED_EXPORT leave the library, so a process
// that loads both embedding libraries keeps their internals apart.
#ifndef PROTKIT_EMBED_INTERNAL_CORE_H
#define PROTKIT_EMBED_INTERNAL_CORE_H

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "settings.h"

#define PROTKIT_EMBED_EXPORT __attribute__((visibility("default")))

namespace protkit::embed {

// A triangular matrix from the matrix toolkit, released when it goes out of
// scope. Throws std::bad_alloc when the toolkit has no memory.
class TriMatrix {
 public:
  explicit TriMatrix(int n);
  ~TriMatrix();
  TriMatrix(const TriMatrix&) = delete;
  TriMatrix& operator=(const TriMatrix&) = delete;
  double** get() const { return rows_; }

 private:
  double** rows_;
  int n_;
};

// A failure of the numerics that the caller should hear about.
struct NumericFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs work() for the C entry point `name`: an exception becomes the message
// "? name(): ...\n" on stderr and the result `failed`.
template <typename Result, typename Work>
Result guarded(const char* name, Result failed, Work&& work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "? %s(): Out of memory\n", name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "? %s(): %s\n", name, e.what());
  } catch (...) {
    std::fprintf(stderr, "? %s(): Unexpected failure\n", name);
  }
  return failed;
}

// Squared distance of two coordinate rows over their first dim values.
double sq_dist(const double* a, const double* b, int dim);

// The C routines of the same names without the exception guard.
void metric_dist(double** g, double** d, int n);
void dist_metric(double** d, double** g, double* cdist, int n);
int centre_dist(double** d, int n, double* cdist);
void new_distmat(double** x, int n, int dim, double** d);
float trieq_bal(double** g, int n, float* shift);
// Throws std::invalid_argument or NumericFailure where the C routine fails.
int metric_project(double** g, int n, double** x, float shift, float frac, int dim, float* quality);
// The accumulator store of the steric correction: per point its total
// weight and its weighted sum of proposed positions. One store serves one
// pass at a time; a driver keeps one for all the passes of its embedding,
// so separate embeddings share nothing.
class StericStore {
 public:
  // Room for n points of dim values, all zero. Throws std::bad_alloc.
  void reset(int n, int dim);
  float& weight(int p) { return weights_[p]; }
  double* pos(int p) { return positions_.data() + static_cast<std::size_t>(p) * dim_; }

 private:
  std::vector<float> weights_;
  std::vector<double> positions_;
  std::size_t dim_ = 0;
};

// One correction pass with the caller's store. Throws std::invalid_argument
// for a NULL matrix, std::bad_alloc when the store cannot grow.
int steric_xyz(StericStore& store, double** d, double** x, double** dw, double** w, int n, int dim);
// The same with a store of its own for the one pass.
int steric_xyz(double** d, double** x, double** dw, double** w, int n, int dim);

// The deviation report with the thresholds and sums line of `settings`,
// written to `out`; a NULL stream gets nothing.
void report_deviation(double** d, double** dw, double** w, int n, const EmbedSettings& settings,
                      std::FILE* out);

// The balancing passes before a projection step: repeats centre_dist,
// dist_metric and trieq_bal on D, G and c (at most MAX_TRINEQ times) and
// leaves in G the metric matrix of the final D. Returns the shift of the
// last pass.
float balance_passes(double** d, double** g, double* cdist, int n);

// The whole embedding (grad_proj and drag_proj), its listing and reports
// written to `listing` (NULL: none), failures reported on stderr under the
// name `name`. Returns the driver's result, or -1 after a message.
int project_driver(double** dw, double** w, int n, double** x, int mode,
                   const EmbedSettings& settings, std::FILE* listing, const char* name) noexcept;

}  // namespace protkit::embed

#endif
