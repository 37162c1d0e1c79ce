// protkit embed: coordinates in three dimensions (or a plane) from a matrix
// of wanted distances, by distance geometry (grad_proj of stepembed or
// drag_proj of pullembed).
//
// Without --out the coordinates go to standard output as "x y z" lines,
// after the library's listing and reports (which --quiet hides). A file
// named *.pdb (any case) receives C-alpha ATOM records of residues UNK
// numbered from 1 in chain A; any other name receives "x y z" lines.
// Embedding needs at least four points: with fewer the drivers leave the
// coordinates where the caller put them.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <protkit/matrix.h>
#include <protkit/pullembed.h>
#include <protkit/stepembed.h>

#include "command.h"
#include "embed_matrix.h"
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

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

// While it lives, standard output goes to /dev/null (the library prints
// with stdio, so its buffer is flushed on both sides).
class MutedStdout {
 public:
  MutedStdout() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDOUT_FILENO);
    if (null >= 0) close(null);
  }
  ~MutedStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
  }
  MutedStdout(const MutedStdout&) = delete;
  MutedStdout& operator=(const MutedStdout&) = delete;

 private:
  int saved_ = -1;
};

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
  for (int i = 0; i < n; ++i) {
    char line[96];
    const int len =
        std::snprintf(line, sizeof line,
                      "ATOM  %5d  CA  UNK A%4d    %8.3f%8.3f%8.3f  1.00  0.00           C  \n",
                      i + 1, i + 1, x[i][0], x[i][1], x[i][2]);
    if (len != 81) {
      problem = "the coordinates of point " + std::to_string(i + 1) +
                " do not fit the 8-column fields of PDB files";
      return false;
    }
    std::fputs(line, f);
  }
  std::fputs("TER\nEND\n", f);
  return true;
}

void write_result(const Options& o, double** x, int n) {
  if (o.out.empty() || o.out == "-") {
    write_xyz(stdout, x, n);
    return;
  }
  std::FILE* f = protkit::structfile::open_output_file(o.out.c_str());
  if (f == nullptr) {
    fail_work("cannot write " + o.out);
    return;
  }
  std::string problem;
  bool ok = true;
  if (ends_with_pdb(o.out)) {
    ok = write_pdb(f, x, n, problem);
  } else {
    write_xyz(f, x, n);
  }
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    problem = "cannot write " + o.out;
  }
  if (!ok) {
    std::remove(o.out.c_str());
    fail_work(problem);
  }
}

void run(const Options& o) {
  std::string text;
  if (!read_file(o.distances, text)) return fail_work("cannot read " + o.distances);
  LowerTriangle dist, weight;
  try {
    dist = parse_matrix(text, o.distances, MatrixKind::distance);
    if (!o.weights.empty()) {
      if (!read_file(o.weights, text)) return fail_work("cannot read " + o.weights);
      weight = parse_matrix(text, o.weights, MatrixKind::weight);
    }
  } catch (const MatrixError& e) {
    return fail_work(e.what());
  }
  const int n = dist.n;
  if (!o.weights.empty() && weight.n != n)
    return fail_work(o.weights + ": " + std::to_string(weight.n) + " points, but " +
                     o.distances + " has " + std::to_string(n));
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

  int result;
  {
    std::unique_ptr<MutedStdout> mute;
    if (o.quiet) mute = std::make_unique<MutedStdout>();
    result = o.method == "drag" ? drag_proj(dw.rows, w.rows, n, x.rows, o.mode)
                                : grad_proj(dw.rows, w.rows, n, x.rows, o.mode);
  }
  if (result < 0) return fail_work("the embedding failed");
  write_result(o, x.rows, n);
}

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

}  // namespace
}  // namespace protkit::cli::embed

PROTKIT_COMMAND(50, protkit::cli::embed::setup_embed);
