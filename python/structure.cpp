// protkit.read, protkit.Structure and Structure.write over structfile.
#include "structure.h"

#include <pybind11/stl.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <protkit/residue_model.h>

#include "errors.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

// One chain of a structure, as Python sees it.
struct Chain {
  // The texts are copies, so a Chain stays valid after its structure is gone and does not follow
  // later changes.
  std::string id;
  std::string type;
  std::string sequence;
  int natoms;
  int nres;
  std::size_t start;  // index of its first atom in the structure's arrays
  int model;          // the number of its model
};

// Calls fn(atom, chain) for every atom, in the order of the arrays.
template <typename Fn>
void for_each_atom(const pdb_entry& e, Fn&& fn) {
  for (int c = 0; c < e.nchains; ++c)
    for (int i = 0; i < e.chains[c].natoms; ++i) fn(e.chains[c].atoms[i], e.chains[c]);
}

// Collects one number per atom into a new array. The size comes from natoms(), so the walk must
// visit exactly that many atoms; both are taken from the chains' atom counts.
template <typename T, typename Get>
py::array_t<T> number_array(const Structure& s, Get&& get) {
  py::array_t<T> out(static_cast<py::ssize_t>(s.natoms()));
  T* data = out.mutable_data();
  std::size_t k = 0;
  for_each_atom(s.entry(), [&](const pdb_atom& a, const pdb_chain&) { data[k++] = get(a); });
  return out;
}

// text_array asks for texts by a running index, while the atoms lie in one array per chain. The
// pointers gathered here bridge the two; they lead into the entry and are dropped when the call
// returns.
template <typename Get>
py::array per_atom_text(const Structure& s, std::size_t width, Get&& get) {
  std::vector<std::pair<const pdb_atom*, const pdb_chain*>> atoms;
  atoms.reserve(s.natoms());
  for_each_atom(s.entry(),
                [&](const pdb_atom& a, const pdb_chain& c) { atoms.emplace_back(&a, &c); });
  return text_array(atoms.size(), width, [&](std::size_t i, std::string& out) {
    get(*atoms[i].first, *atoms[i].second, out);
  });
}

