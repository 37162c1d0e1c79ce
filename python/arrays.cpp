// Checking and copying the arrays handed in from Python.
#include "arrays.h"

#include <cmath>

#include "errors.h"

namespace py = pybind11;

namespace protkit::python {

// Turns anything numpy.asarray accepts into a float64 array of its own. The type is checked first,
// then the shape, then the data is copied, and the copy is scanned for NaN and infinity if asked.
py::array_t<double> float64_array(const py::handle& value, const char* what,
                                  std::vector<py::ssize_t> shape, bool finite) {
  py::module_ np = py::module_::import("numpy");
  py::array a = np.attr("asarray")(value);
  // "same_kind" admits integers, booleans and floats of other widths, even where narrowing loses
  // digits.
  if (!np.attr("can_cast")(a.dtype(), np.attr("float64"), "same_kind").cast<bool>())
    throw ValueError(std::string(what) + " must hold numbers, not values of type " +
                     py::str(a.dtype()).cast<std::string>());
  bool fits = a.ndim() == static_cast<py::ssize_t>(shape.size());
  // `fits` starts with the dimension count, so a.shape(k) is not asked for an axis the array
  // lacks.
  for (std::size_t k = 0; fits && k < shape.size(); ++k)
    fits = shape[k] < 0 || a.shape(k) == shape[k];
  if (!fits) {
    std::string wanted = "(";
    for (std::size_t k = 0; k < shape.size(); ++k)
      wanted += (k ? ", " : "") + (shape[k] < 0 ? std::string("n") : std::to_string(shape[k]));
    // Written as Python prints tuples: {-1} gives "(n,)" and {-1, 3} gives "(n, 3)".
    wanted += shape.size() == 1 ? ",)" : ")";
    throw ValueError(std::string(what) + " must have the shape " + wanted + ", not " +
                     py::str(a.attr("shape")).cast<std::string>());
  }
  // A copy of our own, C-contiguous: the libraries work in place.
  py::array_t<double> out = np.attr("array")(a, py::arg("dtype") = "float64",
                                             py::arg("order") = "C", py::arg("copy") = true);
  if (finite) {
    const double* d = out.data();
    for (py::ssize_t i = 0; i < out.size(); ++i)
      if (!std::isfinite(d[i]))
        throw ValueError(std::string(what) + " holds values that are not finite numbers");
  }
  return out;
}

}  // namespace protkit::python
