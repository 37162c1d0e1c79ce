// protkit._sasa: the accessible surface of a structure, residue by residue
// and atom by atom, computed as protkit sasa computes it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/spherearea.h>
#include <protkit/surfacetables.h>

#include "errors.h"
#include "structure.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

struct ModelRelease {
  void operator()(ResidueModel* m) const { ResidueModelDelete(m); }
};

struct Rows {
  std::vector<char> chain, icode;
  std::vector<std::string> resname;
  std::vector<int> resnum;
  std::vector<double> area, relative;
  // Per atom: its residue's row, name, serial, area.
  std::vector<int> atom_residue, atom_serial;
  std::vector<std::string> atom_name;
  std::vector<double> atom_area;
};

ModelLoadOptions load_options(const std::string& radii) {
  ModelLoadOptions lo = ModelLoadDefaults;
  if (radii == "occupancy") {
    lo.radii = MODEL_RADII_OCCUPANCY;
  } else if (radii == "bfactor") {
    lo.radii = MODEL_RADII_BFACTOR;
  } else if (radii == "element") {
  } else if (SurfaceRadiusSetKnown(radii.c_str())) {
    lo.radii = MODEL_RADII_FUNCTION;
    lo.radius = SurfaceRadiusFunction;
    lo.radius_data = const_cast<char*>(radii.c_str());
  } else {
    throw ValueError(
        "radii must be 'element', 'occupancy', 'bfactor', 'protor', 'naccess' or 'oons', not '" +
        radii + "'");
  }
  return lo;
}

// The chain identifiers asked for: None for all, a text of identifiers
// ('AB'), or an iterable of one-character texts.
std::string wanted_chains(const py::object& chains) {
  std::string ids;
  if (chains.is_none()) return ids;
  if (py::isinstance<py::str>(chains)) return chains.cast<std::string>();
  for (const py::handle c : chains) {
    const std::string id = py::str(c).cast<std::string>();
    if (!py::isinstance<py::str>(c) || id.size() != 1)
      throw ValueError("a chain identifier is one character, not " +
                       py::repr(c).cast<std::string>());
    ids += id;
  }
  return ids;
}

std::string model_chain_ids(const ResidueModel& m) {
  std::string ids;
  for (int i = 1; i <= m.nresidues; ++i)
    if (ids.find(m.residues[i].chain_id) == std::string::npos) ids += m.residues[i].chain_id;
  return ids;
}

// One run over the chains `ids` (all when empty), the others flagged '!' so
// that they cover nothing; the work runs without the GIL, on the model
// that this call owns.
void compute_into(ResidueModel& model, const std::string& ids, int depth, int threads,
                  const std::string& relative, bool per_atom, Rows& rows) {
  auto chosen = [&](const ModelResidue& r) {
    return ids.empty() || ids.find(r.chain_id) != std::string::npos;
  };
  for (int i = 1; i <= model.nresidues; ++i)
    model.residues[i].flag = chosen(model.residues[i]) ? ' ' : '!';
  SurfaceOptions so = SurfaceDefaults;
  so.depth = depth;
  so.threads = threads;
  int status;
  {
    py::gil_scoped_release unlocked;
    status = ResidueModelSurface(&model, &so);
  }
  if (status != 0) throw std::bad_alloc();  // the only failure left: no room
  for (int i = 1; i <= model.nresidues; ++i) {
    const ModelResidue& res = model.residues[i];
    if (!chosen(res)) continue;
    const int row = static_cast<int>(rows.area.size());
    rows.chain.push_back(res.chain_id);
    rows.resnum.push_back(res.res_num);
    rows.icode.push_back(res.ins_code);
    rows.resname.emplace_back(res.name);
    rows.area.push_back(res.area);
    double rel = std::numeric_limits<double>::quiet_NaN();
    if (!relative.empty()) {
      const double max = MaxResidueArea(relative.c_str(), res.name);
      if (max > 0) rel = res.area / max;
    }
    rows.relative.push_back(rel);
    if (!per_atom) continue;
    auto add_atom = [&](const ModelAtomLabel& label, double area) {
      rows.atom_residue.push_back(row);
      rows.atom_name.emplace_back(label.name);
      rows.atom_serial.push_back(label.serial);
      rows.atom_area.push_back(area);
    };
    for (int k = 0; k < 4; ++k)
      if (res.present[k]) add_atom(res.mainlabel[k], res.mainarea[k]);
    for (int j = 0; j < res.nside; ++j)
      add_atom(model.sidelabel[res.firstside + j], model.sidearea[res.firstside + j]);
  }
}

