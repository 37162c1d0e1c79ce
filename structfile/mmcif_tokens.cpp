// CIF tokens and tables over a text held in memory.
#include "mmcif_tokens.h"

#include <algorithm>

#include "reader.h"

namespace protkit::structfile {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

bool starts_with_word(std::string_view token, std::string_view word) {
  if (token.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lower(token[i]) != word[i]) return false;
  return true;
}

enum class Kind { end, value, tag, loop, data, other_keyword };

struct Token {
  Kind kind = Kind::end;
  CifValue value;
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  Token next() {
    skip_space_and_comments();
    Token t;
    if (pos_ >= text_.size()) return t;
    const char c = text_[pos_];
    if (c == ';' && at_line_start(pos_)) return text_field();
    if (c == '\'' || c == '"') return quoted(c);
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
    t.value.text = text_.substr(start, pos_ - start);
    const std::string_view w = t.value.text;
    if (w[0] == '_') {
      t.kind = Kind::tag;
    } else if (starts_with_word(w, "data_")) {
      t.kind = Kind::data;
    } else if (w.size() == 5 && starts_with_word(w, "loop_")) {
      t.kind = Kind::loop;
    } else if (starts_with_word(w, "save_") || (w.size() == 7 && starts_with_word(w, "global_")) ||
               (w.size() == 5 && starts_with_word(w, "stop_"))) {
      t.kind = Kind::other_keyword;
    } else {
      t.kind = Kind::value;
    }
    return t;
  }

  [[noreturn]] void fail(const std::string& what, std::size_t at) const {
    const long line = line_at(at);
    throw MmcifError{"mmCIF line " + std::to_string(line) + ": " + what, static_cast<int>(line)};
  }
  // The line of a place in the text, counting from 1.
  long line_at(std::size_t at) const {
    return 1 + std::count(text_.begin(),
                          text_.begin() + static_cast<std::ptrdiff_t>(std::min(at, text_.size())),
                          '\n');
  }
  std::size_t position() const { return pos_; }

 private:
  bool at_line_start(std::size_t at) const {
    return at == 0 || text_[at - 1] == '\n' || text_[at - 1] == '\r';
  }