// A header text without the blanks that pad its columns.
std::string header_text(const char* text) {
  // A null text becomes an empty one. Blanks are taken off the end only, so leading ones survive.
  std::string s = text ? text : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The double nearest to the shortest decimal that reads back as `value`:
// 1.8 rather than 1.7999999523162842 for a float read from "1.80".
double float_value(float value) {
  char text[32];
  // Six digits are tried first and nine at most, since nine significant digits bring back any
  // finite float. For the float nearest to 1.8, six digits print "1.8", which reads back equal, so
  // the loop stops and the result is the double 1.8.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return std::strtod(text, nullptr);
}

// The arrays other than the coordinates are copies: changing them does not
// change the structure, so they come read-only to say so.
py::array frozen(py::array a) {
  // setflags is called on the array itself, so the array returned is the same object without write
  // access, not another copy.
  a.attr("setflags")(py::arg("write") = false);
  return a;
}

// Turns the two words into the reader's mode number. Both are compared in full, so another
// spelling or case is an error rather than a fallback to a default.
int atom_mode(const std::string& atoms, const std::string& altlocs) {
  const bool ca = atoms == "ca";
  if (!ca && atoms != "all") throw ValueError("atoms must be 'all' or 'ca', not '" + atoms + "'");
  const bool all_alt = altlocs == "all";
  if (!all_alt && altlocs != "first")
    throw ValueError("altlocs must be 'first' or 'all', not '" + altlocs + "'");
  return structure_atom_mode(ca ? 1 : 0, all_alt ? 1 : 0);
}

// os.fspath takes a str, bytes or a path object and raises TypeError for anything else, so a
// number is never taken for a file name.
std::string path_text(const py::object& path) {
  py::object p = py::module_::import("os").attr("fspath")(path);
  if (py::isinstance<py::bytes>(p)) return p.cast<std::string>();
  return p.cast<std::string>();
}

// Checks most options, reads the file with the lock released, then takes ownership of the tree,
// drops later models if asked and refuses a tree without atoms. The Structure made at the end
// copies the coordinates into its own array.
Structure read(const py::object& path_object, const std::string& atoms, const std::string& altlocs,
               bool amino_acids_only, bool hetatm, bool water, const std::string& unreadable,
               const std::string& models, const py::object& label_in) {
  // As the program's --water: waters are HETATM records, so they need hetatm.
  if (water && !hetatm)
    throw ValueError("water=True reads the waters among HETATM records: give hetatm=True too");
  const int mode = atom_mode(atoms, altlocs);
  // No coordinate is ever made up: an unreadable one fails the read, or is
  // NaN, which every use of the structure refuses until it is given one.
  if (unreadable != "raise" && unreadable != "nan")
    throw ValueError("unreadable must be 'raise' or 'nan', not '" + unreadable + "'");
  const std::string path = path_text(path_object);
  // A bare pointer for now, because it is set inside the block below; ownership passes to entry
  // once the read is known to have worked.
  pdb_entry* e;
  {
    // The path and the options are C++ values already, so other Python threads can run while the
    // file is read and parsed.
    py::gil_scoped_release unlocked;
    structure_options options = structure_defaults;
    options.atom_mode = mode;
    options.aa_only = amino_acids_only ? 1 : 0;
    options.hetatm = hetatm ? 1 : 0;
    options.water = water ? 1 : 0;
    read_checks checks = read_checks_defaults;
    checks.unreadable =
        unreadable == "nan" ? STRUCTURE_UNREADABLE_NAN : STRUCTURE_UNREADABLE_REFUSE;
    checks.messages = stderr;  // a warning such as bytes behind a gzip stream, as before
    e = get_structure_ex(path.c_str(), &options, &checks);
  }
  // Text handed in by the caller is read from a file of its own, whose
  // name means nothing to the caller: messages name the text instead.
  const std::string label = label_in.is_none() ? path : label_in.cast<std::string>();
  // The library's error has to be reported before anything uses the tree. The label is used in
  // place of the path, as it is the name the caller knows.
  if (e == nullptr) raise_library_error(label);
  // From here on a throw frees the tree; e remains as a plain pointer for the steps below.
  EntryPtr entry(e);
  if (models != "all" && models != "first")
    throw ValueError("models must be 'all' or 'first', not '" + models + "'");
  // An empty tree is left for the atom count below to refuse, since chains[0] would not exist.
  if (models == "first" && e->nchains > 0) {
    // The chains of the first model stay, in their order; the arrays of the
    // others are released as free_pdb would release them.
    int kept = 0;
    // Each chain of the first model is swapped into the next kept place. With the models 1, 2, 1
    // the third chain changes places with the second, giving 1, 1, 2 and kept = 2. The first swap
    // is of chain 0 with itself, so chains[0].model stays a steady measure.
    for (int c = 0; c < e->nchains; ++c)
      if (e->chains[c].model == e->chains[0].model) std::swap(e->chains[kept++], e->chains[c]);
    for (int c = kept; c < e->nchains; ++c) {
      pdb_chain& gone = e->chains[c];
      std::free(gone.sequence);
      std::free(gone.name);
      // The count is tested first: an array is released only if the chain says it has elements.
      if (gone.natoms != 0) std::free(gone.atoms);
      if (gone.nsecstr != 0) std::free(gone.secstr);
      if (gone.nhbonds != 0) std::free(gone.hbonds);
      if (gone.nssbonds != 0) std::free(gone.ssbonds);
      // Clearing the slot removes the stale pointers and counts, so that nothing can release these
      // arrays a second time.
      gone = pdb_chain{};
    }
    // Lowered last, when the dropped slots have been emptied. The counts and arrays built later
    // all run up to nchains.
    e->nchains = kept;
  }
  // As protkit info says it: a file without atoms (or with none that the
  // options keep) is no structure, not an empty one.
  std::size_t natoms = 0;
  // Counts atoms rather than chains, so a tree whose chains are all empty is refused too.
  for (int c = 0; c < e->nchains; ++c) natoms += static_cast<std::size_t>(e->chains[c].natoms);
  if (natoms == 0) throw ValueError(label + ": no atom records");
  return Structure(std::move(entry), label);
}

// Everything that can be refused beforehand is checked before the file is written: remarks,
// layout, coordinates, an empty structure and the output path.
void write(Structure& s, const py::object& path_object, const std::vector<std::string>& remarks,
           bool stamped) {
  const std::string path = path_text(path_object);
  // Points into the strings of remarks, which the caller's reference keeps alive for the whole
  // call.
  std::vector<const char*> texts;
  for (const auto& r : remarks) {
    // The writer would leave such a remark out, or break the card with it.
    const int fit = structure_remark_check(r.c_str());
    if (fit == STRUCTURE_REMARK_TOO_LONG)
      throw ValueError("a remark holds at most 61 characters: '" + r + "'");
    if (fit == STRUCTURE_REMARK_CONTROL)
      throw ValueError("a remark may not hold control characters: '" + r + "'");
    texts.push_back(r.c_str());
  }
  // As protkit convert writes: the current PDB layout, mmCIF for a .cif
  // name, or the stamped cards when asked (which are PDB cards, so not for
  // a .cif name).
  write_options options = write_defaults;
  if (structure_write_options_for(path.c_str(), stamped ? 1 : 0, &options) != 0)
    throw ValueError("stamped=True writes PDB cards, and '" + path +
                     "' names an mmCIF file: leave out stamped, or name a PDB file");
  // Puts the current numpy coordinates into the tree, which is what the writer reads. It comes
  // before the output path is tried, so a structure with unread coordinates is refused without
  // touching the file.
  const pdb_entry& e = s.synced();
  if (e.nchains == 0) throw ValueError("the structure has no chains: there is nothing to write");
  // Remembers whether the file is new because of this call. The cleanup below depends on it: a
  // file that was there before must not be removed.
  bool created = false;
  if (const int error = output_problem(path, created); error != 0) raise_os_error(error, path);
  // Calls that succeed need not reset errno, so a value from some earlier failure could still be
  // in it.
  errno = 0;
  const int status = put_structure_ex(path.c_str(), &e, texts.data(),
                                      static_cast<int>(texts.size()), &options, stderr);
  if (status != 0) {
    // No empty or partial file is left where there was none.
    if (created) ::unlink(path.c_str());
    // The kind decides the Python exception: a bad argument or lack of memory goes through the
    // library's own mapping, and other failures become an OSError.
    const protkit_error* why = protkit_last_error();
    if (why->kind == PROTKIT_ERROR_BAD_ARGUMENT || why->kind == PROTKIT_ERROR_OUT_OF_MEMORY)
      raise_library_error(path);
    // EIO fills in when the library has no system error to give, as an OSError with errno 0 would
    // say nothing.
    raise_os_error(why->system_error != 0 ? why->system_error : EIO, path);
  }
}

// Builds for example "<protkit.Structure 1ABC from 'a.pdb': 2 chains, 120 residues, 900 atoms>".
// It reads the tree without syncing it, so a structure with NaN coordinates can still be printed.
std::string repr(const Structure& s) {
  const pdb_entry& e = s.entry();
  int nres = 0;
  for (int c = 0; c < e.nchains; ++c) nres += e.chains[c].nres;
  std::string out = "<protkit.Structure ";
  // An identifier that is empty or starts with a blank counts as none and is left out together
  // with its separating space.
  if (e.id_code[0] != '\0' && e.id_code[0] != ' ') out += std::string(e.id_code) + " ";
  out += "from '" + s.label() + "': " + std::to_string(e.nchains) +
         (e.nchains == 1 ? " chain, " : " chains, ") + std::to_string(nres) + " residues, " +
         std::to_string(s.natoms()) + " atoms>";
  return out;
}

// Builds new Chain objects on each call, so the Python list can be changed without effect on the
// structure.
std::vector<Chain> chains(const Structure& s) {
  std::vector<Chain> out;
  const pdb_entry& e = s.entry();
  const std::vector<std::size_t> start = chain_starts(e);
  for (int c = 0; c < e.nchains; ++c) {
    const pdb_chain& ch = e.chains[c];
    // A chain without a sequence has a null pointer there, from which a std::string must not be
    // built.
    out.push_back({pdb_chain_label(&ch), char_text(ch.type), ch.sequence ? ch.sequence : "",
                   ch.natoms, ch.nres, start[static_cast<std::size_t>(c)], ch.model});
  }
  return out;
}

}  // namespace