template <typename T>
py::array_t<T> array_of(const std::vector<T>& v) {
  py::array_t<T> out(static_cast<py::ssize_t>(v.size()));
  std::copy(v.begin(), v.end(), out.mutable_data());
  return out;
}

py::array texts_of(const std::vector<std::string>& v, std::size_t width) {
  return text_array(v.size(), width, [&](std::size_t i, std::string& out) { out = v[i]; });
}

py::array chars_of(const std::vector<char>& v) {
  return text_array(v.size(), 1, [&](std::size_t i, std::string& out) { out = char_text(v[i]); });
}

py::dict sasa(const py::object& structure, int depth, const std::string& radii, bool per_atom,
              const py::object& relative_table, const py::object& chains, bool separate_chains,
              int threads, bool hydrogens) {
  Structure& s = structure_of(structure, "structure");
  if (depth < 0 || depth > CAS_MAX_DEPTH)
    throw ValueError("depth must lie between 0 and " + std::to_string(CAS_MAX_DEPTH) + ", not " +
                     std::to_string(depth));
  if (threads < 1) throw ValueError("threads must be at least 1, not " + std::to_string(threads));
  std::string relative;
  if (!relative_table.is_none()) {
    if (py::isinstance<py::bool_>(relative_table))
      relative = relative_table.cast<bool>() ? "Wilke" : "";
    else if (py::isinstance<py::str>(relative_table))
      relative = relative_table.cast<std::string>();
    else
      throw ValueError(
          "relative must be None, True or a table name (Ahmad, Miller, Sander, Wilke), not " +
          py::repr(relative_table).cast<std::string>());
    if (!relative.empty() && !MaxResidueAreaKnown(relative.c_str()))
      throw ValueError("relative must name the table Ahmad, Miller, Sander or Wilke, not '" +
                       relative + "'");
  }
  ModelLoadOptions lo = load_options(radii);
  // As protkit sasa: hydrogens and deuterium take no part unless asked for.
  lo.skip_hydrogens = hydrogens ? 0 : 1;
  const std::string wanted = wanted_chains(chains);

  std::unique_ptr<ResidueModel, ModelRelease> model(ResidueModelRead(&s.synced(), &lo));
  if (!model) throw std::bad_alloc();
  const std::string present = model_chain_ids(*model);
  if (present.empty()) throw ValueError("no atoms in the first model of " + s.label());
  for (char c : wanted)
    if (present.find(c) == std::string::npos)
      throw ValueError(std::string("no chain '") + c + "' in the first model of " + s.label());

  Rows rows;
  const std::string selected = wanted.empty() ? present : wanted;
  if (separate_chains) {
    for (char c : present)
      if (selected.find(c) != std::string::npos)
        compute_into(*model, std::string(1, c), depth, threads, relative, per_atom, rows);
  } else {
    compute_into(*model, wanted, depth, threads, relative, per_atom, rows);
  }

  py::dict out;
  out["chain"] = chars_of(rows.chain);
  out["resnum"] = array_of(rows.resnum);
  out["icode"] = chars_of(rows.icode);
  out["resname"] = texts_of(rows.resname, 3);
  out["area"] = array_of(rows.area);
  out["relative"] = relative.empty() ? py::object(py::none()) : py::object(array_of(rows.relative));
  out["relative_table"] = relative.empty() ? py::object(py::none()) : py::object(py::str(relative));
  if (per_atom) {
    out["atom_residue"] = array_of(rows.atom_residue);
    out["atom_name"] = texts_of(rows.atom_name, 4);
    out["atom_serial"] = array_of(rows.atom_serial);
    out["atom_area"] = array_of(rows.atom_area);
  }
  return out;
}

}  // namespace

void bind_sasa(py::module_& m) {
  m.def("_sasa", &sasa, py::arg("structure"), py::kw_only(), py::arg("depth"), py::arg("radii"),
        py::arg("per_atom"), py::arg("relative"), py::arg("chains"), py::arg("separate_chains"),
        py::arg("threads"), py::arg("hydrogens") = false,
        "The arrays behind protkit.sasa (which see).");
}

}  // namespace protkit::python
