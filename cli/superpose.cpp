// protkit superpose: the best rotation of the C-alpha atoms of one PDB file
// onto those of another.
//
//   protkit superpose A.pdb B.pdb [--chain-a X] [--chain-b Y]
//                    [--weights FILE] [--out FILE]
//
// Pairing (match_first_model_calphas of the superpose library, which the
// Python module's superpose_structures calls too): the first model of each
// file is used (further models are named on standard error). Its chains, by
// identifier in the order in which they first appear (the pieces of a chain
// that TER records split, or that comes back later in the model, are one
// chain), and with --chain-a / --chain-b only the one with that identifier,
// are paired in that order: the k-th chain of A with the k-th chain of B.
// Within two paired chains a C-alpha of A pairs with the C-alpha of B that
// has the same residue number and insertion code (the n-th of A that has them
// with the n-th of B). Chains left without a partner are named on standard
// error. Only ATOM records are read (HETATM residues take no part), alternate
// locations blank and 'A'. C-alphas whose coordinates cannot be read are
// refused, and so, with --out, is any atom of A that cannot be placed.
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
#include <protkit/superpose_calphas.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "command.h"
#include "files.h"
#include "structure_flags.h"
#include "structure_input.h"
#include "superpose_fit.h"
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
  protkit::cli::RecordFlags records;
  bool stamped = false;
  bool shorten_chains = false;
};

// The C-alpha coordinates of A and of B that pair up, in pairing order.
struct Pairs {
  std::vector<std::array<double, 3>> a, b;
  std::vector<const pdb_atom*> atoms_a, atoms_b;
  std::vector<std::string> chains_a;  // the chain name of each of atoms_a
};

// Frees what the library handed back.
struct FoundPairs {
  first_model_pairs found{};
  ~FoundPairs() { free_first_model_pairs(&found); }
};

// The default pairing (match_first_model_calphas), or nothing when the
// library ran out of memory (it has said so).
std::optional<Pairs> pair_calphas(const pdb_entry& a, const pdb_entry& b, const Options& o,
                                  std::vector<std::string>& left_out_a,
                                  std::vector<std::string>& left_out_b) {
  FoundPairs f;
  if (match_first_model_calphas(&a, &b, o.chain_a.c_str(), o.chain_b.c_str(), &f.found) != 0)
    return std::nullopt;
  left_out_a.assign(f.found.left_out_names_a, f.found.left_out_names_a + f.found.nleft_out_names_a);
  left_out_b.assign(f.found.left_out_names_b, f.found.left_out_names_b + f.found.nleft_out_names_b);
  Pairs pairs;
  for (int k = 0; k < f.found.npairs; ++k) {
    const calpha_ref ra = f.found.a[k], rb = f.found.b[k];
    const pdb_atom* atom_a = &a.chains[ra.chain].atoms[ra.atom];
    const pdb_atom* atom_b = &b.chains[rb.chain].atoms[rb.atom];
    pairs.atoms_a.push_back(atom_a);
    pairs.chains_a.push_back(pdb_chain_label(&a.chains[ra.chain]));
    pairs.atoms_b.push_back(atom_b);
    pairs.a.push_back({atom_a->x, atom_a->y, atom_a->z});
    pairs.b.push_back({atom_b->x, atom_b->y, atom_b->z});
  }
  return pairs;
}

// How many of `atoms` are in `bad`.
std::size_t count_in(const std::vector<const pdb_atom*>& atoms,
                     const std::set<const pdb_atom*>& bad) {
  std::size_t n = 0;
  for (const pdb_atom* a : atoms) n += bad.count(a);
  return n;
}

