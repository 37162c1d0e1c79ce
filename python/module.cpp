// The extension module protkit._protkit; protkit/__init__.py gathers it
// with the pure-Python helpers into the package protkit.
#include <pybind11/pybind11.h>

#include "errors.h"
#include "structure.h"

namespace py = pybind11;

namespace protkit::python {
// Assembles the extension module by calling one bind function per subject, most of them declared
// right here.
void bind_sasa(py::module_& m);
void bind_sasa_frames(py::module_& m);
void bind_interface(py::module_& m);
void bind_superpose(py::module_& m);
void bind_superpose_fit(py::module_& m);
void bind_rebuild(py::module_& m);
void bind_embed(py::module_& m);
void bind_twosample(py::module_& m);
}  // namespace protkit::python

PYBIND11_MODULE(_protkit, m) {
  using namespace protkit::python;
  m.doc() =
      "The protkit libraries: structures, surfaces, superposition, rebuilding, embedding, "
      "statistics.";
  // Errors come first, so their translation is in place for the rest. Structure precedes the
  // functions that use it, since pybind11 writes signatures, type names included, when a function
  // is defined.
  bind_errors(m);
  bind_structure(m);
  bind_sasa(m);
  bind_sasa_frames(m);
  bind_interface(m);
  bind_superpose(m);
  bind_superpose_fit(m);
  bind_rebuild(m);
  bind_embed(m);
  bind_twosample(m);
}
