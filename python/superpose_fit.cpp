// protkit._superpose_fit and protkit._superpose_models: the fits of protkit
// superpose with its fit options (--align, --cycles, --cutoff, --tm-norm)
// and with --models, through the same library calls, so that the numbers
// are the program's.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <protkit/superpose_calphas.h>
#include <protkit/superpose_ensemble.h>
#include <protkit/superpose_refine.h>
#include <protkit/superpose_scores.h>

#include "errors.h"
#include "structure.h"
#include "superpose_rank.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

// Fits C-alphas for Python and returns dicts: one function fits two structures with outlier
// rejection, the other fits the models of one structure onto the first or their mean. Both check
// arguments and copy the coordinates while holding the GIL, then let the library pair atoms and
// fit without it. Failures inside those stretches are kept in flags and thrown once the GIL is
// back, before any result is read. The tree serves to find atoms, while the points come from the
// copies. Small guards free the library's memory on every exit, after the results have been copied
// into NumPy arrays.
struct PairsRelease {
  calpha_pairs* p;
  ~PairsRelease() { free_calpha_pairs(p); }
};

// Holds a pointer, not the struct, so the model_calphas must outlive it. superpose_models declares
// its ModelOutcome first, since locals are destroyed in reverse order.
struct ModelsRelease {
  model_calphas* m;
  ~ModelsRelease() { free_model_calphas(m); }
};

struct ModelFitRelease {
  model_fit* f;
  ~ModelFitRelease() { free_model_fit(f); }
};

// Turns a chain and an atom within it into an index over the whole structure: with starts 0, 120
// and 250, atom 4 of chain 2 is 254.
std::size_t index_of(const std::vector<std::size_t>& start, calpha_ref r) {
  return start[static_cast<std::size_t>(r.chain)] + static_cast<std::size_t>(r.atom);
}

// A copy of the structure's coordinates, so that the work without the GIL
// never reads the array another thread may change.
std::vector<float> coords_copy(const Structure& s) {
  // Call it with the GIL held. finite_xyz() throws for NaN or an infinity in any atom, also one
  // that takes no part in the fit.
  const float* xyz = s.finite_xyz();
  return std::vector<float>(xyz, xyz + 3 * s.natoms());
}

// The points of the C-alphas refs, from a copy of the coordinates.
std::vector<double> points_of(const std::vector<float>& coords,
                              const std::vector<std::size_t>& start, const calpha_ref* refs,
                              std::size_t n) {
  // Packed as x, y, z per point, in the order of refs, so point k begins at 3 * k. No Python
  // object is read, so callers may run this without the GIL.
  std::vector<double> out(3 * n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = index_of(start, refs[k]);
    for (int d = 0; d < 3; ++d) out[3 * k + d] = coords[3 * i + d];
  }
  return out;
}

