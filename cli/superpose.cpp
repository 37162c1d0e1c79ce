// protkit superpose: the best rotation of the C-alpha atoms of one PDB file
// onto those of another.
//
//   protkit superpose A.pdb B.pdb [--chain-a X] [--chain-b Y]
//                    [--weights FILE] [--out FILE]
//
// Pairing: the chains of each file (with --chain-a / --chain-b only those
// with that identifier) are taken in file order and the k-th chain of A is
// paired with the k-th chain of B; within two paired chains a C-alpha of A
// pairs with the C-alpha of B that has the same residue number and insertion
// code. Every model of a file gives chains of its own, so two files with the
// same models pair model by model. Only ATOM records are read (HETATM
// residues take no part), alternate locations blank and 'A'.
//
// Weights: FILE holds one number per C-alpha pair, in pairing order,
// separated by blanks or line ends; without it every pair weighs 1.
//
// Output on stdout: the number of pairs, the weighted RMSD, the rotation R
// (three rows) and the two weighted centres, so that x' = R (x - centre A) +
// centre B moves A onto B. With --out, a copy of A (all its atoms) moved so
// is written as a PDB file.
//
// Exit status 1: a file cannot be read or written, no C-alpha pairs up, the
// weights do not fit (one per pair, each finite and not negative, with a
// positive sum), or the pairs lie in a plane or on a line (fewer than
// four pairs always do), so that no rotation is defined.
#include <protkit/matrix.h>
#include <protkit/structfile.h>
#include <protkit/superpose.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "files.h"
#include "superpose_plot.h"

namespace {

struct EntryRelease {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};
using Entry = std::unique_ptr<pdb_entry, EntryRelease>;

struct MatrixRelease {
  void operator()(double** m) const { free_matrix(m, 3); }
};

struct Options {
  std::string file_a, file_b, chain_a, chain_b, weights, out;
  std::string plot;
};

// The C-alpha coordinates of A and of B that pair up, in pairing order.
struct Pairs {
  std::vector<std::array<double, 3>> a, b;
};

std::vector<const pdb_chain*> chains_of(const pdb_entry& e, const std::string& id) {
  std::vector<const pdb_chain*> out;
  for (int i = 0; i < e.nchains; ++i)
    if (id.empty() || e.chains[i].chain_id == id[0]) out.push_back(&e.chains[i]);
  return out;
}

bool is_ca(const pdb_atom& atom) { return std::strcmp(atom.name, "CA") == 0; }

Pairs pair_calphas(const pdb_entry& a, const pdb_entry& b, const Options& o) {
  const auto chains_a = chains_of(a, o.chain_a);
  const auto chains_b = chains_of(b, o.chain_b);
  Pairs pairs;
  for (std::size_t k = 0; k < chains_a.size() && k < chains_b.size(); ++k) {
    std::map<std::pair<int, char>, const pdb_atom*> in_b;
    const pdb_chain& cb = *chains_b[k];
    for (int i = 0; i < cb.natoms; ++i)
      if (is_ca(cb.atoms[i])) in_b.emplace(std::pair{cb.atoms[i].res_num, cb.atoms[i].ins_code}, &cb.atoms[i]);
    const pdb_chain& ca = *chains_a[k];
    for (int i = 0; i < ca.natoms; ++i) {
      const pdb_atom& atom = ca.atoms[i];
      if (!is_ca(atom)) continue;
      const auto hit = in_b.find({atom.res_num, atom.ins_code});
      if (hit == in_b.end() || hit->second == nullptr) continue;
      const pdb_atom& partner = *hit->second;
      hit->second = nullptr;  // each C-alpha of B pairs once
      pairs.a.push_back({atom.x, atom.y, atom.z});
      pairs.b.push_back({partner.x, partner.y, partner.z});
    }
  }
  return pairs;
}

// The numbers of the weights file, or a message saying what is wrong.
std::optional<std::vector<double>> read_weights(const std::string& path, std::size_t count,
                                                std::string& problem) {
  std::ifstream in(path);
  if (const int error = protkit::cli::input_problem(path); error != 0 || !in) {
    problem = "cannot read weights file " + path + ": " + std::strerror(error != 0 ? error : EIO);
    return std::nullopt;
  }
  std::vector<double> w;
  std::string word;
  double sum = 0.0;
  while (in >> word) {
    double value = 0.0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) {
      problem = "weights file " + path + ": '" + word + "' is not a number";
      return std::nullopt;
    }
    // A weight of inf or below 0 gives no meaningful fit (inf makes the RMSD nan).
    if (!std::isfinite(value) || value < 0) {
      problem =
          "weights file " + path + ": weight " + word + " is not a finite number of at least 0";
      return std::nullopt;
    }
    w.push_back(value);
    sum += value;
  }
  if (w.size() != count) {
    problem = "weights file " + path + " has " + std::to_string(w.size()) + " values for " +
              std::to_string(count) + " C-alpha pairs";
    return std::nullopt;
  }
  if (!(sum > 0.0)) {
    problem = "the weights in " + path + " do not have a positive sum";
    return std::nullopt;
  }
  return w;
}

std::vector<double*> rows_of(std::vector<std::array<double, 3>>& points) {
  std::vector<double*> rows;
  for (auto& p : points) rows.push_back(p.data());
  return rows;
}