// None becomes an empty text, which require_chain in turn takes as "no chain asked for". The
// argument's name is passed in so that one check can serve several functions.
std::string chain_argument(const py::object& id, const char* what) {
  if (id.is_none()) return "";
  const std::string s = id.cast<std::string>();
  if (!pdb_chain_name_usable(s.c_str()))
    throw ValueError(std::string(what) +
                     " must be a chain name, a word without blanks, commas or colons (' ' for a "
                     "blank chain), not '" +
                     s + "'");
  return s;
}

// Returns quietly when the chain is present and throws when it is not, so callers use it as a
// statement ahead of the real work.
void require_chain(const Structure& s, const std::string& chain) {
  if (chain.empty()) return;
  const pdb_entry& e = s.entry();
  // Stops at the first chain of another model. With the models 1, 1, 2 only the first two chains
  // are compared, so a name found just in model 2 is reported as missing.
  for (int c = 0; c < e.nchains && e.chains[c].model == e.chains[0].model; ++c)
    if (chain == pdb_chain_label(&e.chains[c])) return;
  throw ValueError("no chain '" + chain + "' in the first model of " + s.label());
}

// The tree marks an unset code with '\0', while the Python side shows a blank. The result is one
// character long in either case.
std::string char_text(char c) { return std::string(1, c == '\0' ? ' ' : c); }

