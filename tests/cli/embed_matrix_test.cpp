// The matrix reader of protkit embed: layouts it accepts and the place it
// names in a malformed file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embed_matrix.h"

using protkit::cli::embed::LowerTriangle;
using protkit::cli::embed::MatrixError;
using protkit::cli::embed::MatrixKind;
using protkit::cli::embed::parse_matrix;

namespace {

TEST(EmbedMatrix, Layouts) {
  struct Case {
    const char* name;
    std::string text;
    int n;
    std::vector<double> lower;
  };
  const Case cases[] = {
      {"square", "0 1 2\n1 0 3\n2 3 0\n", 3, {0, 1, 0, 2, 3, 0}},
      {"triangular", "0\n1 0\n2 3 0\n", 3, {0, 1, 0, 2, 3, 0}},
      {"comments, blank lines, tabs, CRLF and no final newline",
       "# distances\r\n\r\n0\t1\r\n  1 0 ", 2, {0, 1, 0}},
      {"signs and exponents", "0\n+1.5e1 0\n", 2, {0, 15, 0}},
      {"one point", "0\n", 1, {0}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const LowerTriangle m = parse_matrix(t.text, "m.txt", MatrixKind::distance);
    EXPECT_EQ(m.n, t.n);
    EXPECT_EQ(m.values, t.lower);
  }
}

TEST(EmbedMatrix, MalformedInputNamesLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    MatrixKind kind;
    std::string message;
  };
  const Case cases[] = {
      {"short row", "0 1 2\n1 0\n2 1 0\n", MatrixKind::distance,
       "m.txt: line 2, column 4: row has 2 values, expected 3"},
      {"long triangular row", "0\n1 0 5\n", MatrixKind::distance,
       "m.txt: line 2, column 5: row has 3 values, expected 2"},
      {"not a number", "# x\n0\n1 x1\n", MatrixKind::distance,
       "m.txt: line 3, column 3: 'x1' is not a number"},
      {"not finite", "0\ninf 0\n", MatrixKind::distance,
       "m.txt: line 2, column 1: 'inf' is not a number"},
      {"negative distance", "0\n-1 0\n", MatrixKind::distance,
       "m.txt: line 2, column 1: negative distance -1"},
      {"weight above 1", "1\n1.5 1\n", MatrixKind::weight,
       "m.txt: line 2, column 1: weight 1.5 is not between 0 and 1"},
      {"asymmetric", "0 1\n2 0\n", MatrixKind::distance,
       "m.txt: line 1, column 3: value 1 differs from its mirror 2 at line 2, column 1; a "
       "square matrix must be symmetric"},
      {"missing rows", "0 1 2\n1 0 1\n", MatrixKind::distance,
       "m.txt: line 2, column 1: 2 rows for 3 columns; a square matrix needs as many rows as "
       "columns"},
      {"empty", "# nothing\n\n", MatrixKind::distance, "m.txt: no values"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    try {
      parse_matrix(t.text, "m.txt", t.kind);
      ADD_FAILURE() << "accepted";
    } catch (const MatrixError& e) {
      EXPECT_EQ(std::string(e.what()), t.message);
    }
  }
}

}  // namespace
