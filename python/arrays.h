// Arrays handed in from Python: checked, converted where that is safe, and
// copied, so that nothing the caller passed is changed.
#ifndef PROTKIT_PYTHON_ARRAYS_H
#define PROTKIT_PYTHON_ARRAYS_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace protkit::python {

// A C-contiguous float64 copy of `value` (anything numpy.asarray takes)
// with `ndim` dimensions; a dimension given as -1 may have any length.
// Raises ValueError for a wrong shape, for values that are not numbers
// (strings, objects, complex numbers) and, with `finite`, for NaN or
// infinity; `what` names the argument in the message.
pybind11::array_t<double> float64_array(const pybind11::handle& value, const char* what,
                                        std::vector<pybind11::ssize_t> shape, bool finite = true);

}  // namespace protkit::python

#endif