// Has one entry more than there are chains, the last being the total. Chains of 10, 0 and 5 atoms
// give 0, 10, 10, 15, so chain c covers start[c] up to but not including start[c + 1].
std::vector<std::size_t> chain_starts(const pdb_entry& e) {
  std::vector<std::size_t> start(static_cast<std::size_t>(e.nchains) + 1, 0);
  for (int c = 0; c < e.nchains; ++c)
    start[c + 1] = start[c] + static_cast<std::size_t>(e.chains[c].natoms);
  return start;
}

// Takes over the tree and copies its coordinates into a numpy array, which from then on holds the
// current values. The tree's own x, y and z may lag behind until synced() writes them back.
Structure::Structure(EntryPtr entry, std::string label)
    : entry_(std::move(entry)), label_(std::move(label)) {
  for (int c = 0; c < entry_->nchains; ++c)
    natoms_ += static_cast<std::size_t>(entry_->chains[c].natoms);
  coords_ = py::array_t<float>({static_cast<py::ssize_t>(natoms_), py::ssize_t{3}});
  float* xyz = coords_.mutable_data();
  // Remembers where the array's data lies. xyz() compares against it to notice an array whose
  // memory was replaced.
  data_ = xyz;
  std::size_t k = 0;
  // k is the atom's index over all chains, the same one that the arrays use. xyz advances by three
  // floats an atom, so row k of the array is atom k of this walk.
  for_each_atom(*entry_, [&](const pdb_atom& a, const pdb_chain&) {
    *xyz++ = a.x;
    *xyz++ = a.y;
    *xyz++ = a.z;
    // The reader gives NaN only where it could not read a coordinate.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) unread_.push_back(k);
    ++k;
  });
}

// Hands out a view with coords_ as its base, so no data is copied and the memory lives as long as
// the view does. Its strides are 12 bytes from atom to atom and 4 from x to y.
py::array_t<float> Structure::coords() const {
  // xyz() is called first for its check, so that no view is laid over an array that has changed
  // its form.
  const float* at = xyz();
  return py::array_t<float>({static_cast<py::ssize_t>(natoms_), py::ssize_t{3}},
                            {py::ssize_t{3 * sizeof(float)}, py::ssize_t{sizeof(float)}}, at,
                            coords_);
}

// The one gate to the raw floats: the other methods get their pointer through it. It checks that
// the array still has the shape, type, strides and address that the pointer arithmetic of its
// callers relies on.
const float* Structure::xyz() const {
  const bool intact =
      coords_.ndim() == 2 && coords_.shape(0) == static_cast<py::ssize_t>(natoms_) &&
      coords_.shape(1) == 3 && coords_.data() == data_ && coords_.dtype().kind() == 'f' &&
      coords_.itemsize() == sizeof(float) && coords_.strides(0) == 3 * sizeof(float) &&
      coords_.strides(1) == sizeof(float);
  if (!intact)
    throw ValueError("the coordinates array of " + label_ +
                     " was changed in place (resized or given another type); assign coords an "
                     "array of the shape (" +
                     std::to_string(natoms_) + ", 3) to use the structure again");
  return data_;
}

