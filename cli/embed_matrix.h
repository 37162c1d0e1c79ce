// Reading the distance and weight matrices of protkit embed from text.
//
// A matrix is whitespace-separated numbers, one row per line, either square
// (n lines of n values, symmetric) or lower-triangular with the diagonal
// (line i holding the i+1 values of row i). Blank lines and lines that
// start with '#' are skipped. A single value on the first line means the
// triangular layout (which, for one point, is also the square one).
// The text is checked as it is read: a malformed file fails at its first
// fault, at the place where it stands, without being read to its end.
#ifndef PROTKIT_CLI_EMBED_MATRIX_H
#define PROTKIT_CLI_EMBED_MATRIX_H

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace protkit::cli::embed {

// What the values stand for, and so which of them are allowed.
enum class MatrixKind {
  distance,  // finite and not negative
  weight,    // finite, from 0 to 1
};

// The lower triangle of a symmetric matrix, diagonal included, row by row:
// element (i, j), j <= i, at i (i + 1) / 2 + j.
struct LowerTriangle {
  int n = 0;
  std::vector<double> values;
  double at(int i, int j) const { return values[static_cast<std::size_t>(i) * (i + 1) / 2 + j]; }
};

// A malformed matrix; the message names the file, line and column, as in
// "dist.txt: line 3, column 9: 'x1' is not a number".
struct MatrixError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the matrix held in `text`; `name` is the file name for messages.
// Throws MatrixError for ragged rows, values that are not numbers (or that
// take more than 1024 characters) or are not allowed for `kind`, a square
// matrix that is not symmetric, or no values.  A message quotes at most 40
// characters of a token, escaped (see shown_token).
LowerTriangle parse_matrix(std::string_view text, const std::string& name, MatrixKind kind);

// The same, reading `file` from where it stands; a read error ends the text
// (the caller tells it apart with ferror).
LowerTriangle read_matrix(std::FILE* file, const std::string& name, MatrixKind kind);

// A token as a message shows it: its first 40 characters, printable ASCII
// as it is, a quote and a backslash behind a backslash, any other byte as
// \xHH, and "..." behind a token that was longer.
std::string shown_token(std::string_view token);

}  // namespace protkit::cli::embed

#endif
