#include "embed_matrix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace protkit::cli::embed {
namespace {

struct Field {
  double value;
  int column;  // 1-based character column where the field starts
};

struct Row {
  int line;         // 1-based line number in the file
  int end_column;   // the column just past the last character of the line
  std::vector<Field> fields;
};

std::string where(const std::string& name, int line, int column) {
  return name + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

double parse_value(std::string_view token, const std::string& name, int line, int column,
                   MatrixKind kind) {
  double v = 0.0;
  const char* first = token.data();
  const char* last = first + token.size();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  const auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || end != last || !std::isfinite(v))
    throw MatrixError(where(name, line, column) + "'" + std::string(token) + "' is not a number");
  if (kind == MatrixKind::distance && v < 0.0)
    throw MatrixError(where(name, line, column) + "negative distance " + std::string(token));
  if (kind == MatrixKind::weight && (v < 0.0 || v > 1.0))
    throw MatrixError(where(name, line, column) + "weight " + std::string(token) +
                      " is not between 0 and 1");
  return v;
}

std::vector<Row> split_rows(std::string_view text, const std::string& name, MatrixKind kind) {
  std::vector<Row> rows;
  int line = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t stop = text.find('\n', at);
    if (stop == std::string_view::npos) stop = text.size();
    const std::string_view content = text.substr(at, stop - at);
    ++line;
    at = stop + 1;
    Row row{line, static_cast<int>(content.size()) + 1, {}};
    std::size_t p = 0;
    while (p < content.size() && is_space(content[p])) ++p;
    if (p == content.size() || content[p] == '#') continue;
    while (p < content.size()) {
      std::size_t q = p;
      while (q < content.size() && !is_space(content[q])) ++q;
      const int column = static_cast<int>(p) + 1;
      row.fields.push_back({parse_value(content.substr(p, q - p), name, line, column, kind), column});
      p = q;
      while (p < content.size() && is_space(content[p])) ++p;
    }
    if (row.end_column > 1 && content.back() == '\r') --row.end_column;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Names the place where a row of `have` values should have held `want`.
[[noreturn]] void ragged(const std::string& name, const Row& row, std::size_t want) {
  const int column = row.fields.size() > want ? row.fields[want].column : row.end_column;
  throw MatrixError(where(name, row.line, column) + "row has " +
                    std::to_string(row.fields.size()) + " values, expected " +
                    std::to_string(want));
}

}  // namespace

LowerTriangle parse_matrix(std::string_view text, const std::string& name, MatrixKind kind) {
  const std::vector<Row> rows = split_rows(text, name, kind);
  if (rows.empty()) throw MatrixError(name + ": no values");
  const bool triangular = rows[0].fields.size() == 1;
  const std::size_t n = triangular ? rows.size() : rows[0].fields.size();
  if (!triangular && rows.size() != n) {
    const Row& last = rows.size() > n ? rows[n] : rows.back();
    throw MatrixError(where(name, last.line, 1) + std::to_string(rows.size()) + " rows for " +
                      std::to_string(n) + " columns; a square matrix needs as many rows as columns");
  }
  LowerTriangle m;
  m.n = static_cast<int>(n);
  m.values.reserve(n * (n + 1) / 2);
  for (std::size_t i = 0; i < n; ++i) {
    const Row& row = rows[i];
    const std::size_t want = triangular ? i + 1 : n;
    if (row.fields.size() != want) ragged(name, row, want);
    for (std::size_t j = 0; j <= i; ++j) m.values.push_back(row.fields[j].value);
  }
  if (!triangular) {
    for (std::size_t i = 1; i < n; ++i)
      for (std::size_t j = 0; j < i; ++j) {
        const double a = rows[i].fields[j].value, b = rows[j].fields[i].value;
        if (std::fabs(a - b) > 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}))
          throw MatrixError(where(name, rows[j].line, rows[j].fields[i].column) + "value " +
                            number_text(b) + " differs from its mirror " + number_text(a) +
                            " at line " + std::to_string(rows[i].line) + ", column " +
                            std::to_string(rows[i].fields[j].column) +
                            "; a square matrix must be symmetric");
      }
  }
  return m;
}

}  // namespace protkit::cli::embed
