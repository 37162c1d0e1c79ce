// protkit.superpose, protkit.transform and protkit._superpose_structures
// over the superpose library.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <protkit/matrix.h>
#include <protkit/superpose.h>
#include <protkit/superpose_calphas.h>

#include "arrays.h"
#include "errors.h"
#include "structure.h"
#include "superpose_rank.h"

namespace py = pybind11;

namespace protkit::python {
namespace {

// Superposes paired 3D points for Python, given either as arrays or as the C-alphas of two
// structures. Both routes end in superpose_copies, which centres the two point sets in place,
// checks their rank, and only then fits the rotation. The library takes tables of row pointers, so
// the arrays are passed as pointers into their own buffers. Results are copied into new arrays
// before the library's memory is freed. transform applies a rotation and two centres to further
// points, in the order superpose returns them.
struct MatrixRelease {
  void operator()(double** m) const { free_matrix(m, 3); }
};
using Matrix3 = std::unique_ptr<double*[], MatrixRelease>;

// The pointers lead into the array's own buffer, so what the library writes through them changes
// the array. It needs packed rows of three doubles, and must outlive the table.
std::vector<double*> rows_of(py::array_t<double>& a) {
  std::vector<double*> rows;
  double* d = a.mutable_data();
  for (py::ssize_t k = 0; k < a.shape(0); ++k) rows.push_back(d + 3 * k);
  return rows;
}

py::array_t<double> weights_of(const py::object& weights, py::ssize_t n) {
  if (weights.is_none()) {
    // A new array_t is uninitialised, so it is filled here; equal weights of 1 give the plain mean
    // and RMS.
    py::array_t<double> w(n);
    std::fill(w.mutable_data(), w.mutable_data() + n, 1.0);
    return w;
  }
  py::array_t<double> w = float64_array(weights, "weights", {n});
  double sum = 0;
  for (py::ssize_t k = 0; k < n; ++k) {
    if (w.data()[k] < 0) throw ValueError("weights must not be negative");
    sum += w.data()[k];
  }
  // Written as !(sum > 0) so that a NaN sum is refused along with zero. Single zeros are fine: 0,
  // 2, 0 passes with a sum of 2.
  if (!(sum > 0)) throw ValueError("the weights must have a positive sum");
  return w;
}

// Copies the rows, since the double** is freed when superpose_copies returns while Python keeps
// the array.
py::array_t<double> matrix_array(double** r) {
  py::array_t<double> out({py::ssize_t{3}, py::ssize_t{3}});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.mutable_at(i, j) = r[i][j];
  return out;
}

py::array_t<double> vector_array(const double* c) {
  py::array_t<double> out(3);
  std::copy(c, c + 3, out.mutable_data());
  return out;
}

// The superposition of two checked copies; both are centred in place.
py::tuple superpose_copies(py::array_t<double>& x, py::array_t<double>& y,
                           const py::array_t<double>& w) {
  const auto n = static_cast<unsigned>(x.shape(0));
  if (n == 0) throw ValueError("superposing needs at least one pair of points, got none");
  auto rx = rows_of(x), ry = rows_of(y);
  // Owned from here on, so the matrix is also freed when check_rank or the test of rmsd throws.
  Matrix3 r(alloc_sqmat(3));
  if (!r) throw std::bad_alloc();
  double cx[3], cy[3], rmsd;
  {
    // Without the GIL only plain doubles are touched, in arrays that this call holds.
    py::gil_scoped_release unlocked;
    center_vectors(rx.data(), cx, w.data(), n);
    center_vectors(ry.data(), cy, w.data(), n);
  }
  // The rank is taken from the centred points, so this must stay between the centring and
  // best_rot. Centring costs one dimension: n points then span at most n - 1, so three pairs reach
  // rank 2 at best and four are the least that can pass.
  check_rank(correlation_rank(rx.data(), ry.data(), w.data(), n), n, "point pairs");
  {
    py::gil_scoped_release unlocked;
    rmsd = best_rot(rx.data(), ry.data(), w.data(), n, r.get());
  }
  // A deviation cannot be negative, so a value below 0 can only signal failure.
  if (rmsd < 0) throw Error("best_rot() failed");
  return py::make_tuple(rmsd, matrix_array(r.get()), vector_array(cx), vector_array(cy));
}

py::tuple superpose(const py::object& x_in, const py::object& y_in, const py::object& weights) {
  py::array_t<double> x = float64_array(x_in, "x", {-1, 3});
  py::array_t<double> y = float64_array(y_in, "y", {-1, 3});
  // Compared before the weights are read, because x's row count alone sizes the weights and the
  // fit from here on.
  if (x.shape(0) != y.shape(0))
    throw ValueError("x and y must hold the same number of points, not " +
                     std::to_string(x.shape(0)) + " and " + std::to_string(y.shape(0)));
  const py::array_t<double> w = weights_of(weights, x.shape(0));
  return superpose_copies(x, y, w);
}

py::array_t<double> transform(const py::object& points_in, const py::object& rotation,
                              const py::object& centre_x, const py::object& centre_y) {
  // numpy.ndim also takes plain lists, so [1, 2, 3] counts as one point and comes back with shape
  // (3,), not (1, 3).
  const bool single = py::module_::import("numpy").attr("ndim")(points_in).cast<int>() == 1;
  py::array_t<double> p = single ? float64_array(points_in, "points", {3}, false)
                                 : float64_array(points_in, "points", {-1, 3}, false);
  py::array_t<double> r = float64_array(rotation, "rotation", {3, 3});
  py::array_t<double> cx = float64_array(centre_x, "centre_x", {3});
  py::array_t<double> cy = float64_array(centre_y, "centre_y", {3});
  double* rr[3] = {r.mutable_data(), r.mutable_data() + 3, r.mutable_data() + 6};
  std::vector<double*> rows;
  // For a single point p.shape(0) is 3, the number of coordinates, so the count has to be set to 1
  // by hand.
  const py::ssize_t n = single ? 1 : p.shape(0);
  for (py::ssize_t k = 0; k < n; ++k) rows.push_back(p.mutable_data() + 3 * k);
  // The points are moved in place through rows, which is why p itself is the result.
  transform_vectors(rows.data(), static_cast<unsigned>(n), cx.data(), rr, cy.data());
  return p;
}

// The C-alpha pairs of protkit superpose (match_first_model_calphas), as
// atom indices into the structures' arrays.
std::vector<std::pair<std::size_t, std::size_t>> pair_calphas(const pdb_entry& a,
                                                              const pdb_entry& b,
                                                              const std::string& id_a,
                                                              const std::string& id_b) {
  // Frees the pairs on every exit, also when growing the vector throws; p starts zeroed so the
  // destructor never meets indeterminate values.
  struct Found {
    first_model_pairs p{};
    ~Found() { free_first_model_pairs(&p); }
  } found;
  if (match_first_model_calphas(&a, &b, id_a.c_str(), id_b.c_str(), &found.p) != 0)
    throw std::bad_alloc();
  const auto starts_a = chain_starts(a), starts_b = chain_starts(b);
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (int k = 0; k < found.p.npairs; ++k) {
    const calpha_ref ra = found.p.a[k], rb = found.p.b[k];
    // A reference counts atoms within its chain. With chains of 100 and 80 atoms the starts are 0,
    // 100 and 180, so atom 5 of chain 1 is index 105.
    pairs.emplace_back(starts_a[ra.chain] + static_cast<std::size_t>(ra.atom),
                       starts_b[rb.chain] + static_cast<std::size_t>(rb.atom));
  }
  return pairs;
}

py::tuple superpose_structures(const py::object& a_in, const py::object& b_in,
                               const py::object& chain_a, const py::object& chain_b,
                               const py::object& weights) {
  Structure& a = structure_of(a_in, "a");
  Structure& b = structure_of(b_in, "b");
  const std::string name_a = chain_argument(chain_a, "chain_a"),
                    name_b = chain_argument(chain_b, "chain_b");
  // Checked before pairing, so that a mistyped chain gets its own message instead of "no C-alpha
  // atoms pair up".
  require_chain(a, name_a);
  require_chain(b, name_b);
  const auto pairs = pair_calphas(a.checked(), b.checked(), name_a, name_b);
  if (pairs.empty())
    throw ValueError("no C-alpha atoms pair up between " + a.label() + " and " + b.label());
  const auto n = static_cast<py::ssize_t>(pairs.size());
  py::array_t<double> x({n, py::ssize_t{3}}), y({n, py::ssize_t{3}});
  py::array_t<std::int64_t> index({n, py::ssize_t{2}});
  // checked() has already refused NaN and infinities, so plain xyz() is enough here.
  const float* ca = a.xyz();
  const float* cb = b.xyz();
  for (py::ssize_t k = 0; k < n; ++k) {
    // Pair k fills row k of x, y and index alike, so weights given by row belong to the same pair.
    const auto [i, j] = pairs[static_cast<std::size_t>(k)];
    for (int d = 0; d < 3; ++d) {
      x.mutable_at(k, d) = ca[3 * i + d];
      y.mutable_at(k, d) = cb[3 * j + d];
    }
    index.mutable_at(k, 0) = static_cast<std::int64_t>(i);
    index.mutable_at(k, 1) = static_cast<std::int64_t>(j);
  }
  // Weights count pairs, not atoms, so their length can be checked only once the pairing is known.
  const py::array_t<double> w = weights_of(weights, n);
  // This leaves x and y centred; index is separate and still names the original atoms.
  py::tuple result = superpose_copies(x, y, w);
  return py::make_tuple(result[0], result[1], result[2], result[3], index);
}

}  // namespace

// These functions take their arguments as py::object, so conversion and its error messages come
// from the code above rather than from pybind11's signature matching.
void bind_superpose(py::module_& m) {
  m.def("superpose", &superpose, py::arg("x"), py::arg("y"), py::arg("weights") = py::none(),
        "superpose(x, y, weights=None) -> (rmsd, rotation, centre_x, centre_y)\n\n"
        "The proper rotation that best carries the points x onto the points y (both (n, 3),\n"
        "paired by row; weights: n values, not negative, with a positive sum; default 1 each),\n"
        "and the weighted RMS deviation that remains: y ~ rotation @ (x - centre_x) + centre_y.\n"
        "rotation is (3, 3), the centres (3,), all float64. x, y and weights are not changed.\n"
        "Raises ValueError for a wrong shape, values that are not finite, or points that lie\n"
        "in a plane or on a line after centring (rank below 3; any three points do).");
  m.def("transform", &transform, py::arg("points"), py::arg("rotation"), py::arg("centre_x"),
        py::arg("centre_y"),
        "transform(points, rotation, centre_x, centre_y) -> array\n\n"
        "rotation @ (p - centre_x) + centre_y for every point p of points ((n, 3) or (3,)),\n"
        "as a new float64 array of the same shape: moves x onto y with what superpose returned.");
  m.def("_superpose_structures", &superpose_structures, py::arg("a"), py::arg("b"),
        py::arg("chain_a") = py::none(), py::arg("chain_b") = py::none(),
        py::arg("weights") = py::none(),
        "The tuple behind protkit.superpose_structures (which see).");
}

}  // namespace protkit::python
