// protkit.rebuild and protkit.rebuild_structure over chainbuild. The
// chainbuild stores are process-wide, so one mutex lets one call at a time
// use them, whatever the Python threads do.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <protkit/chainbuild.h>

#include "arrays.h"
#include "errors.h"
#include "structure.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

// Rebuilds main chains by writing a C-alpha trace as PDB text and having chainbuild read it from
// memory. rebuild() starts from arrays and copies the stores into new arrays; rebuild_structure()
// starts from a Structure and goes through a temporary file and the structure reader. Both use
// trace_text() and build(), and both keep the mutex until the results have left the stores,
// because the next build would overwrite them.
std::mutex stores_mutex;  // guards chainbuild's cas and atoms

struct FileClose {
  void operator()(FILE* f) const { fclose(f); }
};

// One C-alpha of a trace.
struct TraceAtom {
  std::string resname;  // three characters
  int resnum;
  char icode;
  char chain;
  float xyz[3];
};

// The trace as the PDB text the trace reader takes: columns 18-20 the
// residue name, 22 the chain, 23-26 the number, 27 the insertion code, and
// the coordinates in 8 columns with 3 decimals.
std::string trace_text(const std::vector<TraceAtom>& trace) {
  std::string text;
  char line[96];
  for (std::size_t k = 0; k < trace.size(); ++k) {
    const TraceAtom& t = trace[k];
    // The negated test refuses NaN as well. The limits matter because %8.3f is only a minimum
    // width: 10000 would print as "10000.000", nine characters, and shift the columns after it.
    for (const float v : t.xyz)
      if (!(v > -999.9995f && v < 9999.9995f))
        throw ValueError("C-alpha " + std::to_string(k + 1) +
                         " has a coordinate outside -999.999 to 9999.999, which the 8 columns of a "
                         "trace cannot hold");
    // %4d would likewise widen for 10000 and push the insertion code and coordinates out of place.
    if (t.resnum < -999 || t.resnum > 9999)
      throw ValueError("residue number " + std::to_string(t.resnum) +
                       " does not fit the 4 columns of a trace");
    // The serial counts from 0 and wraps at 100000 to stay within five digits. With the checks
    // above a line takes 54 characters and a newline, well inside the buffer.
    std::snprintf(line, sizeof line, "ATOM  %5d  CA  %-3.3s %c%4d%c   %8.3f%8.3f%8.3f\n",
                  static_cast<int>(k % 100000), t.resname.c_str(), t.chain, t.resnum, t.icode,
                  t.xyz[0], t.xyz[1], t.xyz[2]);
    text += line;
  }
  return text;
}

// Builds the chain into the stores (the caller holds stores_mutex);
// returns the status, with warnings (a positive status) sent to Python.
int build(const std::string& text, const char* label, std::string& report) {
  char buffer[512] = "";
  // The stream reads the string's own bytes, so `text` must outlive it. Mode "r" does not write,
  // which makes the const_cast harmless.
  std::unique_ptr<FILE, FileClose> in(fmemopen(const_cast<char*>(text.data()), text.size(), "r"));
  if (!in) throw std::bad_alloc();
  const int status = tryatomgfile(in.get(), label, buffer, sizeof buffer);
  // The report is only handed back: build() runs without the GIL, so raising or warning is left to
  // the callers once they hold it again.
  report = buffer;
  return status;
}

std::string three_letter_name(const py::handle& name, std::size_t k) {
  // str() takes any object, so the type is tested as well: the integer 123 also gives three
  // characters but is refused.
  const std::string s = py::str(name).cast<std::string>();
  if (!py::isinstance<py::str>(name) || s.size() != 3)
    throw ValueError("resnames: entry " + std::to_string(k) +
                     " must be a three-letter residue name, not " +
                     py::repr(name).cast<std::string>());
  return s;
}