// Moves every atom of the entry: x' = R (x - from) + to.
void move_entry(pdb_entry& e, double** r, const double* from, const double* to) {
  std::vector<std::array<double, 3>> xyz;
  for (int c = 0; c < e.nchains; ++c)
    for (int i = 0; i < e.chains[c].natoms; ++i) {
      const pdb_atom& a = e.chains[c].atoms[i];
      xyz.push_back({a.x, a.y, a.z});
    }
  auto rows = rows_of(xyz);
  transform_vectors(rows.data(), static_cast<unsigned int>(rows.size()), from, r, to);
  std::size_t k = 0;
  for (int c = 0; c < e.nchains; ++c)
    for (int i = 0; i < e.chains[c].natoms; ++i, ++k) {
      pdb_atom& a = e.chains[c].atoms[i];
      a.x = static_cast<float>(xyz[k][0]);
      a.y = static_cast<float>(xyz[k][1]);
      a.z = static_cast<float>(xyz[k][2]);
    }
}

// The structure in `path`, or null after saying why not.
Entry read_structure(const std::string& path) {
  if (const int error = protkit::cli::input_problem(path); error != 0) {
    protkit::cli::fail_file("read", path, error);
    return nullptr;
  }
  Entry e(get_pdb(path.c_str(), 0, 0));
  // The library has said why (it ran out of memory, say).
  if (!e) protkit::cli::fail_work("cannot read " + path);
  return e;
}

// Writes the moved copy of A to --out, or says why it could not.
void write_moved(const Options& o, const pdb_entry& a) {
  const char* remarks[] = {"COORDINATES SUPERPOSED ONTO ANOTHER STRUCTURE BY PROTKIT"};
  protkit::cli::OutputFile out(o.out);
  if (const int error = out.open(); error != 0)
    return protkit::cli::fail_file("write", o.out, error);
  errno = 0;
  if (put_pdb_checked(out.write_path().c_str(), &a, remarks, 1) != 0)
    return protkit::cli::fail_file("write", o.out, errno != 0 ? errno : EIO);
  if (const int error = out.commit(); error != 0) protkit::cli::fail_file("write", o.out, error);
}

void run(const Options& o) {
  Entry a = read_structure(o.file_a);
  if (!a) return;
  Entry b = read_structure(o.file_b);
  if (!b) return;

  Pairs pairs = pair_calphas(*a, *b, o);
  if (pairs.a.empty()) return protkit::cli::fail_work("no C-alpha atoms pair up between " + o.file_a + " and " + o.file_b);

  std::vector<double> weights(pairs.a.size(), 1.0);
  if (!o.weights.empty()) {
    std::string problem;
    auto read = read_weights(o.weights, pairs.a.size(), problem);
    if (!read) return protkit::cli::fail_work(problem);
    weights = std::move(*read);
  }

  std::unique_ptr<double*[], MatrixRelease> r(alloc_sqmat(3));
  if (!r) return protkit::cli::fail_work("out of memory");
  auto rows_a = rows_of(pairs.a);
  auto rows_b = rows_of(pairs.b);
  double centre_a[3], centre_b[3];
  const double rmsd = supermac(weights.data(), rows_a.data(), rows_b.data(),
                               static_cast<unsigned int>(pairs.a.size()), centre_a, centre_b, r.get());
  if (rmsd < 0) {
    return protkit::cli::fail_work("the " + std::to_string(pairs.a.size()) +
                                   " C-alpha pairs lie in a plane or on a line: no rotation is defined");
  }

  std::printf("C-alpha pairs: %zu\n", pairs.a.size());
  std::printf("RMSD: %.6f\n", rmsd);
  std::printf("rotation (x' = R (x - centre A) + centre B):\n");
  for (int i = 0; i < 3; ++i) std::printf("  %11.8f %11.8f %11.8f\n", r[i][0], r[i][1], r[i][2]);
  std::printf("centre A: %.4f %.4f %.4f\n", centre_a[0], centre_a[1], centre_a[2]);
  std::printf("centre B: %.4f %.4f %.4f\n", centre_b[0], centre_b[1], centre_b[2]);

  if (!o.plot.empty()) protkit::cli::plot_superposition(o.plot, *a, pairs.a, pairs.b, r.get(), centre_a, rmsd);
  if (!o.out.empty()) {
    move_entry(*a, r.get(), centre_a, centre_b);
    write_moved(o, *a);
  }
}

}  // namespace

void protkit::cli::setup_superpose(CLI::App& root) {
  auto* sub = root.add_subcommand("superpose", "Superpose the C-alpha atoms of one PDB file onto another's");
  auto o = std::make_shared<Options>();
  sub->add_option("A", o->file_a, "PDB file to move")->required();
  sub->add_option("B", o->file_b, "PDB file to move onto")->required();
  auto one_character = [](const std::string& id) {
    return id.size() == 1 ? std::string() : "a chain identifier is one character, not '" + id + "'";
  };
  sub->add_option("--chain-a", o->chain_a, "Use only the chains of A with this identifier")->check(one_character);
  sub->add_option("--chain-b", o->chain_b, "Use only the chains of B with this identifier")->check(one_character);
  sub->add_option("--weights", o->weights, "File with one weight per C-alpha pair, in pairing order");
  sub->add_option("--out", o->out, "Write A, moved onto B, to this PDB file");
  sub->add_option("--plot", o->plot, "Draw the C-alpha distance of every pair after the fit (.svg or .png)");
  sub->callback([o] { run(*o); });
}
