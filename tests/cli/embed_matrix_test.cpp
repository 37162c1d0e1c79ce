// The matrix reader of protkit embed: layouts it accepts and the place it
// names in a malformed file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "embed_matrix.h"

using protkit::cli::embed::LowerTriangle;
using protkit::cli::embed::MatrixError;
using protkit::cli::embed::MatrixKind;
using protkit::cli::embed::parse_matrix;
using protkit::cli::embed::read_matrix;
using protkit::cli::embed::shown_token;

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
       "# distances\r\n\r\n0\t1\r\n  1 0 ",
       2,
       {0, 1, 0}},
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
      {"too many rows", "0 1\n1 0\n1 1\n1 1 1\n", MatrixKind::distance,
       "m.txt: line 3, column 1: 4 rows for 2 columns; a square matrix needs as many rows as "
       "columns"},
      {"the first fault counts", "0\n1\n2 x 0\n", MatrixKind::distance,
       "m.txt: line 2, column 2: row has 1 values, expected 2"},
      {"binary token", std::string("0\n\x01\xff\0' 0\n", 9), MatrixKind::distance,
       "m.txt: line 2, column 1: '\\x01\\xff\\x00\\'' is not a number"},
      {"long token", "0\n" + std::string(60, '5') + "x 0\n", MatrixKind::distance,
       "m.txt: line 2, column 1: '" + std::string(40, '5') + "...' is not a number"},
      {"longer than any number", "0\n" + std::string(1025, '1') + " 0\n", MatrixKind::distance,
       "m.txt: line 2, column 1: '" + std::string(40, '1') + "...' is not a number"},
      {"long negative distance", "0\n-" + std::string(50, '1') + " 0\n", MatrixKind::distance,
       "m.txt: line 2, column 1: negative distance -" + std::string(39, '1') + "..."},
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

namespace {

TEST(EmbedMatrix, ShownTokens) {
  EXPECT_EQ(shown_token("1.5e3"), "1.5e3");
  EXPECT_EQ(shown_token("a'b\\c"), "a\\'b\\\\c");
  EXPECT_EQ(shown_token(std::string("\t\0\x7f\x80", 4)), "\\x09\\x00\\x7f\\x80");
  EXPECT_EQ(shown_token(std::string(40, 'y')), std::string(40, 'y'));
  EXPECT_EQ(shown_token(std::string(41, 'y')), std::string(40, 'y') + "...");
  EXPECT_EQ(shown_token(std::string(20, '\0') + "z"), [] {
    std::string s;
    for (int k = 0; k < 20; ++k) s += "\\x00";
    return s + "z";
  }());
}

// A fault is found where it stands: the file is read no further than the
// token that is wrong, however much follows.
TEST(EmbedMatrix, ReadingStopsAtTheFirstFault) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string head = "0\n1 oops" + std::string(100000, 'z') + " 0\n";
  std::fwrite(head.data(), 1, head.size(), file);
  for (int k = 0; k < 1000; ++k) std::fputs("1 1 1 1 1 1 1 1 1 1\n", file);
  std::rewind(file);
  try {
    read_matrix(file, "big.txt", MatrixKind::distance);
    ADD_FAILURE() << "accepted";
  } catch (const MatrixError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "big.txt: line 2, column 3: 'oopszzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...' is not a number");
  }
  EXPECT_LT(std::ftell(file), 100L);
  std::fclose(file);

  // A good matrix read from a file is the same as from text.
  file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("0 1 2\n1 0 3\n2 3 0\n", file);
  std::rewind(file);
  const LowerTriangle m = read_matrix(file, "m.txt", MatrixKind::distance);
  EXPECT_EQ(m.n, 3);
  EXPECT_EQ(m.values, (std::vector<double>{0, 1, 0, 2, 3, 0}));
  std::fclose(file);
}

}  // namespace