  void skip_space_and_comments() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (is_space(c)) {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // From ';' at a line start to the next line that begins with ';'; the
  // line end in front of the closing ';' is not part of the value.
  Token text_field() {
    const std::size_t start = pos_ + 1;
    std::size_t at = start;
    for (;;) {
      const std::size_t nl = text_.find('\n', at);
      if (nl == std::string_view::npos)
        fail("text field that begins here has no closing ';' line", pos_);
      if (nl + 1 < text_.size() && text_[nl + 1] == ';') {
        std::size_t end = nl;
        if (end > start && text_[end - 1] == '\r') --end;
        Token t;
        t.kind = Kind::value;
        t.value = CifValue{text_.substr(start, end - start), true};
        pos_ = nl + 2;
        return t;
      }
      at = nl + 1;
    }
  }

  // A quote ends at the same quote followed by white space or the end; a
  // value may not run past its line.
  Token quoted(char quote) {
    const std::size_t start = pos_ + 1;
    for (std::size_t at = start; at < text_.size(); ++at) {
      const char c = text_[at];
      if (c == '\n' || c == '\r') break;
      if (c == quote && (at + 1 == text_.size() || is_space(text_[at + 1]))) {
        Token t;
        t.kind = Kind::value;
        t.value = CifValue{text_.substr(start, at - start), true};
        pos_ = at + 1;
        return t;
      }
    }
    fail(std::string("quoted value without its closing ") + quote, pos_);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// "_category.item" into its two parts, lower case; a tag without a point
// is a category of its own with an empty item name.
void split_tag(std::string_view tag, std::string& category, std::string& item) {
  tag.remove_prefix(1);
  const std::size_t dot = tag.find('.');
  category = lowered(tag.substr(0, dot));
  item = dot == std::string_view::npos ? std::string() : lowered(tag.substr(dot + 1));
}

}  // namespace

int CifTable::column(std::string_view item) const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == item) return static_cast<int>(i);
  return -1;
}

namespace {

// Values longer than a cell can describe (8 MB) are refused rather than cut.
void add_value(CifTable& table, std::string_view text, const CifValue& v, const Tokenizer& tokens) {
  if (v.text.size() > CifTable::kMaxLength)
    tokens.fail("value longer than 8 MB", tokens.position());
  table.cells.push_back(CifTable::cell(static_cast<std::size_t>(v.text.data() - text.data()),
                                       v.text.size(), v.quoted));
}

// A category met again: its first tag's line is named with this one.
[[noreturn]] void repeated_category(const Tokenizer& tokens, const std::string& category,
                                    const CifTable& first, std::size_t at) {
  tokens.fail("category _" + category + " given a second time (first at line " +
                  std::to_string(tokens.line_at(first.first_at)) + ")",
              at);
}

// The offset of a tag in the text.
std::size_t offset_of(std::string_view text, const CifValue& v) {
  return static_cast<std::size_t>(v.text.data() - text.data());
}

}  // namespace

CifBlock parse_cif_block(std::string_view text, FurtherBlocks* further) {
  Tokenizer tokens(text);
  CifBlock block;
  Token t = tokens.next();
  // Anything before the first data block (a global_ block among it) is no
  // part of it.
  while (t.kind != Kind::end && t.kind != Kind::data) t = tokens.next();
  if (t.kind == Kind::end) return block;
  t = tokens.next();
  std::string category, item;
  while (t.kind != Kind::end && t.kind != Kind::data) {
    if (t.kind == Kind::tag) {
      const std::size_t at = tokens.position();
      const std::size_t tag_at = offset_of(text, t.value);
      split_tag(t.value.text, category, item);
      const Token v = tokens.next();
      if (v.kind != Kind::value)
        tokens.fail("item " + std::string(t.value.text) + " has no value", at);
      const auto [found, fresh] = block.try_emplace(category);
      CifTable& table = found->second;
      if (fresh) {
        table.text = text.data();
        table.first_at = tag_at;
      }
      if (table.loop) repeated_category(tokens, category, table, tag_at);
      // Pairs of one category make one row.
      if (const int c = table.column(item); c >= 0)
        tokens.fail("item " + std::string(t.value.text) + " given a second time (first at line " +
                        std::to_string(tokens.line_at(offset_of(text, table.at(0, c)))) + ")",
                    tag_at);
      table.items.push_back(item);
      add_value(table, text, v.value, tokens);
      t = tokens.next();
    } else if (t.kind == Kind::loop) {
      const std::size_t at = tokens.position();
      t = tokens.next();
      const std::size_t first_tag_at = t.kind == Kind::tag ? offset_of(text, t.value) : at;
      std::string loop_category;
      std::vector<std::string> items;
      while (t.kind == Kind::tag) {
        split_tag(t.value.text, category, item);
        if (items.empty()) loop_category = category;
        if (std::find(items.begin(), items.end(), item) != items.end())
          tokens.fail("item " + std::string(t.value.text) + " given twice in one loop",
                      offset_of(text, t.value));
        items.push_back(item);
        t = tokens.next();
      }
      if (items.empty()) tokens.fail("loop_ without tags", at);
      const auto [found, fresh] = block.try_emplace(loop_category);
      CifTable& table = found->second;
      if (!fresh) repeated_category(tokens, loop_category, table, first_tag_at);
      table.text = text.data();
      table.first_at = first_tag_at;
      table.loop = true;
      table.items = std::move(items);
      // Room for the values the rest of the text can hold at most (two
      // characters each); pages never written cost nothing.
      table.cells.reserve((text.size() - tokens.position()) / 2 + 1);
      while (t.kind == Kind::value) {
        add_value(table, text, t.value, tokens);
        t = tokens.next();
      }
      table.cells.shrink_to_fit();
      if (table.cells.size() % table.items.size() != 0)
        tokens.fail("loop of _" + loop_category + " ends in the middle of a row (" +
                        std::to_string(table.cells.size()) + " values for " +
                        std::to_string(table.items.size()) + " columns)",
                    tokens.position());
    } else if (t.kind == Kind::value) {
      tokens.fail("value " + std::string(t.value.text.substr(0, 40)) + " without an item",
                  tokens.position());
    } else {
      t = tokens.next();  // save frames and other keywords carry nothing the reader takes
    }
  }
  // The blocks behind: counted by their headings alone, without cutting
  // their values into tables.
  if (further != nullptr && t.kind == Kind::data) {
    further->first_name = std::string(t.value.text);
    further->first_line = static_cast<int>(tokens.line_at(offset_of(text, t.value)));
    // Text there that is no valid CIF ends the count, not the read.
    try {
      for (; t.kind != Kind::end; t = tokens.next())
        if (t.kind == Kind::data) ++further->count;
    } catch (const MmcifError&) {
    }
  }
  return block;
}

}  // namespace protkit::structfile