std::string Structure::atom_text(std::size_t i) const {
  // The chain is the first whose end lies beyond i. With starts 0, 10, 10, 15 and i = 10 the
  // search passes chain 0 and the empty chain 1 and stops at chain 2, atom 0. It needs i <
  // natoms_, or it would run off the end of the starts.
  const std::vector<std::size_t> start = chain_starts(*entry_);
  int c = 0;
  while (start[static_cast<std::size_t>(c) + 1] <= i) ++c;
  const pdb_chain& chain = entry_->chains[c];
  const pdb_atom& a = chain.atoms[i - start[static_cast<std::size_t>(c)]];
  return "atom " + std::to_string(a.serial) + " (" + a.name + " of residue " +
         std::to_string(a.res_num) + " in chain '" + pdb_chain_label(&chain) + "') of " + label_;
}

// Tests just the atoms that had no readable coordinates when the structure was made, which is
// cheap when there are few or none.
const float* Structure::readable_xyz() const {
  const float* xyz = this->xyz();
  // The list is never shortened: an atom that has been given finite numbers passes, and is refused
  // again if it is later set back to NaN.
  for (std::size_t i : unread_) {
    if (std::isfinite(xyz[3 * i]) && std::isfinite(xyz[3 * i + 1]) && std::isfinite(xyz[3 * i + 2]))
      continue;
    throw ValueError(atom_text(i) +
                     " has coordinates that could not be read (NaN): give it coordinates "
                     "before using the structure");
  }
  return xyz;
}

const float* Structure::finite_xyz() const {
  // The unread atoms are tested first, so that they get the message saying that the file was at
  // fault rather than the general one below.
  const float* xyz = readable_xyz();
  // NaN or an infinity would give a surface, a fit or a file that looks
  // right and is not.
  for (std::size_t i = 0; i < natoms_; ++i) {
    const float* p = xyz + 3 * i;
    if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) continue;
    // Picks the first of x, y and z that is not finite, so the message shows the value that
    // stopped the call. A NaN is told apart first, because comparing it with 0 is false and it
    // would come out as "-inf".
    const float bad = !std::isfinite(p[0]) ? p[0] : !std::isfinite(p[1]) ? p[1] : p[2];
    throw ValueError(atom_text(i) + " has a coordinate that is not a finite number (" +
                     (std::isnan(bad) ? "nan"
                      : bad > 0       ? "inf"
                                      : "-inf") +
                     "): give it finite coordinates before using the structure");
  }
  return xyz;
}

// Combines the full test with the update of the tree, for callers that compute from the tree's
// coordinates.
const pdb_entry& Structure::checked() {
  // Called for its exception alone; the pointer is not needed, as synced() fetches its own.
  finite_xyz();
  return synced();
}

// Copies the numpy coordinates back into the tree and returns it. Code that reads x, y and z from
// the tree has to come through here, or it sees the values of the last sync.
const pdb_entry& Structure::synced() {
  // Throws before the first atom is written, so a refused structure keeps its old tree coordinates
  // throughout.
  const float* xyz = readable_xyz();
  // Walks chains and atoms in the same order as the constructor did, which is what pairs row k
  // with the right atom.
  for (int c = 0; c < entry_->nchains; ++c)
    for (int i = 0; i < entry_->chains[c].natoms; ++i) {
      pdb_atom& a = entry_->chains[c].atoms[i];
      a.x = *xyz++;
      a.y = *xyz++;
      a.z = *xyz++;
    }
  return *entry_;
}

