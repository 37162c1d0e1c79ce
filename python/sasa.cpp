// protkit._sasa: the accessible surface of a structure, residue by residue
// and atom by atom, computed as protkit sasa computes it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <protkit/errors.h>
#include <protkit/leerichards.h>
#include <protkit/sasa_job.h>
#include <protkit/structfile.h>

#include "errors.h"
#include "structure.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

// Turns Python arguments into one request for the surface job, runs the job with the interpreter
// lock released, and copies the result's rows into numpy arrays gathered in a dict. The argument
// helpers throw on bad input, so a call they refuse never reaches the job. The request holds bare
// pointers into strings and vectors of the calling function, which therefore have to stay alive
// and unchanged until the job returns. The result is owned by a unique_ptr with this deleter, so
// it is freed on a throw as well as on a normal return. wanted_chains, model_number and model_note
// have external linkage because the binding for trajectories calls them too.
struct ResultRelease {
  void operator()(SasaJobResult* r) const { SasaJobResultFree(r); }
};

// The widest of the names (at least 1), for the width of a text array.
std::size_t widest(std::size_t n, const std::function<const char*(std::size_t)>& name) {
  // Starting at 1 keeps the width usable when there are no rows or all names are empty. The
  // lengths are bytes, as strlen counts them.
  std::size_t width = 1;
  for (std::size_t i = 0; i < n; ++i) width = std::max(width, std::strlen(name(i)));
  return width;
}

// Fills a new array by calling get(i) for each index in turn. The values are copied, so the array
// stays valid after the job's result is freed.
template <typename T, typename Get>
py::array_t<T> array_of(std::size_t n, Get&& get) {
  py::array_t<T> out(static_cast<py::ssize_t>(n));
  T* data = out.mutable_data();
  for (std::size_t i = 0; i < n; ++i) data[i] = get(i);
  return out;
}

// Adapts a getter that returns a text to the form text_array calls, which hands over a string to
// fill. The caller picks the width: a fixed one, or the one widest() measured.
template <typename Get>
py::array texts_of(std::size_t n, std::size_t width, Get&& get) {
  return text_array(n, width, [&](std::size_t i, std::string& out) { out = get(i); });
}

// One-character columns pass through char_text, so a code of '\0' becomes a blank rather than a
// zero byte in the array.
template <typename Get>
py::array chars_of(std::size_t n, Get&& get) {
  return text_array(n, 1, [&](std::size_t i, std::string& out) { out = char_text(get(i)); });
}

}  // namespace

// Whether the entry has a chain of this full name.
static bool has_chain(const pdb_entry& e, const std::string& name) {
  // Looks through the chains of all models, so a name that occurs in a later model counts as well.
  for (int c = 0; c < e.nchains; ++c)
    if (name == pdb_chain_label(&e.chains[c])) return true;
  return false;
}

// The chain names asked for: None for all, an iterable of full names
// (['AA', 'AB']), or one text: the full name of a chain of the structure
// ('AA'), else one-character names side by side ('AB' for A and B, as
// before long names came).
std::vector<std::string> wanted_chains(const py::object& chains, const pdb_entry& e) {
  std::vector<std::string> names;
  // An empty list is the answer for "all chains". That is why an empty choice by the caller has to
  // throw below: returned as it is, it would select everything.
  if (chains.is_none()) return names;
  // An empty choice is a slip, not a wish for every chain: None says that.
  const auto none_chosen = [] {
    return ValueError("chains is empty: give None for all chains, or the names of the chains");
  };
  if (py::isinstance<py::str>(chains)) {
    // Example: with a chain 'AB' in the entry, 'AB' gives {"AB"}; without one it gives {"A", "B"}.
    // The full name is tried first, so it wins even where chains A and B exist too.
    const std::string text = chains.cast<std::string>();
    if (text.empty()) throw none_chosen();
    // A text of one character needs no lookup, since both readings give the same list. Whether
    // such a chain exists is not tested here.
    if (text.size() > 1 && has_chain(e, text)) return {text};
    // Letters side by side are one-character names; a text with other
    // characters (UTF-8 bytes, say) is no list of such names.
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x80)
        throw ValueError("no chain '" + text + "' in the structure");
    for (char c : text) names.emplace_back(1, c);
    return names;
  }
  for (const py::handle c : chains) {
    // The text is made before the type test so that the name check has something to look at; an
    // item that is no str, such as the number 1, is still refused by the next line.
    const std::string name = py::str(c).cast<std::string>();
    if (!py::isinstance<py::str>(c) || !SasaJobChainNameFits(name.c_str()))
      throw ValueError(
          "a chain name is a word without blanks, commas or colons (' ' for a "
          "blank chain), not " +
          py::repr(c).cast<std::string>());
    names.push_back(name);
  }
  // An iterable can be known to be empty only once it has been run through, as it may be a
  // generator.
  if (names.empty()) throw none_chosen();
  return names;
}