// An empty vector passes, so callers test for zero points first.
bool all_finite(const std::vector<double>& v) {
  for (const double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

py::array_t<double> array_of(const double* v, std::vector<py::ssize_t> shape) {
  // The shape alone decides how much is read from v: {3, 3} copies nine doubles, row by row.
  py::array_t<double> out(shape);
  std::copy(v, v + out.size(), out.mutable_data());
  return out;
}

// What the fit with outlier rejection computes, before it becomes Python objects.
struct PairOutcome {
  // Zeroed, so that the guard has defined values to free even if matching fails early.
  calpha_pairs pairs{};
  pair_fit fit{};
  // One flag per pair, nonzero for a pair that is kept. Bytes rather than bool, because
  // std::vector<bool> has no data() to hand to the library.
  std::vector<unsigned char> kept;
  // One distance for each pair, the rejected ones included.
  std::vector<double> distance;
  int norm_length = 0;
  double tm = 0, gdt_ts = 0, gdt_ha = 0;
};

// Works in two stretches without the GIL, first pairing, then fitting, with the checks on the
// pairs between them. Both chain arguments may be None, which chain_argument turns into "", every
// chain.
py::dict superpose_fit(const py::object& a_in, const py::object& b_in, const py::object& chain_a_in,
                       const py::object& chain_b_in, bool align, int cycles, double cutoff,
                       const std::string& tm_norm, int gap_open, int gap_extend) {
  Structure& a = structure_of(a_in, "a");
  Structure& b = structure_of(b_in, "b");
  const std::string chain_a = chain_argument(chain_a_in, "chain_a"),
                    chain_b = chain_argument(chain_b_in, "chain_b");
  require_chain(a, chain_a);
  require_chain(b, chain_b);
  if (cycles < 0) throw ValueError("cycles must be 0 or more, not " + std::to_string(cycles));
  // Written as !(cutoff > 0) so that NaN is refused too. repr() shows the number as Python does,
  // where std::to_string would print -0.00000001 as -0.000000.
  if (!(cutoff > 0))
    throw ValueError("cutoff must be a distance above 0, not " +
                     py::repr(py::float_(cutoff)).cast<std::string>());
  if (tm_norm != "a" && tm_norm != "b")
    throw ValueError("tm_norm must be 'a' or 'b', not '" + tm_norm + "'");
  if (gap_open < 0 || gap_extend < 0)
    throw ValueError("gap_open and gap_extend must be 0 or more, not " + std::to_string(gap_open) +
                     " and " + std::to_string(gap_extend));

  // entry() does not write the array's coordinates into the tree, so those in the tree may be out
  // of date. Take coordinates from the copies below, not from ea or eb.
  const pdb_entry &ea = a.entry(), &eb = b.entry();
  const std::vector<float> coords_a = coords_copy(a), coords_b = coords_copy(b);
  const std::vector<std::size_t> start_a = chain_starts(ea), start_b = chain_starts(eb);
  PairOutcome r;
  // Set up before match_calphas runs, so that whatever it allocates is freed on the error paths
  // too.
  PairsRelease release{&r.pairs};
  std::vector<double> xa, xb;
  bool paired = false;
  {
    py::gil_scoped_release unlocked;
    const alignment_params params{gap_open, gap_extend};
    paired = match_calphas(&ea, &eb, chain_a.c_str(), chain_b.c_str(), align ? 1 : 0, &params,
                           &r.pairs) == 0;
    if (paired) {
      // Entry k of pairs.a and pairs.b form one pair, so xa and xb correspond point by point.
      xa = points_of(coords_a, start_a, r.pairs.a, static_cast<std::size_t>(r.pairs.npairs));
      xb = points_of(coords_b, start_b, r.pairs.b, static_cast<std::size_t>(r.pairs.npairs));
    }
  }
  if (!paired) throw std::bad_alloc();  // the parameters were checked: only memory can fail
  const auto n = static_cast<std::size_t>(r.pairs.npairs);
  if (n == 0)
    throw ValueError("no C-alpha atoms pair up between " + a.label() + " and " + b.label());
  if (!all_finite(xa) || !all_finite(xb))
    throw ValueError("the coordinates of the paired C-alpha atoms are not all finite numbers");
  int rank = 0, status = 0;
  {
    py::gil_scoped_release unlocked;
    // The rank decides whether the fit runs at all. Below 3 everything in r.fit stays zero and
    // status stays 0, and check_rank ends the call.
    rank = pair_rank(xa.data(), xb.data(), n);
    if (rank >= 3) {
      // Sized beforehand, since fit_pairs writes n flags through the bare pointer.
      r.kept.assign(n, 0);
      status = fit_pairs(xa.data(), xb.data(), nullptr, static_cast<int>(n), cycles, cutoff,
                         r.kept.data(), &r.fit);
      if (status == 0) {
        r.distance.assign(n, 0.0);
        // Measured over all n pairs, not just the kept ones, so rejected outliers still count in
        // the TM and GDT scores.
        pair_distances(&r.fit, xa.data(), xb.data(), static_cast<int>(n), r.distance.data());
        // The length is a C-alpha count of the chosen side, not the number of pairs, so unpaired
        // residues lower the score: 80 perfectly fitted pairs against a length of 100 give a
        // TM-score of 0.80.
        r.norm_length = tm_norm == "a" ? r.pairs.calphas_a : r.pairs.calphas_b;
        r.tm = tm_score(r.distance.data(), static_cast<int>(n), r.norm_length);
        gdt_scores(r.distance.data(), static_cast<int>(n), r.norm_length, &r.gdt_ts, &r.gdt_ha);
      }
    }
  }
  // Must come before the test of status, which is still 0 when the fit was skipped for its rank.
  check_rank(rank, n, "C-alpha pairs");
  if (status != 0) throw Error("fit_pairs() failed");

  const auto m = static_cast<py::ssize_t>(n);
  py::array_t<std::int64_t> pairs({m, py::ssize_t{2}});
  py::array_t<bool> kept(m);
  for (std::size_t k = 0; k < n; ++k) {
    // Row k of pairs, kept and distances describes the same pair; the indices count atoms over the
    // whole structure.
    pairs.mutable_at(k, 0) = static_cast<std::int64_t>(index_of(start_a, r.pairs.a[k]));
    pairs.mutable_at(k, 1) = static_cast<std::int64_t>(index_of(start_b, r.pairs.b[k]));
    kept.mutable_at(k) = r.kept[k] != 0;
  }
  py::list alignments;
  for (int k = 0; k < r.pairs.nalignments; ++k) {
    const chain_alignment& c = r.pairs.alignments[k];
    // The labels and rows become Python strings here, so they outlast the alignments that the
    // guard frees.
    alignments.append(py::make_tuple(std::string(pdb_chain_label(&ea.chains[c.chain_a])),
                                     std::string(pdb_chain_label(&eb.chains[c.chain_b])),
                                     c.alignment.score, c.alignment.row_a, c.alignment.marks,
                                     c.alignment.row_b));
  }
  py::dict out;
  out["pairing"] = align ? "alignment" : "number";
  out["rotation"] = array_of(r.fit.rotation, {3, 3});
  out["centre_a"] = array_of(r.fit.centre_a, {3});
  out["centre_b"] = array_of(r.fit.centre_b, {3});
  out["rmsd_all"] = r.fit.rmsd_all;
  out["rmsd"] = r.fit.rmsd;
  out["nkept"] = r.fit.nkept;
  out["cycles"] = r.fit.cycles;
  out["cutoff"] = cutoff;
  out["tm_score"] = r.tm;
  out["tm_norm"] = tm_norm;
  out["tm_norm_length"] = r.norm_length;
  out["gdt_ts"] = r.gdt_ts;
  out["gdt_ha"] = r.gdt_ha;
  out["pairs"] = pairs;
  out["kept"] = kept;
  out["distances"] = array_of(r.distance.data(), {m});
  // None without an alignment, so that "not counted" cannot be taken for zero identical residues.
  out["identical"] = align ? py::object(py::int_(r.pairs.identical)) : py::object(py::none());
  out["alignments"] = alignments;
  return out;
}

// What fitting the models computes, before it becomes Python objects.
struct ModelOutcome {
  model_calphas found{};
  model_fit fit{};
  std::vector<float> moved;  // every atom, each model moved by its fit
};

// Moves the atoms of the chains of model m (float coordinates, as the
// writer keeps them) by its fit.
void move_model(std::vector<float>& xyz, const std::vector<std::size_t>& start,
                const model_calphas& found, const pair_fit& fit, int m) {
  // Chains are stored model by model, the same number in each. With 2 chains per model, model 1
  // has chains 2 and 3, so its atoms run from start[2] up to start[4]; for the last chain the end
  // is the closing entry of start.
  const std::size_t first = start[static_cast<std::size_t>(m * found.chains_per_model)];
  const std::size_t end = start[static_cast<std::size_t>((m + 1) * found.chains_per_model)];
  for (std::size_t i = first; i < end; ++i) {
    // Moved in double precision and rounded to float once, at the end.
    double p[3] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
    move_points(&fit, p, 1);
    for (int d = 0; d < 3; ++d) xyz[3 * i + d] = static_cast<float>(p[d]);
  }
}

// Pairs the C-alphas that the models share, fits the models, and moves every atom of each model by
// that model's fit. The structure's own array is not changed.
py::dict superpose_models(const py::object& s_in, const py::object& chain_in, bool to_mean) {
  Structure& s = structure_of(s_in, "structure");
  const std::string chain = chain_argument(chain_in, "chain");
  require_chain(s, chain);
  const pdb_entry& e = s.entry();
  ModelOutcome r;
  // Serves twice: first as the source of the C-alpha points, then as the coordinates that
  // move_model overwrites. The points must therefore be taken before any model is moved.
  r.moved = coords_copy(s);
  const std::vector<std::size_t> start = chain_starts(e);
  ModelsRelease found_release{&r.found};
  ModelFitRelease fit_release{&r.fit};
  std::vector<double> xyz;
  bool found = false;
  {
    py::gil_scoped_release unlocked;
    found = find_model_calphas(&e, chain.c_str(), &r.found) == 0;
    if (found)
      xyz = points_of(
          r.moved, start, r.found.atoms,
          static_cast<std::size_t>(r.found.npoints) * static_cast<std::size_t>(r.found.nmodels));
  }
  if (!found) throw std::bad_alloc();
  // n counts the points of one model. xyz holds the models one after another, so point k of model
  // m begins at 3 * (m * n + k).
  const auto n = static_cast<std::size_t>(r.found.npoints);
  const int nmodels = r.found.nmodels;
  if (n == 0) throw ValueError("the models of " + s.label() + " have no C-alpha atoms in common");
  if (!all_finite(xyz))
    throw ValueError("the coordinates of the models' C-alpha atoms are not all finite numbers");
  // Starts at 3 so that the loop below is entered; it stops at the first model of too low a rank.
  int rank = 3, status = 0;
  {
    py::gil_scoped_release unlocked;
    // Each model is fitted onto model 1 first: a rank failure shows there.
    for (int m = 1; m < nmodels && rank >= 3; ++m)
      rank = pair_rank(xyz.data() + 3 * n * m, xyz.data(), n);
    // With a single model the loop has nothing to compare, so the model is ranked against itself,
    // and a flat one is refused here as well.
    if (rank >= 3 && nmodels == 1) rank = pair_rank(xyz.data(), xyz.data(), n);
    if (rank >= 3) {
      status = fit_models(xyz.data(), nmodels, static_cast<int>(n), nullptr, to_mean ? 1 : 0, 1e-4,
                          1000, &r.fit);
      // Only after a successful fit, since fits[m] is read for each model. The fit comes from the
      // C-alphas of the chosen chain, but move_model applies it to all chains of the model.
      if (status == 0)
        for (int m = 0; m < nmodels; ++m) move_model(r.moved, start, r.found, r.fit.fits[m], m);
    }
  }
  // Reported ahead of status, because a skipped fit leaves status at 0.
  check_rank(rank, n, "C-alphas of each model");
  if (status != 0) throw Error("fit_models() failed: the C-alphas lie in a plane or on a line");

  const auto pm = static_cast<py::ssize_t>(nmodels), pn = static_cast<py::ssize_t>(n);
  py::array_t<std::int64_t> atoms({pm, pn});
  // Row m lists model m's atoms and column k the same C-alpha in each model. With 50 points per
  // model, m = 2 and k = 7 read entry 107.
  for (int m = 0; m < nmodels; ++m)
    for (std::size_t k = 0; k < n; ++k)
      atoms.mutable_at(m, k) = static_cast<std::int64_t>(index_of(start, r.found.atoms[m * n + k]));
  py::array_t<double> rotation({pm, py::ssize_t{3}, py::ssize_t{3}}),
      centre_model({pm, py::ssize_t{3}}), centre_reference({pm, py::ssize_t{3}});
  for (int m = 0; m < nmodels; ++m) {
    // The library's a side is the model and its b side the reference, hence centre_a and centre_b
    // under these names. The rotation is flat, with row i starting at 3 * i.
    const pair_fit& f = r.fit.fits[m];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) rotation.mutable_at(m, i, j) = f.rotation[3 * i + j];
      centre_model.mutable_at(m, i) = f.centre_a[i];
      centre_reference.mutable_at(m, i) = f.centre_b[i];
    }
  }
  py::array_t<float> coords({static_cast<py::ssize_t>(s.natoms()), py::ssize_t{3}});
  std::copy(r.moved.begin(), r.moved.end(), coords.mutable_data());
  py::dict out;
  out["nmodels"] = nmodels;
  out["chains_per_model"] = r.found.chains_per_model;
  // C-alphas of the first model that are not among the common points: 100 there and 97 in common
  // give 3.
  out["left_out"] = r.found.first_model - r.found.npoints;
  out["reference"] = to_mean ? "mean" : "first";
  out["iterations"] = r.fit.iterations;
  out["converged"] = r.fit.converged != 0;
  out["atoms"] = atoms;
  // Copied now, as the guard frees the fit's arrays on return.
  out["calphas"] = array_of(r.fit.xyz, {pm, pn, 3});
  out["mean"] = array_of(r.fit.mean, {pn, 3});
  out["rmsd"] = array_of(r.fit.rmsd, {pm});
  out["rmsf"] = array_of(r.fit.rmsf, {pn});
  out["rotation"] = rotation;
  out["centre_model"] = centre_model;
  out["centre_reference"] = centre_reference;
  out["coords"] = coords;
  return out;
}

}  // namespace

// No argument has a default here, so the Python caller must pass each one. The flags and numbers
// are converted by pybind11, so a wrong type raises TypeError before the checks above run.
void bind_superpose_fit(py::module_& m) {
  m.def("_superpose_fit", &superpose_fit, py::arg("a"), py::arg("b"), py::arg("chain_a"),
        py::arg("chain_b"), py::arg("align"), py::arg("cycles"), py::arg("cutoff"),
        py::arg("tm_norm"), py::arg("gap_open"), py::arg("gap_extend"),
        "The dict behind protkit.superpose_structures with its fit options (which see).");
  m.def("_superpose_models", &superpose_models, py::arg("structure"), py::arg("chain"),
        py::arg("to_mean"), "The dict behind protkit.superpose_models (which see).");
}

}  // namespace protkit::python
