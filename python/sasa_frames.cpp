// protkit._sasa_frames: the surface of every frame of a trajectory, the
// frames shared out over threads by the library (SasaFramesRun).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <protkit/sasa_frames.h>

#include "errors.h"
#include "structure.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

// Computes the surface of each frame of a coordinate array in one library call and returns
// matrices with a row per frame, beside one set of row descriptions shared by all frames. The
// structure supplies the atoms and their order; the coordinates come from the array, which is
// first brought to contiguous float32. As with the single surface, the request holds bare pointers
// into locals that must outlive the run, and the lock is released just for the run. The result is
// copied into numpy arrays before this deleter frees it.
struct FramesRelease {
  void operator()(SasaFramesResult* r) const { SasaFramesResultFree(r); }
};

// Copies a block stored row after row: with 2 rows and 3 columns, out[1][0] is from[3].
py::array_t<double> matrix(const double* from, std::size_t rows, std::size_t columns) {
  py::array_t<double> out({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
  // An empty matrix skips the copy, since memcpy must not be given a null pointer even for zero
  // bytes.
  if (rows * columns > 0) std::memcpy(out.mutable_data(), from, rows * columns * sizeof(double));
  return out;
}

// Arguments are validated before the request is filled, and the request is run once for all
// frames. The rows in the result describe residues and atoms; the areas come as separate blocks,
// one row to a frame.
py::dict sasa_frames(const py::object& structure, const py::object& coords_in, int depth,
                     const std::string& radii, double probe, bool per_atom, int threads,
                     const py::object& model, const py::object& chains, bool hydrogens) {
  Structure& s = structure_of(structure, "structure");
  py::module_ np = py::module_::import("numpy");
  py::array given = np.attr("asarray")(coords_in);
  // The type is tested before the conversion to float32, which would otherwise accept integers
  // without a word. Kind 'f' also covers half and extended precision, hence the test of the item
  // size.
  const char kind = given.dtype().kind();
  if (kind != 'f' || (given.itemsize() != 4 && given.itemsize() != 8))
    throw py::type_error("coords must hold float32 or float64 numbers, not " +
                         py::str(given.dtype()).cast<std::string>());
  // The atom count must match exactly, because the library is given one flat block and splits it
  // by natoms: with 100 atoms a frame takes 300 floats.
  const auto n = static_cast<py::ssize_t>(s.natoms());
  if (given.ndim() != 3 || given.shape(1) != n || given.shape(2) != 3)
    throw ValueError("coords must have the shape (frames, " + std::to_string(n) + ", 3), not " +
                     py::str(given.attr("shape")).cast<std::string>());
  if (given.shape(0) == 0) throw ValueError("coords holds no frames");
  // The structure's own coordinates are float32: the frames are rounded as
  // assigning them to Structure.coords rounds them, so that frame k is what
  // sasa gives for the structure holding it.
  py::array_t<float, py::array::c_style> frames =
      np.attr("ascontiguousarray")(given, py::arg("dtype") = "float32");
  if (threads < 0)
    throw ValueError("threads must be 0 (all cores) or more, not " + std::to_string(threads));
  // hardware_concurrency may return 0 when the number is not known, so at least one thread is
  // asked for.
  if (threads == 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  const std::vector<std::string> names = wanted_chains(chains, s.entry());
  std::vector<const char*> wanted;
  // Pointers into names, which stays unchanged until the run is over.
  for (const auto& c : names) wanted.push_back(c.c_str());

  // The braces zero the fields of the frame request itself; the job inside it then gets the
  // library's defaults, over which the arguments are laid.
  SasaFramesRequest q{};
  q.job = SasaJobRequestDefaults;
  q.job.depth = depth;
  q.job.radii = radii.c_str();
  q.job.probe = probe;
  q.job.per_atom = per_atom ? 1 : 0;
  q.job.threads = threads;
  q.job.hydrogens = hydrogens ? 1 : 0;
  q.job.chains = wanted.data();
  q.job.nchains = static_cast<int>(wanted.size());
  q.job.label = s.label().c_str();
  // With None the default already in the job request is kept.
  q.job.model = model_number(model, q.job.model);
  // Points into frames, which has to live until the run returns. The layout is C order: coordinate
  // j of atom i in frame k lies at 3 * (k * natoms + i) + j.
  q.coords = frames.data();
  q.nframes = static_cast<long>(frames.shape(0));
  q.natoms = static_cast<long>(n);
  // The tree gives the atoms; the frames give every coordinate.
  const pdb_entry& entry = s.entry();
  // The note is made once for the call, as the choice of model holds for all frames.
  const std::string note = model.is_none() ? model_note(entry, s.label()) : std::string();
  std::unique_ptr<SasaFramesResult, FramesRelease> result;
  {
    // Everything the library reads has been turned into plain pointers and numbers by now, so no
    // Python object is used while the lock is released.
    py::gil_scoped_release unlocked;
    result.reset(SasaFramesRun(&entry, &q));
  }
  if (!result) throw std::bad_alloc();
  // Comes before the rows are read: a failed run has no result worth copying.
  raise_job_failure(result->status, result->message);
  const SasaFramesResult& r = *result;
  // One set of rows serves all frames, so chain, resnum, icode and resname have one entry per
  // residue and no frame axis.
  const SasaJobResult& rows = *r.rows;
  const auto frames_n = static_cast<std::size_t>(r.nframes);
  const auto nres = static_cast<std::size_t>(rows.nresidues);
  const auto natoms = static_cast<std::size_t>(rows.natoms);
  py::dict out;
  // Built as a matrix of one column and then reshaped, so that total[k] is a plain number rather
  // than an array of length 1.
  out["total"] = matrix(r.totals, frames_n, 1).attr("reshape")(static_cast<py::ssize_t>(frames_n));
  out["area"] = matrix(r.residue_areas, frames_n, nres);
  out["chain"] = text_array(
      nres, 1, [&](std::size_t i, std::string& t) { t = char_text(rows.residues[i].chain[0]); });
  py::array_t<int> resnum(static_cast<py::ssize_t>(nres));
  for (std::size_t i = 0; i < nres; ++i) resnum.mutable_data()[i] = rows.residues[i].resnum;
  out["resnum"] = resnum;
  out["icode"] = text_array(
      nres, 1, [&](std::size_t i, std::string& t) { t = char_text(rows.residues[i].icode); });
  out["resname"] =
      text_array(nres, 3, [&](std::size_t i, std::string& t) { t = rows.residues[i].resname; });
  // These keys exist only on request. atom_area has a row per frame, whereas the arrays describing
  // the atoms have one entry per atom.
  if (per_atom) {
    out["atom_area"] = matrix(r.atom_areas, frames_n, natoms);
    py::array_t<int> residue(static_cast<py::ssize_t>(natoms)),
        serial(static_cast<py::ssize_t>(natoms));
    for (std::size_t i = 0; i < natoms; ++i) {
      residue.mutable_data()[i] = rows.atoms[i].residue;
      serial.mutable_data()[i] = rows.atoms[i].serial;
    }
    out["atom_residue"] = residue;
    out["atom_serial"] = serial;
    out["atom_name"] =
        text_array(natoms, 4, [&](std::size_t i, std::string& t) { t = rows.atoms[i].name; });
  }
  out["model_note"] = note.empty() ? py::object(py::none()) : py::object(py::str(note));
  return out;
}

}  // namespace

// No argument has a default here, so the Python caller states each one by keyword apart from
// structure and coords.
void bind_sasa_frames(py::module_& m) {
  m.def("_sasa_frames", &sasa_frames, py::arg("structure"), py::arg("coords"), py::kw_only(),
        py::arg("depth"), py::arg("radii"), py::arg("probe"), py::arg("per_atom"),
        py::arg("threads"), py::arg("model"), py::arg("chains"), py::arg("hydrogens"),
        "The arrays behind protkit.sasa_frames (which see).");
}

}  // namespace protkit::python