// Maps None to the caller's if_none, which both callers take from the job's default request, and
// passes other values through the range check.
int model_number(const py::object& model, int if_none) {
  if (model.is_none()) return if_none;
  // Python's bool is a subclass of int, so True would otherwise pass as model 1.
  if (!py::isinstance<py::int_>(model) || py::isinstance<py::bool_>(model))
    throw py::type_error("model must be a model number (an int) or None, not " +
                         py::str(py::type::of(model).attr("__name__")).cast<std::string>());
  // An int too large for a C++ int makes this cast throw, so no wrapped number gets through.
  const int number = model.cast<int>();
  if (number < 1) throw ValueError("a model number is at least 1, not " + std::to_string(number));
  return number;
}

// Tells which model is used when the caller chose none: an entry whose chains carry the models 1,
// 2 and 3 gives "using model 1 of 3 (label)". With fewer than two models the note is empty, which
// the callers turn into None.
std::string model_note(const pdb_entry& e, const std::string& label) {
  std::set<int> models;
  // The set counts distinct numbers, as several chains usually share a model. The early return
  // below also covers an entry without chains, so chains[0] is read only when it exists.
  for (int c = 0; c < e.nchains; ++c) models.insert(e.chains[c].model);
  if (models.size() < 2) return {};
  return "using model " + std::to_string(e.chains[0].model) + " of " +
         std::to_string(models.size()) + " (" + label + ")";
}

namespace {

// Checks and converts the arguments first, then fills the request, brings the entry's coordinates
// up to date, runs the job and copies the rows out. Steps that use Python objects stay outside the
// block that releases the lock.
py::dict sasa(const py::object& structure, int depth, const std::string& radii, bool per_atom,
              const py::object& relative_table, const py::object& chains, bool separate_chains,
              int threads, bool hydrogens, const py::object& radii_file,
              const std::string& algorithm, int slices, const py::object& select,
              const std::string& unknown, const py::object& model, double probe,
              bool join_models) {
  Structure& s = structure_of(structure, "structure");
  std::string table_path;
  if (!radii_file.is_none()) {
    // os.fspath accepts a str or a path object and raises TypeError for other things. The file is
    // tested before the job starts, so that a problem is raised as an OSError with its errno and
    // path.
    table_path = py::module_::import("os").attr("fspath")(radii_file).cast<std::string>();
    if (const int error = protkit_input_problem(table_path.c_str()); error != 0)
      raise_os_error(error, table_path);
  }
  // An empty text stands for "no relative areas" from here on: None and False both leave it empty,
  // True picks Wilke, and a str is handed to the job as given.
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
  }
  const std::vector<std::string> names = wanted_chains(chains, s.entry());
  // These pointers lead into the strings of names, which is const and so cannot move them while
  // the job reads them.
  std::vector<const char*> wanted;
  for (const auto& n : names) wanted.push_back(n.c_str());

