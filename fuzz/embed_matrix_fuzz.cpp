// Fuzz target for the matrix reading of protkit embed, and for the
// embedding drivers on what it accepts.
//
// The input is read as a distance matrix and as a weight matrix.  A matrix
// that reads must be whole (n (n + 1) / 2 values, each allowed for its
// kind).  A distance matrix of 4 to kMaxEmbedded points is then embedded,
// by grad_proj or drag_proj in one of the three modes (chosen from the
// input's length), with unit weights; the drivers must return without a
// fault for any distances the reader lets through.
#include <cmath>
#include <string>

#include <protkit/matrix.h>
#include <protkit/pullembed.h>
#include <protkit/stepembed.h>

#include "embed_matrix.h"
#include "fuzz_support.h"

namespace {

using protkit::cli::embed::LowerTriangle;
using protkit::cli::embed::MatrixError;
using protkit::cli::embed::MatrixKind;
using protkit::cli::embed::parse_matrix;

// Larger matrices take the fuzzer's time without reaching new code.
constexpr int kMaxEmbedded = 12;

bool read_matrix(std::string_view text, MatrixKind kind, LowerTriangle& out) {
  try {
    out = parse_matrix(text, "input", kind);
  } catch (const MatrixError&) {
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(out.n);
  if (out.n < 1 || out.values.size() != n * (n + 1) / 2)
    fuzz::fail("a matrix of order " + std::to_string(out.n) + " came back with " +
               std::to_string(out.values.size()) + " values");
  for (double v : out.values) {
    const bool allowed = std::isfinite(v) && v >= 0.0 && (kind == MatrixKind::distance || v <= 1.0);
    if (!allowed) fuzz::fail("the reader let through the value " + std::to_string(v));
  }
  return true;
}

struct Matrix {
  double** rows;
  int n;
  ~Matrix() { free_matrix(rows, n); }
};

void embed(const LowerTriangle& d, std::size_t size) {
  const int n = d.n;
  Matrix dw{alloc_trimat(n), n}, w{alloc_trimat(n), n}, x{alloc_sqmat(n), n};
  if (dw.rows == nullptr || w.rows == nullptr || x.rows == nullptr) fuzz::fail("out of memory");
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) x.rows[i][j] = 0.0;
    for (int j = 0; j <= i; ++j) {
      dw.rows[i][j] = d.at(i, j);
      w.rows[i][j] = 1.0;
    }
  }
  static const int modes[] = {0, 2, 3};
  const int mode = modes[size % 3];
  if ((size / 3) % 2 == 0)
    grad_proj(dw.rows, w.rows, n, x.rows, mode);
  else
    drag_proj(dw.rows, w.rows, n, x.rows, mode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool muted = (fuzz::mute_stdout(), true);
  (void)muted;
  const std::string_view text = fuzz::as_text(data, size);
  LowerTriangle m;
  read_matrix(text, MatrixKind::weight, m);
  if (read_matrix(text, MatrixKind::distance, m) && m.n >= 4 && m.n <= kMaxEmbedded) embed(m, size);
  return 0;
}
