#include "embed_matrix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace protkit::cli::embed {
namespace {

// A value is refused once its text is this long: no number needs more, and
// a huge token (a binary file without blanks, say) is not read to its end.
constexpr std::size_t kLongestValue = 1024;
// A message quotes at most this many characters of a token.
constexpr std::size_t kQuoted = 40;

struct Field {
  double value;
  int column;  // 1-based character column where the field starts
};

struct Row {
  int line;        // 1-based line number in the file
  int end_column;  // the column just past the last character of the line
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

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The characters a number of from_chars (after an optional '+') is made of;
// a token with any other character is refused as soon as it is seen.
bool is_number_character(int c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Characters of text that a message may hold as they are.
bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '\'' && c != '\\'; }

// The source of characters: a text in memory or an open file.
struct TextSource {
  std::string_view text;
  std::size_t at = 0;
  int get() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF; }
};

struct FileSource {
  std::FILE* file;
  int get() { return getc_unlocked(file); }
};

// The rows of a matrix as the characters come, each checked as soon as it
// ends, so that a malformed file fails where it goes wrong without being
// read (or held) whole.
template <class Source>
class MatrixReader {
 public:
  MatrixReader(Source& source, const std::string& name, MatrixKind kind)
      : source_(source), name_(name), kind_(kind) {}

  LowerTriangle read() {
    while (read_row()) {
    }
    if (rows_.empty()) throw MatrixError(name_ + ": no values");
    if (!triangular_ && row_count_ != n_) {
      throw MatrixError(where(name_, count_line_, 1) + std::to_string(row_count_) + " rows for " +
                        std::to_string(n_) +
                        " columns; a square matrix needs as many rows as columns");
    }
    return lower_triangle();
  }

 private:
  // Reads one line; false at the end of the input.
  bool read_row() {
    int c = source_.get();
    if (c == EOF) return false;
    ++line_;
    int column = 1;
    while (is_space(c)) c = next(column);
    if (c == '#') {
      while (c != '\n' && c != EOF) c = source_.get();
      return c != EOF;
    }
    Row row{line_, 0, {}};
    int last = EOF;
    while (c != '\n' && c != EOF) {
      if (is_space(c)) {
        last = c;
        c = next(column);
        continue;
      }
      const int start = column;
      std::string token;
      c = read_token(c, column, token);
      last = static_cast<unsigned char>(token.back());
      row.fields.push_back({parse_value(token, start), start});
    }
    row.end_column = column - (last == '\r' ? 1 : 0);
    if (!row.fields.empty()) take(std::move(row));
    return c != EOF;
  }

  int next(int& column) {
    ++column;
    return source_.get();
  }

  // Reads the token that begins with `c` into `token`; returns the
  // character after it.  A token that cannot be a number is refused as
  // soon as enough of it is known to quote it.
  int read_token(int c, int& column, std::string& token) {
    bool bad = false;
    while (c != '\n' && c != EOF && !is_space(c)) {
      if (!is_number_character(c) || token.size() == kLongestValue) bad = true;
      if (bad && token.size() > kQuoted) break;  // enough to show: the rest is not read
      token.push_back(static_cast<char>(c));
      c = next(column);
    }
    if (bad) refuse(token, column - static_cast<int>(token.size()));
    return c;
  }

  [[noreturn]] void refuse(const std::string& token, int column) {
    throw MatrixError(where(name_, line_, column) + "'" + shown_token(token) + "' is not a number");
  }

  double parse_value(const std::string& token, int column) {
    double v = 0.0;
    const char* first = token.data();
    const char* last = first + token.size();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last || !std::isfinite(v)) refuse(token, column);
    if (kind_ == MatrixKind::distance && v < 0.0)
      throw MatrixError(where(name_, line_, column) + "negative distance " + shown_token(token));
    if (kind_ == MatrixKind::weight && (v < 0.0 || v > 1.0))
      throw MatrixError(where(name_, line_, column) + "weight " + shown_token(token) +
                        " is not between 0 and 1");
    return v;
  }

  // Checks a row with values against the layout the first row set.
  void take(Row row) {
    if (rows_.empty()) {
      triangular_ = row.fields.size() == 1;
      n_ = row.fields.size();
    }
    ++row_count_;
    count_line_ = row.line;
    if (!triangular_ && row_count_ > n_) {
      // Too many rows: the message gives their number, so the rest is
      // counted (and checked) but not kept.
      if (row_count_ == n_ + 1) extra_line_ = row.line;
      count_line_ = extra_line_;
      return;
    }
    const std::size_t want = triangular_ ? rows_.size() + 1 : n_;
    if (row.fields.size() != want) ragged(row, want);
    rows_.push_back(std::move(row));
  }

  // Names the place where a row of `have` values should have held `want`.
  [[noreturn]] void ragged(const Row& row, std::size_t want) {
    const int column = row.fields.size() > want ? row.fields[want].column : row.end_column;
    throw MatrixError(where(name_, row.line, column) + "row has " +
                      std::to_string(row.fields.size()) + " values, expected " +
                      std::to_string(want));
  }

  LowerTriangle lower_triangle() const {
    const std::size_t n = rows_.size();
    LowerTriangle m;
    m.n = static_cast<int>(n);
    m.values.reserve(n * (n + 1) / 2);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j <= i; ++j) m.values.push_back(rows_[i].fields[j].value);
    if (!triangular_) {
      for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) {
          const double a = rows_[i].fields[j].value, b = rows_[j].fields[i].value;
          if (std::fabs(a - b) > 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}))
            throw MatrixError(where(name_, rows_[j].line, rows_[j].fields[i].column) + "value " +
                              number_text(b) + " differs from its mirror " + number_text(a) +
                              " at line " + std::to_string(rows_[i].line) + ", column " +
                              std::to_string(rows_[i].fields[j].column) +
                              "; a square matrix must be symmetric");
        }
    }
    return m;
  }

  Source& source_;
  const std::string& name_;
  MatrixKind kind_;
  int line_ = 0;
  std::vector<Row> rows_;
  bool triangular_ = false;
  std::size_t n_ = 0;          // values in the first row
  std::size_t row_count_ = 0;  // rows with values, kept or not
  int count_line_ = 0;         // the line a wrong row count is reported at
  int extra_line_ = 0;         // the first row beyond a square matrix
};

}  // namespace

std::string shown_token(std::string_view token) {
  std::string out;
  for (std::size_t i = 0; i < token.size() && i < kQuoted; ++i) {
    const auto c = static_cast<unsigned char>(token[i]);
    if (is_plain(c)) {
      out += static_cast<char>(c);
    } else if (c == '\'' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  if (token.size() > kQuoted) out += "...";
  return out;
}

LowerTriangle parse_matrix(std::string_view text, const std::string& name, MatrixKind kind) {
  TextSource source{text};
  return MatrixReader<TextSource>(source, name, kind).read();
}

LowerTriangle read_matrix(std::FILE* file, const std::string& name, MatrixKind kind) {
  FileSource source{file};
  return MatrixReader<FileSource>(source, name, kind).read();
}

}  // namespace protkit::cli::embed
