// protkit.f_test, t_test, tu_test and twosample over the twosample library.
// The arguments are checked here, as protkit twosample checks them, so
// that the library never has a reason to print on the C stderr.
#include <pybind11/pybind11.h>

#include <stdio.h>
#include <stdlib.h>

#include <cmath>
#include <new>
#include <string>

#include <protkit/twosample.h>

#include "errors.h"
#include "memory_stream.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

// A sample variance divides by the size less one, so a size of 1 would divide by zero. One message
// names both sizes, whichever is too small.
void check_sizes(int nx, int ny) {
  if (nx < 2 || ny < 2)
    throw ValueError("a sample needs at least 2 values for a variance, not nx=" +
                     std::to_string(nx) + ", ny=" + std::to_string(ny));
}

void check_variance(double v, const char* name) {
  // This test comes first because a NaN compares false with 0 and would slip past the next one.
  // Zero passes both, so two zero variances reach the library.
  if (!std::isfinite(v)) throw ValueError(std::string(name) + " must be a finite number");
  if (v < 0) throw ValueError(std::string(name) + " cannot be negative");
}

// A mean may have either sign, so being finite is the sole condition.
void check_mean(double v, const char* name) {
  if (!std::isfinite(v)) throw ValueError(std::string(name) + " must be a finite number");
}

py::tuple f(int nx, int ny, double varx, double vary) {
  check_sizes(nx, ny);
  check_variance(varx, "varx");
  check_variance(vary, "vary");
  // Starting from NaN keeps the returned statistic defined even if the call leaves it unwritten.
  double stat = std::nan("");
  const double p = f_test(nx, ny, &stat, varx, vary);
  return py::make_tuple(p, stat);
}

// The test is a template argument, so t_test and tu_test, which share one signature, get the same
// checks, and each instance is a plain function that m.def can bind.
template <double (*test)(int, int, double*, double, double, double, double)>
py::tuple t(int nx, int ny, double avex, double avey, double varx, double vary) {
  check_sizes(nx, ny);
  check_mean(avex, "avex");
  check_mean(avey, "avey");
  check_variance(varx, "varx");
  check_variance(vary, "vary");
  double stat = std::nan("");
  const double p = test(nx, ny, &stat, avex, avey, varx, vary);
  return py::make_tuple(p, stat);
}

std::string report(int nx, int ny, double avex, double avey, double varx, double vary) {
  // The checks run in argument order and the first failure wins: nx=1 with varx=-1 raises the size
  // error. They finish before a stream is opened.
  check_sizes(nx, ny);
  check_mean(avex, "avex");
  check_mean(avey, "avey");
  check_variance(varx, "varx");
  check_variance(vary, "vary");
  MemoryStream report;
  // pybind11 turns std::bad_alloc into Python's MemoryError.
  if (report.stream() == nullptr) throw std::bad_alloc();
  twosample_to(report.stream(), nx, ny, avex, avey, varx, vary);
  std::string text;
  // A report that the stream could not keep whole is not handed on.
  if (!report.take(text)) throw std::bad_alloc();
  return text;
}

}  // namespace

void bind_twosample(py::module_& m) {
  // The py::arg names are matched to the C++ parameters by position alone; as neighbours share a
  // type, a swapped pair would compile and silently exchange the values.
  m.def("f_test", &f, py::arg("nx"), py::arg("ny"), py::arg("varx"), py::arg("vary"),
        "f_test(nx, ny, varx, vary) -> (p, F)\n\n"
        "Two-tailed probability that two samples (sizes nx, ny >= 2, sample variances) have\n"
        "equal variances, and F, the larger variance over the smaller. p is NaN when both\n"
        "variances are 0.");
  m.def("t_test", &t<t_test>, py::arg("nx"), py::arg("ny"), py::arg("avex"), py::arg("avey"),
        py::arg("varx"), py::arg("vary"),
        "t_test(nx, ny, avex, avey, varx, vary) -> (p, t)\n\n"
        "Student's t-test with pooled variance: two-tailed probability that the means are\n"
        "equal, and |t|.");
  m.def("tu_test", &t<tu_test>, py::arg("nx"), py::arg("ny"), py::arg("avex"), py::arg("avey"),
        py::arg("varx"), py::arg("vary"),
        "tu_test(nx, ny, avex, avey, varx, vary) -> (p, t)\n\n"
        "Welch's t-test (unequal variances): two-tailed probability that the means are equal,\n"
        "and |t|.");
  m.def("twosample", &report, py::arg("nx"), py::arg("ny"), py::arg("avex"), py::arg("avey"),
        py::arg("varx"), py::arg("vary"),
        "twosample(nx, ny, avex, avey, varx, vary) -> str\n\n"
        "The two-line report of protkit twosample: the F-test, then the t-test it selects.");
}

}  // namespace protkit::python