  if (algorithm != "sphere" && algorithm != "lee-richards")
    throw ValueError("algorithm must be 'sphere' or 'lee-richards', not '" + algorithm + "'");
  if (unknown != "guess" && unknown != "skip" && unknown != "halt")
    throw ValueError("unknown must be 'guess', 'skip' or 'halt', not '" + unknown + "'");
  // One text "NAME, EXPRESSION", or a list of them.
  std::vector<std::string> selection_texts;
  // A str has to be tested for first: it is iterable as well, and the loop below would take each
  // of its letters for a selection.
  if (py::isinstance<py::str>(select))
    selection_texts.push_back(select.cast<std::string>());
  else if (!select.is_none())
    for (const py::handle item : select) {
      if (!py::isinstance<py::str>(item))
        throw ValueError("select must be a text 'NAME, EXPRESSION' or a list of them, not " +
                         py::repr(item).cast<std::string>());
      selection_texts.push_back(item.cast<std::string>());
    }
  // The pointers are taken only after selection_texts is complete. A growing vector moves its
  // strings, and a short string may keep its characters inside itself, so earlier pointers would
  // dangle.
  std::vector<const char*> selections;
  for (const auto& t : selection_texts) selections.push_back(t.c_str());

  // Starting from the library's defaults gives the fields not assigned below a proper value.
  SasaJobRequest q = SasaJobRequestDefaults;
  q.algorithm = algorithm == "lee-richards" ? SASA_ALGORITHM_LEE_RICHARDS : SASA_ALGORITHM_SPHERE;
  q.slices = slices;
  q.unknown = unknown == "skip"   ? SASA_UNKNOWN_SKIP
              : unknown == "halt" ? SASA_UNKNOWN_HALT
                                  : SASA_UNKNOWN_GUESS;
  q.selections = selections.data();
  q.nselections = static_cast<int>(selections.size());
  q.chains = wanted.data();
  q.nchains = static_cast<int>(wanted.size());
  q.radii = radii.c_str();
  // The null pointer, not an empty path, says that no radii file was given.
  q.radii_file = radii_file.is_none() ? nullptr : table_path.c_str();
  q.depth = depth;
  q.probe = probe;  // the job refuses a negative or NaN one (ValueError below)
  q.per_atom = per_atom ? 1 : 0;
  q.relative = relative.c_str();
  q.separate_chains = separate_chains ? 1 : 0;
  q.hydrogens = hydrogens ? 1 : 0;
  q.threads = threads;
  q.label = s.label().c_str();
  // q.model still holds the default at this point, so None leaves the field as it was.
  q.model = model_number(model, q.model);
  q.join_models = join_models ? 1 : 0;
  // Refuses coordinates that are not finite and copies the numpy coordinates into the entry. It
  // can throw and reads a Python array, so it has to run while the lock is held.
  const pdb_entry& entry = s.checked();
  std::string note;
  // A model picked by number, or all models joined, leaves no silent choice to report.
  if (model.is_none() && !join_models) note = model_note(entry, s.label());
  std::unique_ptr<SasaJobResult, ResultRelease> result;
  {
    // The job works on a model of its own, made from the structure that
    // this call holds.
    py::gil_scoped_release unlocked;
    // No Python object may be touched in this block. The job reads the entry and the C++ strings
    // and vectors set up above.
    result.reset(SasaJobRun(&entry, &q));
  }
  // A null result carries no status or message to report; pybind11 turns bad_alloc into
  // MemoryError.
  if (!result) throw std::bad_alloc();
  raise_job_failure(result->status, result->message);

