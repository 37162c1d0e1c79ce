// protkit.embed over the two embedding libraries.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include <protkit/matrix.h>
#include <protkit/pullembed.h>
#include <protkit/stepembed.h>

#include "arrays.h"
#include "errors.h"
#include "memory_stream.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

// Turns a distance matrix and optional weights into coordinates with one of two C drivers. embed()
// checks the options, has square() verify each array, copies the lower triangles into matrices
// from the library's allocators and runs the driver with the GIL released. After that it deals
// with the listing, tests the result and copies out the leading columns. Matrix ties each
// allocation to a scope, so that an exception on the way also gives it back.
struct Matrix {
  double** rows;
  int n;
  ~Matrix() { free_matrix(rows, n); }
};

// A square (n, n) symmetric matrix with values from `low` to `high`,
// symmetric as protkit embed wants a square file to be.
py::array_t<double> square(const py::object& value, const char* what, py::ssize_t n, double low,
                           double high) {
  // The default finite test matters here: comparisons with NaN are false, so a NaN would slip
  // through both tests below.
  py::array_t<double> a = float64_array(value, what, {n, n});
  const auto m = a.unchecked<2>();
  // Visits each pair once. Only the lower value is held to the range; the upper one is bound to it
  // by the symmetry test.
  for (py::ssize_t i = 0; i < n; ++i)
    for (py::ssize_t j = 0; j <= i; ++j) {
      const double v = m(i, j), u = m(j, i);
      if (v < low || v > high)
        throw ValueError(std::string(what) + "[" + std::to_string(i) + ", " + std::to_string(j) +
                         "] = " + std::to_string(v) + " lies outside " + std::to_string(low) +
                         " to " +
                         (std::isinf(high) ? std::string("infinity") : std::to_string(high)));
      // The tolerance is absolute up to 1 and relative above: values near 0.5 may differ by 1e-9,
      // values near 1000 by 1e-6.
      if (std::fabs(v - u) > 1e-9 * std::max({1.0, std::fabs(v), std::fabs(u)}))
        throw ValueError(std::string(what) + " must be symmetric: [" + std::to_string(i) + ", " +
                         std::to_string(j) + "] and [" + std::to_string(j) + ", " +
                         std::to_string(i) + "] differ");
    }
  return a;
}

py::array_t<double> embed(const py::object& distances, const py::object& weights, int dims,
                          const std::string& driver, int mode, bool quiet) {
  if (driver != "step" && driver != "pull")
    throw ValueError(
        "driver must be 'step' (gradual projection) or 'pull' (drag projection), not '" + driver +
        "'");
  if (mode != 0 && mode != 2 && mode != 3)
    throw ValueError(
        "mode must be 3 (three dimensions), 2 (flattened into a plane) or 0 (no refinement), not " +
        std::to_string(mode));
  if (dims != 2 && dims != 3) throw ValueError("dims must be 2 or 3, not " + std::to_string(dims));
  // Mode 3 is the default, so dims=2 on its own ends here: the caller has to pass mode=2 or mode=0
  // with it.
  if (dims == 2 && mode == 3)
    throw ValueError(
        "dims=2 needs mode=2 (flattened into a plane) or mode=0: mode 3 refines in three "
        "dimensions");
  // Converted once: square() takes the converted array without another copy.
  const py::array_t<double> converted = float64_array(distances, "distances", {-1, -1}, false);
  // The open shape serves to learn n. A 4 by 5 array gets past it, and square() then refuses it
  // because it asks for (4, 4). The finite test is left to square() too.
  const py::ssize_t n = converted.shape(0);
  py::array_t<double> d = square(converted, "distances", n, 0.0, HUGE_VAL);
  py::array_t<double> w;
  if (!weights.is_none()) w = square(weights, "weights", n, 0.0, 1.0);
  if (n < 4) throw ValueError(std::to_string(n) + " points; embedding needs at least 4");
  // This bound also keeps the cast to int below exact.
  if (n > 1000000) throw ValueError("too many points: " + std::to_string(n));
  const int ni = static_cast<int>(n);
  Matrix dw{alloc_trimat(ni), ni}, wm{alloc_trimat(ni), ni}, x{alloc_sqmat(ni), ni};
  if (!dw.rows || !wm.rows || !x.rows) throw std::bad_alloc();
  const auto dm = d.unchecked<2>();
  for (int i = 0; i < ni; ++i) {
    std::fill(x.rows[i], x.rows[i] + ni, 0.0);
    // Only entries with j <= i are filled, 10 of 16 for n = 4. The upper half was found equal
    // within the tolerance, so nothing is lost.
    for (int j = 0; j <= i; ++j) {
      dw.rows[i][j] = dm(i, j);
      // Without weights `w` stays an empty array and must not be indexed; each pair then counts
      // fully.
      wm.rows[i][j] = weights.is_none() ? 1.0 : w.at(i, j);
    }
  }
  // The listing goes to a memory stream of the call's own, handed to
  // sys.stdout after the work.
  std::unique_ptr<MemoryStream> listing(quiet ? nullptr : new MemoryStream);
  if (listing && listing->stream() == nullptr) throw std::bad_alloc();
  int result;
  {
    // No Python object may be touched in this block. The driver gets dw, wm, x and the stream, all
    // plain C memory, because the numpy data was copied out beforehand.
    py::gil_scoped_release unlocked;
    FILE* to = listing ? listing->stream() : nullptr;
    result = driver == "pull" ? drag_proj_to(dw.rows, wm.rows, ni, x.rows, mode, to)
                              : grad_proj_to(dw.rows, wm.rows, ni, x.rows, mode, to);
  }
  if (listing) {
    py::object out = py::module_::import("sys").attr("stdout");
    std::string text;
    // A listing that the stream could not keep whole is not handed on.
    if (!listing->take(text)) throw std::bad_alloc();
    out.attr("write")(text);
  }
  if (result < 0) throw Error("the embedding failed (see the message of " + driver + "embed)");
  py::array_t<double> coords({n, static_cast<py::ssize_t>(dims)});
  // Rows of x are n long and n is at least 4, so k up to 2 stays inside. With dims=2 the third
  // column is dropped, in mode 0 as well.
  for (int i = 0; i < ni; ++i)
    for (int k = 0; k < dims; ++k) coords.mutable_at(i, k) = x.rows[i][k];
  return coords;
}

}  // namespace

void bind_embed(py::module_& m) {
  m.def("embed", &embed, py::arg("distances"), py::arg("weights") = py::none(), py::kw_only(),
        py::arg("dims") = 3, py::arg("driver") = "step", py::arg("mode") = 3,
        py::arg("quiet") = true,
        "embed(distances, weights=None, *, dims=3, driver='step', mode=3, quiet=True) -> (n, dims) "
        "array\n\n"
        "Coordinates whose distances come close to the wanted ones, by distance geometry.\n"
        "distances: square (n, n), symmetric, not negative, n >= 4. weights: the same shape,\n"
        "from 0 (distance unknown) to 1; default 1 for every pair. driver: 'step' (gradual\n"
        "projection, 10 refinement passes) or 'pull' (drag projection, 50 passes). mode: 3\n"
        "refines in three dimensions, 2 flattens into a plane (use it with dims=2), 0 does no\n"
        "refinement. quiet=False writes the library's listing and deviation reports to\n"
        "sys.stdout. The arrays passed are not changed.");
}

}  // namespace protkit::python