py::dict rebuild(const py::object& ca_coords, const py::object& resnames) {
  py::array_t<double> ca = float64_array(ca_coords, "ca_coords", {-1, 3});
  const auto n = static_cast<std::size_t>(ca.shape(0));
  std::vector<std::string> names;
  // A str has to be told apart first, since the general loop would walk through it as
  // one-character strings and refuse them.
  if (py::isinstance<py::str>(resnames)) {
    // A one-letter sequence.
    for (char c : resnames.cast<std::string>()) names.emplace_back(aa_code13(c));
  } else {
    std::size_t k = 0;
    for (const py::handle r : resnames) names.push_back(three_letter_name(r, k++));
  }
  if (names.size() != n)
    throw ValueError("resnames holds " + std::to_string(names.size()) + " names for " +
                     std::to_string(n) + " C-alphas");
  // Refused rather than cut short: the copying below indexes the stores up to n, and each input
  // row needs its output row.
  if (n > CHAINBUILD_MAXRES)
    throw ValueError(std::to_string(n) + " C-alphas: at most " + std::to_string(CHAINBUILD_MAXRES) +
                     " residues are rebuilt at once");
  std::vector<TraceAtom> trace(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Residues are numbered from 1 in a single chain "A"; the limit on n keeps the numbers within
    // four columns.
    trace[k] = {names[k], static_cast<int>(k + 1), ' ', 'A', {}};
    for (int d = 0; d < 3; ++d) trace[k].xyz[d] = static_cast<float>(ca.at(k, d));
  }
  const std::string text = trace_text(trace);

  const char* keys[] = {"N", "CA", "C", "O", "CB", "CG", "CD"};
  std::map<std::string, py::array_t<double>> out;
  for (const char* key : keys)
    out[key] = py::array_t<double>({static_cast<py::ssize_t>(n), py::ssize_t{3}});
  std::map<std::string, double*> d;
  // The raw pointers are fetched while the GIL is held, so that the block below can fill the
  // arrays without touching a Python object.
  for (auto& [key, a] : out) d[key] = a.mutable_data();
  std::string report;
  int status;
  {
    py::gil_scoped_release unlocked;
    // Declared after the GIL release, so the mutex is let go before the GIL is taken back. No
    // thread waits for the GIL while holding the mutex.
    std::lock_guard<std::mutex> lock(stores_mutex);
    status = build(text, "ca_coords", report);
    if (status >= 0) {
      const double nan = std::nan("");
      for (std::size_t k = 0; k < n; ++k) {
        const bool gly = names[k] == "GLY", pro = names[k] == "PRO";
        float cg[3];
        // Worked out for each residue, but used for proline only.
        addcg(cas.xca[k], atoms.xcb[k], atoms.xn[k], atoms.xh[k], cg);
        for (int a = 0; a < 3; ++a) {
          // The arrays are (n, 3) in C order: residue 2, axis 1 is element 7.
          d["N"][3 * k + a] = atoms.xn[k][a];
          d["CA"][3 * k + a] = cas.xca[k][a];
          d["C"][3 * k + a] = atoms.xc[k][a];
          d["O"][3 * k + a] = atoms.xo[k][a];
          d["CB"][3 * k + a] = gly ? nan : atoms.xcb[k][a];
          d["CG"][3 * k + a] = pro ? cg[a] : nan;
          // Proline has no amide hydrogen; its entry in xh is given out as CD.
          d["CD"][3 * k + a] = pro ? atoms.xh[k][a] : nan;
        }
      }
    }
  }
  if (status < 0) throw ValueError(report);
  py::dict result;
  for (const char* key : keys) result[key] = out[key];
  return result;
}

// Returns null on failure, with the reason left in protkit_last_error(). The caller owns the
// entry.
pdb_entry* read_back(const char* path) {
  // As get_pdb(path, 0, 0) reads it, with the reason recorded and no word
  // on the C stderr.
  read_checks checks = read_checks_defaults;
  checks.unreadable = STRUCTURE_UNREADABLE_ZERO;
  return get_structure_ex(path, nullptr, &checks);
}