  const SasaJobResult& r = *result;
  const size_t n = static_cast<size_t>(r.nresidues), m = static_cast<size_t>(r.natoms);
  py::dict out;
  // The library's column table supplies the dict keys, and the kind selects the getter. A new
  // residue column therefore needs a case in the switch below before it shows up in Python.
  for (int k = 0; k < SasaJobColumnCount; ++k) {
    const SasaJobColumn& c = SasaJobColumns[k];
    if ((c.rows & SASA_JOB_RESIDUE_ROWS) == 0) continue;
    py::object column;
    switch (c.kind) {
      case SASA_COLUMN_CHAIN:
        column = texts_of(n, widest(n, [&](size_t i) { return r.residues[i].chain; }),
                          [&](size_t i) { return r.residues[i].chain; });
        break;
      case SASA_COLUMN_RESNUM:
        column = array_of<int>(n, [&](size_t i) { return r.residues[i].resnum; });
        break;
      case SASA_COLUMN_ICODE:
        column = chars_of(n, [&](size_t i) { return r.residues[i].icode; });
        break;
      case SASA_COLUMN_RESNAME:
        column = texts_of(n, 3, [&](size_t i) { return r.residues[i].resname; });
        break;
      case SASA_COLUMN_AREA:
        column = array_of<double>(n, [&](size_t i) { return r.residues[i].area; });
        break;
      case SASA_COLUMN_RELATIVE:
        // Without a table the key is still set, to None, so a reader of the dict need not test for
        // its presence.
        column =
            relative.empty()
                ? py::object(py::none())
                : py::object(array_of<double>(n, [&](size_t i) { return r.residues[i].relative; }));
        break;
      default:
        // This continues the for loop, not the switch: a kind without a case adds no key.
        continue;
    }
    out[c.field] = column;
  }
  out["relative_table"] = relative.empty() ? py::object(py::none()) : py::object(py::str(relative));
  if (per_atom) {
    // Gives, for each atom row, the residue number that the job stored with it; this key is not
    // taken from the column table.
    out["atom_residue"] = array_of<int>(m, [&](size_t i) { return r.atoms[i].residue; });
    for (int k = 0; k < SasaJobColumnCount; ++k) {
      const SasaJobColumn& c = SasaJobColumns[k];
      if (c.kind == SASA_COLUMN_ATOM)
        out[c.field] = texts_of(m, 4, [&](size_t i) { return r.atoms[i].name; });
      else if (c.kind == SASA_COLUMN_SERIAL)
        out[c.field] = array_of<int>(m, [&](size_t i) { return r.atoms[i].serial; });
      else if (c.kind == SASA_COLUMN_ATOM_AREA)
        out[c.field] = array_of<double>(m, [&](size_t i) { return r.atoms[i].area; });
    }
  }
  // The runs of each chain and the total, summed as protkit sasa sums them.
  py::list runs;
  // A list of pairs keeps the order of the runs and lets a chain name occur more than once, which
  // a dict would merge.
  for (int k = 0; k < r.nchains; ++k)
    runs.append(py::make_tuple(std::string(r.chains[k].name), r.chains[k].area));
  out["chain_runs"] = runs;
  out["total"] = r.total;
  py::dict selected;  // in the order asked
  for (int k = 0; k < r.nselections; ++k)
    selected[py::str(r.selections[k].name)] = r.selections[k].area;
  out["selections"] = selected;
  out["model_note"] = note.empty() ? py::object(py::none()) : py::object(py::str(note));
  // Zero or less from the job means that there is no single model number to give.
  out["model"] = r.model > 0 ? py::object(py::int_(r.model)) : py::object(py::none());
  return out;
}

// The structure's model numbers in the order they first appear.
py::list model_numbers(const py::object& structure) {
  // checked() applies here too, so a structure with coordinates that are not finite is refused
  // even though only its model numbers are wanted.
  Structure& s = structure_of(structure, "structure");
  int count = 0;
  int* numbers = SasaJobModelNumbers(&s.checked(), &count);
  py::list out;
  for (int k = 0; k < count; ++k) out.append(numbers[k]);
  // The array is the caller's to release, with free and not delete. A null pointer with a count of
  // 0 gives an empty list, and free accepts it.
  std::free(numbers);
  return out;
}

}  // namespace

// The defaults for slices and probe come from the library's own constants, so the Python side
// cannot drift from them. Arguments after structure are keyword-only, and those without a default
// must be passed by the Python caller.
void bind_sasa(py::module_& m) {
  m.def("_sasa", &sasa, py::arg("structure"), py::kw_only(), py::arg("depth"), py::arg("radii"),
        py::arg("per_atom"), py::arg("relative"), py::arg("chains"), py::arg("separate_chains"),
        py::arg("threads"), py::arg("hydrogens") = false, py::arg("radii_file") = py::none(),
        py::arg("algorithm") = "sphere", py::arg("slices") = LEE_RICHARDS_DEFAULT_SLICES,
        py::arg("select") = py::none(), py::arg("unknown") = "guess", py::arg("model") = py::none(),
        py::arg("probe") = SasaJobRequestDefaults.probe, py::arg("join_models") = false,
        "The arrays behind protkit.sasa (which see).");
  m.def("_model_numbers", &model_numbers, py::arg("structure"),
        "The model numbers of a structure, each once, in the order they first appear.");
}

}  // namespace protkit::python