// Copies the values in rather than keeping the caller's array, so later changes to that array do
// not reach the structure.
void Structure::set_coords(const py::object& value) {
  py::module_ np = py::module_::import("numpy");
  py::array a = np.attr("asarray")(value);
  // The shape is tested here because copyto broadcasts: a single point of shape (3,) would
  // otherwise be written to all atoms.
  if (a.ndim() != 2 || a.shape(0) != static_cast<py::ssize_t>(natoms_) || a.shape(1) != 3)
    throw ValueError("coords must have the shape (" + std::to_string(natoms_) + ", 3), not " +
                     py::str(a.attr("shape")).cast<std::string>());
  try {
    // Called to learn whether our array is still intact; the pointer itself is not used.
    xyz();
  } catch (const ValueError&) {
    // The array was changed in place: a new one of our own takes its place.
    py::array_t<float> fresh({static_cast<py::ssize_t>(natoms_), py::ssize_t{3}});
    // "same_kind" lets float64 be rounded to float32 but refuses complex numbers. The copy goes
    // into fresh first, so if it fails the members are left as they were.
    np.attr("copyto")(fresh, a, py::arg("casting") = "same_kind");
    coords_ = fresh;
    // Has to follow the new array, since xyz() compares the two addresses and would go on refusing
    // the structure.
    data_ = coords_.data();
    return;
  }
  // Writing into the existing array keeps views handed out earlier in step with the structure.
  np.attr("copyto")(coords_, a, py::arg("casting") = "same_kind");
}

// Returns a reference to the C++ object inside the Python one, so it is valid only while the
// caller holds value.
Structure& structure_of(const py::object& value, const char* what) {
  if (!py::isinstance<Structure>(value)) {
    // A structure of another library (gemmi, MDAnalysis) says whose it is.
    const py::object type = py::type::of(value);
    std::string name = py::str(type.attr("__qualname__")).cast<std::string>();
    const std::string module = py::str(type.attr("__module__")).cast<std::string>();
    // Builtin types go by their bare name ("list"), others get their module in front
    // ("gemmi.Structure"), which tells apart classes that share a name.
    if (module != "builtins") name = module + "." + name;
    throw py::type_error(std::string(what) +
                         " must be a protkit.Structure (from protkit.read, Structure.from_arrays, "
                         "from_gemmi or from_mdanalysis), not " +
                         name);
  }
  return value.cast<Structure&>();
}