// "1 atom of FILE has", "2 atoms of FILE have".
std::string atoms_of(std::size_t n, const std::string& what, const std::string& file) {
  return std::to_string(n) + " " + what + (n == 1 ? " of " : "s of ") + file +
         (n == 1 ? " has" : " have");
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

// Writes the moved copy of A to --out, or says why it could not.
void write_moved(const Options& o, const pdb_entry& a) {
  protkit::cli::save_structure(o.out, a,
                               {"COORDINATES SUPERPOSED ONTO ANOTHER STRUCTURE BY PROTKIT"},
                               o.stamped, o.shorten_chains);
}

void run(const Options& o) {
  std::vector<pdb_unread> unread_a, unread_b;
  const structure_options read = protkit::cli::read_options(0, 0, o.records);
  Entry a(protkit::cli::read_structure(o.file_a, read, unread_a));
  if (!a) return;
  Entry b(protkit::cli::read_structure(o.file_b, read, unread_b));
  if (!b) return;

  std::vector<std::string> left_out_a, left_out_b;
  std::optional<Pairs> paired = pair_calphas(*a, *b, o, left_out_a, left_out_b);
  if (!paired) return protkit::cli::fail_work("out of memory");
  Pairs& pairs = *paired;
  if (a->nchains > 0) protkit::cli::note_left_out(*a, left_out_a, o.file_a);
  if (b->nchains > 0) protkit::cli::note_left_out(*b, left_out_b, o.file_b);

  if (pairs.a.empty())
    return protkit::cli::fail_work("no C-alpha atoms pair up between " + o.file_a + " and " +
                                   o.file_b);
  const auto bad_a = protkit::cli::unread_atoms(*a, unread_a, PDB_UNREAD_COORDINATES);
  const auto bad_b = protkit::cli::unread_atoms(*b, unread_b, PDB_UNREAD_COORDINATES);
  for (const auto& [atoms, bad, file] : {std::tuple{&pairs.atoms_a, &bad_a, &o.file_a},
                                         std::tuple{&pairs.atoms_b, &bad_b, &o.file_b}}) {
    if (const std::size_t n = count_in(*atoms, *bad); n > 0)
      return protkit::cli::fail_work(
          "cannot superpose: " + atoms_of(n, "paired C-alpha atom", *file) +
          " unreadable coordinates");
  }
  if (!o.out.empty() && !bad_a.empty()) {
    return protkit::cli::fail_work("cannot write " + o.out + ": " +
                                   atoms_of(bad_a.size(), "atom", o.file_a) +
                                   " unreadable coordinates");
  }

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
  const double rmsd =
      supermac(weights.data(), rows_a.data(), rows_b.data(),
               static_cast<unsigned int>(pairs.a.size()), centre_a, centre_b, r.get());
  if (rmsd < 0) {
    return protkit::cli::fail_work(
        "the " + std::to_string(pairs.a.size()) +
        " C-alpha pairs lie in a plane or on a line: no rotation is defined");
  }

  std::printf("C-alpha pairs: %zu\n", pairs.a.size());
  std::printf("RMSD: %.6f\n", rmsd);
  std::printf("rotation (x' = R (x - centre A) + centre B):\n");
  for (int i = 0; i < 3; ++i) std::printf("  %11.8f %11.8f %11.8f\n", r[i][0], r[i][1], r[i][2]);
  std::printf("centre A: %.4f %.4f %.4f\n", centre_a[0], centre_a[1], centre_a[2]);
  std::printf("centre B: %.4f %.4f %.4f\n", centre_b[0], centre_b[1], centre_b[2]);

  if (!o.plot.empty())
    protkit::cli::plot_superposition(o.plot, pairs.chains_a, pairs.atoms_a, pairs.a, pairs.b,
                                     r.get(), rmsd);
  if (!o.out.empty()) {
    move_entry(*a, r.get(), centre_a, centre_b);
    write_moved(o, *a);
  }
}

}  // namespace

void protkit::cli::setup_superpose(CLI::App& root) {
  auto* sub = root.add_subcommand("superpose",
                                  "Superpose the C-alpha atoms of one PDB file onto another's");
  auto o = std::make_shared<Options>();
  sub->add_option("A", o->file_a, "PDB file to move")->required();
  // B is required unless --models is given (checked in the callback).
  sub->add_option("B", o->file_b, "PDB file to move onto (not given with --models)");
  auto chain_name = [](const std::string& id) {
    return pdb_chain_name_usable(id.c_str())
               ? std::string()
               : "a chain name is a word without blanks, commas or colons (' ' for a blank "
                 "chain), not '" +
                     id + "'";
  };
  sub->add_option("--chain-a", o->chain_a, "Use only the chains of A with this name (\"AA\" too)")
      ->check(chain_name);
  sub->add_option("--chain-b", o->chain_b, "Use only the chains of B with this name")
      ->check(chain_name);
  sub->add_option("--weights", o->weights,
                  "File with one weight per C-alpha pair, in pairing order");
  sub->add_option("--out", o->out,
                  "Write A, moved onto B, to this file (mmCIF when it ends in .cif)");
  sub->add_option("--plot", o->plot,
                  "Draw the C-alpha distance of every pair after the fit (.svg or .png)");
  protkit::cli::add_record_flags(*sub, o->records);
  sub->add_flag("--stamped", o->stamped,
                "Write --out as 80-column cards with the line stamp (put_pdb)");
  sub->add_flag("--shorten-chains", o->shorten_chains,
                "For a PDB --out: give chains with names longer than one character free "
                "one-letter identifiers, each named on standard error");
  auto fit = std::make_shared<protkit::cli::FitOptions>();
  protkit::cli::add_fit_options(*sub, *fit);
  sub->callback([o, fit] {
    if (!o->out.empty()) protkit::cli::check_stamped(o->out, o->stamped);
    if (protkit::cli::fit_options_given(*fit)) {
      if (!o->plot.empty())
        throw CLI::ValidationError(
            "--plot", "draws the default pairing's fit; it does not go with the fit options");
      return protkit::cli::run_fit({o->file_a, o->file_b, o->chain_a, o->chain_b, o->weights,
                                    o->out, o->records, o->stamped, o->shorten_chains},
                                   *fit);
    }
    if (o->file_b.empty()) throw CLI::RequiredError("B");
    run(*o);
  });
}
