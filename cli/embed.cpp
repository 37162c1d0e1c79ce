// protkit embed: coordinates in three dimensions (or a plane) from a matrix
// of wanted distances, by distance geometry (grad_proj of stepembed or
// drag_proj of pullembed).
//
// Without --out the coordinates go to standard output as "x y z" lines,
// after the library's listing and reports (which --quiet hides). A file
// named *.pdb (any case) receives C-alpha ATOM records of residues UNK
// numbered from 1 in chain A; any other name receives "x y z" lines.
// Embedding needs at least four points: with fewer the drivers leave the
// coordinates where the caller put them. The matrices are checked as they
// are read, so a malformed file fails at its first fault; messages quote at
// most 40 characters of a token.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <protkit/matrix.h>
#include <protkit/pullembed.h>
#include <protkit/stepembed.h>

#include "atom_card.h"
#include "command.h"
#include "embed_matrix.h"
#include "files.h"
#include "compressed_output.h"

namespace protkit::cli::embed {
namespace {

struct Options {
  std::string distances;
  std::string weights;
  std::string out;
  std::string method = "grad";
  int mode = 3;
  bool quiet = false;
};

// A toolkit matrix released at the end of the scope.
struct Matrix {
  double** rows;
  int n;
  ~Matrix() { free_matrix(rows, n); }
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The matrix in `path`, read and checked as it comes; false after saying
// why there is none.
bool read_matrix_file(const std::string& path, MatrixKind kind, LowerTriangle& matrix) {
  if (const int error = input_problem(path); error != 0) {
    fail_file("read", path, error);
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    fail_file("read", path, errno);
    return false;
  }
  try {
    matrix = read_matrix(file.get(), path, kind);
  } catch (const MatrixError& e) {
    // A read error ends the text early, which may look like a fault of it.
    if (!std::ferror(file.get())) {
      fail_work(e.what());
      return false;
    }
  }
  if (std::ferror(file.get())) {
    fail_file("read", path, errno != 0 ? errno : EIO);
    return false;
  }
  return true;
}

bool ends_with_pdb(std::string path) {
  // A compressed output keeps the format of the name inside it.
  if (protkit::structfile::names_gzip_file(path.c_str())) path.resize(path.size() - 3);
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".pdb";
}

void write_xyz(std::FILE* f, double** x, int n) {
  for (int i = 0; i < n; ++i) std::fprintf(f, "%.6f %.6f %.6f\n", x[i][0], x[i][1], x[i][2]);
}

// PDB coordinates have 8 columns with 3 decimals; a value that does not fit
// would shift every later column, so it is refused.
bool write_pdb(std::FILE* f, double** x, int n, std::string& problem) {
  if (n > 9999) {
    problem = std::to_string(n) + " points do not fit the 4-column residue number of PDB files";
    return false;
  }
  std::string line;
  for (int i = 0; i < n; ++i) {
    pdbcard::AtomCard card;
    card.serial = i + 1;
    card.name = "CA";
    card.res_name = "UNK";
    card.chain_id = 'A';
    card.res_num = i + 1;
    card.x = x[i][0];
    card.y = x[i][1];
    card.z = x[i][2];
    card.occupancy = 1.0;
    card.b_factor = 0.0;
    card.element = "C";
    line.clear();
    pdbcard::append_atom_card(line, card, pdbcard::Fit::widen);
    if (line.size() != 80) {
      problem = "the coordinates of point " + std::to_string(i + 1) +
                " do not fit the 8-column fields of PDB files";
      return false;
    }
    line += '\n';
    std::fputs(line.c_str(), f);
  }
  std::fputs("TER\nEND\n", f);
  return true;
}

// The coordinates to standard output or to --out, which appears complete
// or not at all (see files.h): a file that cannot be finished leaves the
// path as it was.
void write_result(const Options& o, double** x, int n) {
  if (o.out.empty() || o.out == "-") {
    write_xyz(stdout, x, n);
    return;
  }
  OutputFile out(o.out);
  if (const int error = out.open(); error != 0) return fail_file("write", o.out, error);
  if (out.stream() == nullptr) return fail_file("write", o.out, errno != 0 ? errno : EIO);
  std::string problem;
  if (ends_with_pdb(o.out)) {
    if (!write_pdb(out.stream(), x, n, problem)) return fail_work(problem);
  } else {
    write_xyz(out.stream(), x, n);
  }
  if (const int error = out.commit(); error != 0) fail_file("write", o.out, error);
}

void run(const Options& o) {
  LowerTriangle dist, weight;
  if (!read_matrix_file(o.distances, MatrixKind::distance, dist)) return;
  if (!o.weights.empty() && !read_matrix_file(o.weights, MatrixKind::weight, weight)) return;
  const int n = dist.n;
  if (!o.weights.empty() && weight.n != n)
    return fail_work(o.weights + ": " + std::to_string(weight.n) + " points, but " + o.distances +
                     " has " + std::to_string(n));
  if (n < 4)
    return fail_work(o.distances + ": " + std::to_string(n) +
                     " points; embedding needs at least 4");

  Matrix dw{alloc_trimat(n), n}, w{alloc_trimat(n), n}, x{alloc_sqmat(n), n};
  if (dw.rows == nullptr || w.rows == nullptr || x.rows == nullptr)
    return fail_work("out of memory for " + std::to_string(n) + " points");
  for (int i = 0; i < n; ++i) {
    std::fill(x.rows[i], x.rows[i] + n, 0.0);
    for (int j = 0; j <= i; ++j) {
      dw.rows[i][j] = dist.at(i, j);
      w.rows[i][j] = o.weights.empty() ? 1.0 : weight.at(i, j);
    }
  }

  // The library writes its listing and reports where it is told: standard
  // output, or nowhere with --quiet.
  std::FILE* listing = o.quiet ? nullptr : stdout;
  const int result = o.method == "drag" ? drag_proj_to(dw.rows, w.rows, n, x.rows, o.mode, listing)
                                        : grad_proj_to(dw.rows, w.rows, n, x.rows, o.mode, listing);
  if (result < 0) return fail_work("the embedding failed");
  write_result(o, x.rows, n);
}

}  // namespace

void setup_embed(CLI::App& root) {
  auto o = std::make_shared<Options>();
  CLI::App* sub = root.add_subcommand(
      "embed", "Coordinates in three dimensions from a matrix of wanted distances");
  sub->add_option("DIST_FILE", o->distances,
                  "distance matrix: square, or lower-triangular with the diagonal")
      ->required();
  sub->add_option("--mode", o->mode,
                  "final refinement: 3 in three dimensions, 2 flattened into a plane, 0 none")
      ->check(CLI::IsMember({0, 2, 3}))
      ->capture_default_str();
  sub->add_option("--method", o->method,
                  "grad: gradual projection (10 refinement passes); "
                  "drag: drag projection (50 passes)")
      ->check(CLI::IsMember({"grad", "drag"}))
      ->capture_default_str();
  sub->add_option("--weights", o->weights,
                  "pair weights from 0 (distance unknown) to 1, in the layout of DIST_FILE");
  sub->add_option("--out", o->out,
                  "coordinates to this file: C-alpha ATOM records for *.pdb, else x y z lines");
  sub->add_flag("--quiet", o->quiet, "hide the listing and the deviation reports");
  sub->callback([o] { run(*o); });
}

}  // namespace protkit::cli::embed