// The property getters read the tree through entry(), not checked(), so names, numbers and header
// fields stay available while some coordinates are still NaN. Each access to an atom array builds
// it anew.
void bind_structure(py::module_& m) {
  // The fields are read-only and no constructor is bound, so Python code receives these objects
  // but cannot make or alter them.
  py::class_<Chain>(m, "Chain", "One chain of a structure (a copy of its description).")
      .def_readonly(
          "id", &Chain::id,
          "chain name: the one-character identifier of a PDB file (' ' when blank), the full "
          "name of an mmCIF file ('AA'), the segment of a blank PDB chain ('PROA')")
      .def_readonly("type", &Chain::type, "'P' protein, 'A' C-alpha trace, 'X' other")
      .def_readonly("sequence", &Chain::sequence, "one-letter codes, one per residue")
      .def_readonly("natoms", &Chain::natoms, "number of atoms")
      .def_readonly("nres", &Chain::nres, "number of residues")
      .def_readonly("start", &Chain::start, "index of its first atom in the structure's arrays")
      .def_readonly("model", &Chain::model,
                    "the number of the model it belongs to (1 without MODEL records)")
      .def("__repr__", [](const Chain& c) {
        return "<protkit.Chain '" + c.id + "' type " + c.type + ": " + std::to_string(c.nres) +
               " residues, " + std::to_string(c.natoms) + " atoms>";
      });

  py::class_<Structure>(
      m, "Structure",
      "A structure read by protkit.read: chains, atom arrays and header fields.\n\n"
      "The atom arrays run over all atoms, chain after chain in file order.\n"
      "coords is a view of the structure's own array: change it in place (or assign a new\n"
      "(n, 3) array) and write() writes the changed coordinates; sasa, superpose_structures\n"
      "and rebuild_structure use them too. Its size cannot change. The other arrays are\n"
      "read-only copies.")
      .def_property("coords", &Structure::coords, &Structure::set_coords,
                    "(n, 3) float32 coordinates in angstrom, writable")
      .def_property_readonly("chains", &chains,
                             "list of Chain, in file order (each model gives chains of its own)")
      .def_property_readonly(
          "names",
          [](const Structure& s) {
            return frozen(per_atom_text(
                s, 4, [](const pdb_atom& a, const pdb_chain&, std::string& out) { out = a.name; }));
          },
          "atom names ('CA')")
      .def_property_readonly(
          "resnames",
          [](const Structure& s) {
            // The name as the file gives it; a tree built without names gets
            // the standard name of the one-letter code ('X' gives 'XXX').
            return frozen(
                per_atom_text(s, 7, [](const pdb_atom& a, const pdb_chain&, std::string& out) {
                  out = a.res_name[0] != '\0' ? std::string(a.res_name)
                                              : std::string(aa_code13(a.res_code));
                }));
          },
          "residue names as the file gives them ('MSE', 'HOH', 'TIP3')")
      .def_property_readonly(
          "resnums",
          [](const Structure& s) {
            return frozen(
                number_array<std::int32_t>(s, [](const pdb_atom& a) { return a.res_num; }));
          },
          "residue numbers")
      .def_property_readonly(
          "icodes",
          [](const Structure& s) {
            return frozen(
                per_atom_text(s, 1, [](const pdb_atom& a, const pdb_chain&, std::string& out) {
                  out = char_text(a.ins_code);
                }));
          },
          "insertion codes, ' ' when none")
      .def_property_readonly(
          "altlocs",
          [](const Structure& s) {
            return frozen(
                per_atom_text(s, 1, [](const pdb_atom& a, const pdb_chain&, std::string& out) {
                  out = char_text(a.alt_loc);
                }));
          },
          "alternate location indicators, ' ' when none")
      .def_property_readonly(
          "chain_ids",
          [](const Structure& s) {
            // As wide as the longest chain name: one character for PDB files.
            std::size_t width = 1;
            // Measured over all chains before the texts are made, since a text array has one width
            // for its elements. Names of 'A' and 'PROA' give a width of 4.
            for (int c = 0; c < s.entry().nchains; ++c)
              width = std::max(width, std::strlen(pdb_chain_label(&s.entry().chains[c])));
            return frozen(
                per_atom_text(s, width, [](const pdb_atom&, const pdb_chain& c, std::string& out) {
                  out = pdb_chain_label(&c);
                }));
          },
          "chain name of every atom ('A', 'AA' of an mmCIF file, the segment 'PROA' of a blank "
          "chain)")
      .def_property_readonly(
          "segments",
          [](const Structure& s) {
            return frozen(
                per_atom_text(s, 4, [](const pdb_atom& a, const pdb_chain&, std::string& out) {
                  // strnlen stops at the end of the field, so a segment that fills it without a
                  // closing '\0' is still read within bounds.
                  out = std::string(a.segment, strnlen(a.segment, sizeof a.segment));
                }));
          },
          "segment identifier of every atom (PDB columns 73-76; '' when none)")
      .def_property_readonly(
          "elements",
          [](const Structure& s) {
            // The element column; without one, the guess the surface radii use.
            return frozen(
                per_atom_text(s, 2, [](const pdb_atom& a, const pdb_chain&, std::string& out) {
                  if (a.element[0] != '\0') {
                    out = a.element;
                    return;
                  }
                  // Zero means that no element could be guessed from the name, and then no letter
                  // is assigned.
                  const char e = ModelElementOf(a.name);
                  if (e != 0) out = std::string(1, e);
                }));
          },
          "elements from the file's element column ('C', 'FE'); without one, the letter guessed "
          "from\n"
          "the atom name, as for the surface's element radii ('' when none)")
      .def_property_readonly(
          "occupancy",
          [](const Structure& s) {
            return frozen(number_array<float>(s, [](const pdb_atom& a) { return a.occupancy; }));
          },
          "occupancies")
      .def_property_readonly(
          "b_factor",
          [](const Structure& s) {
            return frozen(number_array<float>(s, [](const pdb_atom& a) { return a.b_factor; }));
          },
          "temperature factors")
      .def_property_readonly(
          "serials",
          [](const Structure& s) {
            return frozen(
                number_array<std::int32_t>(s, [](const pdb_atom& a) { return a.serial; }));
          },
          "atom serial numbers as read")
      .def_property_readonly(
          "id_code", [](const Structure& s) { return header_text(s.entry().id_code); },
          "HEADER identifier ('1UBQ')")
      .def_property_readonly(
          "classification",
          [](const Structure& s) { return header_text(s.entry().classification); },
          "HEADER classification")
      .def_property_readonly(
          "dep_date", [](const Structure& s) { return header_text(s.entry().dep_date); },
          "HEADER deposition date")
      .def_property_readonly(
          "compound", [](const Structure& s) { return header_text(s.entry().compound); },
          "COMPND text")
      .def_property_readonly(
          "source", [](const Structure& s) { return header_text(s.entry().source); }, "SOURCE text")
      .def_property_readonly(
          "experiment", [](const Structure& s) { return header_text(s.entry().experiment); },
          "EXPDTA text")
      .def_property_readonly(
          "resolution",
          [](const Structure& s) -> py::object {
            // A negative number marks a resolution that is missing or does not apply, so it
            // becomes None rather than a number that could be mistaken for a value.
            if (s.entry().resolution < 0) return py::none();
            // The shortest decimal is given so that a resolution of 1.80 in the file shows as 1.8
            // in Python, not with the digits of the float's rounding error.
            return py::float_(float_value(s.entry().resolution));
          },
          "resolution in angstrom, None when not given or not applicable")
      .def_property_readonly("path", &Structure::label, "the file it was read from")
      .def("__len__", &Structure::natoms)
      .def("__repr__", &repr)
      .def(
          "write", &write, py::arg("path"), py::arg("remarks") = std::vector<std::string>{},
          py::kw_only(), py::arg("stamped") = false,
          "write(path, remarks=(), *, stamped=False): writes the structure, with its current "
          "coords,\n"
          "as protkit convert does: the current PDB layout (element in columns 77-78), mmCIF when\n"
          "the name ends in .cif or .cif.gz (in any case), or with stamped=True the 80-column\n"
          "cards with the line stamp (put_pdb); stamped=True with an mmCIF name raises\n"
          "ValueError.\n\n"
          "remarks: texts of at most 61 characters, written as REMARK 4 lines.\n"
          "Raises OSError (with errno and the file name) when the file cannot be written,\n"
          "ValueError when a coordinate is NaN or infinite (nothing is written).");

  // The options after path are keyword-only, as several are plain flags that would be easy to swap
  // by position. A label given here replaces the path in messages and in the structure's path
  // property.
  m.def("_read", &read, py::arg("path"), py::kw_only(), py::arg("atoms") = "all",
        py::arg("altlocs") = "first", py::arg("amino_acids_only") = false,
        py::arg("hetatm") = false, py::arg("water") = false, py::arg("unreadable") = "raise",
        py::arg("models") = "all", py::arg("label") = py::none(),
        "read(path, *, atoms='all', altlocs='first', amino_acids_only=False, hetatm=False, "
        "water=False,\n"
        "     unreadable='raise', models='all')\n"
        "-> Structure\n\n"
        "Reads a structure file, PDB or mmCIF, gzip-compressed or not (ATOM records; all models,\n"
        "each model's chains after the previous model's).\n"
        "atoms: 'all', or 'ca' for the C-alpha atoms only.\n"
        "altlocs: 'first' keeps the atoms without alternate location and those of 'A';\n"
        "'all' keeps every alternate location.\n"
        "amino_acids_only: leave out residues without a one-letter code.\n"
        "hetatm: HETATM records too (ligands, ions; each atom's residue name and element kept).\n"
        "water: with hetatm, the waters among them too.\n"
        "unreadable: what an atom whose x, y or z is blank or no number ('?' in mmCIF, '24,902')\n"
        "does: 'raise' fails the read with ValueError naming the file and the line; 'nan' puts\n"
        "NaN there, and sasa, write and the other uses refuse the structure until that atom\n"
        "has coordinates again.\n"
        "models: 'all' keeps every model (Chain.model tells which), 'first' the first only.\n"
        "Raises FileNotFoundError, PermissionError, IsADirectoryError (OSError) for a file that\n"
        "cannot be read, ValueError (with the file, the line and the reason) for text that is\n"
        "no structure file or a damaged compressed stream, MemoryError when memory runs out.");
}

}  // namespace protkit::python
