// protkit._interface: the buried area between two groups of chains, as
// protkit sasa --interface computes it (the surface job's interfaces).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include <protkit/sasa_job.h>

#include "errors.h"
#include "structure.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

// Computes the buried area between two chain groups. The group text is checked first, then a
// surface job request with that single interface runs without the GIL, and its result is copied
// into a dict of totals, texts and per-residue arrays. ResultRelease lets a smart pointer own the
// result, so it is freed after the copying and also when a failed status throws.
struct ResultRelease {
  void operator()(SasaJobResult* r) const { SasaJobResultFree(r); }
};

py::dict interface(const py::object& structure, const std::string& groups, int depth,
                   const std::string& radii, int threads, bool hydrogens, const py::object& model) {
  Structure& s = structure_of(structure, "structure");
  if (char* problem = SasaJobInterfaceProblem(groups.c_str()); problem != nullptr) {
    // The text is copied so that the C string can be freed before the throw.
    const std::string why = problem;
    std::free(problem);
    throw ValueError(why);
  }
  // The request only borrows pointers: `asked`, `groups` and `radii` have to live until SasaJobRun
  // returns.
  const char* asked[] = {groups.c_str()};
  SasaJobRequest q = SasaJobRequestDefaults;
  q.interfaces = asked;
  q.ninterfaces = 1;
  q.depth = depth;
  q.radii = radii.c_str();
  q.threads = threads;
  q.hydrogens = hydrogens ? 1 : 0;
  q.label = s.label().c_str();
  // The right-hand side reads the default model from q before it is overwritten.
  q.model = model_number(model, q.model);
  const pdb_entry& entry = s.checked();
  // Prepared only when the caller named no model; an empty note becomes None in the dict.
  const std::string note = model.is_none() ? model_note(entry, s.label()) : std::string();
  std::unique_ptr<SasaJobResult, ResultRelease> result;
  {
    py::gil_scoped_release unlocked;
    result.reset(SasaJobRun(&entry, &q));
  }
  if (!result) throw std::bad_alloc();
  // Has to come before interfaces[0] is read, which is done for a successful job only. The message
  // belongs to `result`, still alive here.
  raise_job_failure(result->status, result->message);
  const SasaJobInterface& f = result->interfaces[0];
  const auto n = static_cast<std::size_t>(f.nresidues);
  py::dict out;
  out["text"] = f.text;
  out["group_a"] = f.group_a;
  out["group_b"] = f.group_b;
  out["area_a"] = f.area_a;
  out["area_b"] = f.area_b;
  out["area_ab"] = f.area_ab;
  out["buried_a"] = f.buried_a;
  out["buried_b"] = f.buried_b;
  out["buried"] = f.buried;
  out["chain"] = text_array(
      n, 1, [&](std::size_t i, std::string& t) { t = char_text(f.residues[i].chain[0]); });
  out["icode"] =
      text_array(n, 1, [&](std::size_t i, std::string& t) { t = char_text(f.residues[i].icode); });
  out["resname"] =
      text_array(n, 3, [&](std::size_t i, std::string& t) { t = f.residues[i].resname; });
  // Parallel arrays: index i means the same residue in each of them and in the text arrays above.
  // With n = 0 they are all empty.
  py::array_t<int> resnum(static_cast<py::ssize_t>(n)), group(static_cast<py::ssize_t>(n));
  py::array_t<double> alone(static_cast<py::ssize_t>(n)), complex(static_cast<py::ssize_t>(n)),
      buried(static_cast<py::ssize_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    resnum.mutable_data()[i] = f.residues[i].resnum;
    group.mutable_data()[i] = f.residues[i].group;
    alone.mutable_data()[i] = f.residues[i].alone;
    complex.mutable_data()[i] = f.residues[i].complex;
    buried.mutable_data()[i] = f.residues[i].buried;
  }
  out["resnum"] = resnum;
  out["group"] = group;
  out["alone"] = alone;
  out["complex"] = complex;
  // The key "buried" already holds the interface's total, so the per-residue values need another
  // name.
  out["residue_buried"] = buried;
  out["model_note"] = note.empty() ? py::object(py::none()) : py::object(py::str(note));
  return out;
}

}  // namespace

void bind_interface(py::module_& m) {
  // The keyword-only arguments have no defaults, so the Python caller must pass each one by name.
  m.def("_interface", &interface, py::arg("structure"), py::arg("groups"), py::kw_only(),
        py::arg("depth"), py::arg("radii"), py::arg("threads"), py::arg("hydrogens"),
        py::arg("model"), "The arrays behind protkit.interface (which see).");
}

}  // namespace protkit::python