// The rebuilt chain as a Structure: through the PDB text that protkit
// rebuild writes, read back by the reader, so that it holds what reading
// that file gives.
Structure rebuild_structure(const py::object& structure_in) {
  Structure& s = structure_of(structure_in, "structure");
  const pdb_entry& e = s.checked();
  std::vector<TraceAtom> trace;
  std::string chain_name;  // of the chain rebuilt, given back to the result
  // Its segment, given back to the result as well.
  char segment[sizeof(pdb_atom::segment)] = {};
  // The outer loop ends after the first chain that gave a C-alpha. Chains without one are passed
  // over: with waters in W ahead of A and B, A is rebuilt.
  for (int c = 0; c < e.nchains && trace.empty(); ++c)
    for (int i = 0; i < e.chains[c].natoms; ++i) {
      chain_name = pdb_chain_label(&e.chains[c]);
      std::memcpy(segment, e.chains[c].atoms[i].segment, sizeof segment);
      const pdb_atom& a = e.chains[c].atoms[i];
      if (std::strcmp(a.name, "CA") != 0) continue;
      // A zero insertion code or chain becomes a blank, because a zero byte printed by %c would
      // end the line early and lose the coordinates.
      trace.push_back({aa_code13(a.res_code),
                       a.res_num,
                       a.ins_code ? a.ins_code : ' ',
                       e.chains[c].chain_id ? e.chains[c].chain_id : ' ',
                       {a.x, a.y, a.z}});
    }
  const std::string text = trace_text(trace);

  const char* tmpdir = std::getenv("TMPDIR");
  std::string dir_path =
      std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/protkit-rebuild-XXXXXX";
  // mkstemp replaces the X's in place, so it needs a writable, zero-terminated buffer.
  std::vector<char> name(dir_path.begin(), dir_path.end());
  name.push_back('\0');
  // Failures inside the unlocked block are noted in these variables and thrown after it, when the
  // mutex is free and the GIL is held.
  std::string report, error;
  int status = 0;
  pdb_entry* rebuilt = nullptr;
  {
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> lock(stores_mutex);
    status = build(text, s.label().c_str(), report);
    if (status >= 0) {
      const int fd = mkstemp(name.data());
      if (fd < 0) {
        error = std::string("cannot make a temporary file in ") +
                (tmpdir && *tmpdir ? tmpdir : "/tmp") + ": " + std::strerror(errno);
      } else {
        std::unique_ptr<FILE, FileClose> out(fdopen(fd, "w"));
        char buffer[512] = "";
        // The file must be closed before it is read back, and a failed write of buffered data may
        // show only in fclose. release() keeps the deleter from closing the stream a second time.
        if (!out || trycaordfile(out.get(), buffer, sizeof buffer) != CHAINBUILD_OK ||
            fclose(out.release()) != 0)
          error = std::string("cannot write the rebuilt chain to a temporary file: ") +
                  std::strerror(errno);
        else
          rebuilt = read_back(name.data());
        // Removed whether or not writing and reading worked; the entry read back is in memory by
        // now.
        unlink(name.data());
        if (error.empty() && rebuilt == nullptr)
          error = protkit_last_error()->kind == PROTKIT_ERROR_OUT_OF_MEMORY
                      ? "memory"
                      : std::string(protkit_last_error()->message);
      }
    }
  }
  if (status < 0) throw ValueError(report);
  // "memory" is a marker set above, not a message for the user.
  if (error == "memory") throw std::bad_alloc();
  if (!error.empty()) throw Error(error);
  // Owned from here on, so the throw below releases the entry.
  EntryPtr result(rebuilt);
  // The trace text has no segment column, so the segment is put on each rebuilt atom.
  for (int c = 0; c < result->nchains; ++c)
    for (int i = 0; i < result->chains[c].natoms; ++i)
      std::memcpy(result->chains[c].atoms[i].segment, segment, sizeof segment);
  // The trace's PDB text holds one character of the name: the rebuilt
  // chain gets its full name back ("AA", the segment "PROA").
  if (chain_name.size() > 1)
    for (int c = 0; c < result->nchains; ++c) {
      // Allocated with malloc to match the free() of the old name, and before it, so that a
      // failure leaves the entry whole.
      char* full = static_cast<char*>(std::malloc(chain_name.size() + 1));
      if (full == nullptr) throw std::bad_alloc();
      std::memcpy(full, chain_name.c_str(), chain_name.size() + 1);
      std::free(result->chains[c].name);
      result->chains[c].name = full;
    }
  if (status > 0) PyErr_WarnEx(PyExc_UserWarning, report.c_str(), 1);
  return Structure(std::move(result), "rebuilt from " + s.label());
}

}  // namespace

void bind_rebuild(py::module_& m) {
  // The parameters are plain py::object, so pybind11 lets any value through and the functions do
  // the checking themselves, with errors that name the argument.
  m.def("rebuild", &rebuild, py::arg("ca_coords"), py::arg("resnames"),
        "rebuild(ca_coords, resnames) -> dict of (n, 3) float64 arrays\n\n"
        "Main-chain atoms and C-beta placed from a C-alpha trace, as protkit rebuild places\n"
        "them: keys 'N', 'CA', 'C', 'O', 'CB', 'CG', 'CD'. ca_coords is (n, 3), 3 <= n <= 1000;\n"
        "the coordinates are taken to 0.001 angstrom, as a PDB trace holds them (so 'CA' gives\n"
        "them back rounded). resnames: n three-letter names, or a one-letter sequence; 'GLY'\n"
        "gets no CB, 'PRO' gets CG and CD; rows without the atom hold NaN.\n"
        "Calls from several threads take turns: the rebuilding works on shared stores.");
  m.def("rebuild_structure", &rebuild_structure, py::arg("structure"),
        "rebuild_structure(structure) -> Structure\n\n"
        "The main chain and C-beta rebuilt from the C-alpha atoms of the first chain, as the\n"
        "file that protkit rebuild writes (atoms N, CA, O, C, CB, CG, CD; no header). Residue\n"
        "names come from the one-letter codes the reader keeps. More than 1000 C-alphas: the\n"
        "first 1000 are rebuilt, with a UserWarning.");
}

}  // namespace protkit::python
