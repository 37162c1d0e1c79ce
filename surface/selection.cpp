// Selections: a small tokenizer and a recursive-descent parser into a tree
// of nodes, evaluated per atom. Every token keeps its column, so each error
// can point at the word that caused it.
#include "selection.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <protkit/residue_model.h>

namespace {

// Turns "NAME, EXPRESSION" into a tree of nodes and tests atoms against it. SelectionParse cuts
// the text at the first comma, tokens_of splits the rest, and Parser appends nodes to the
// selection's own vector, operands before the node that uses them. A syntax error on that path is
// thrown as a Fault and becomes one message at the C boundary. Matching walks the tree from its
// root for each atom and changes nothing in it. Item values are put in upper case while parsing,
// so matching converts only the atom's side.
enum class Kind { And, Or, Not, Property };
enum class Field { Resn, Resi, Chain, Name, Symbol };

// One item of a property's list: a value, or a range lo-hi.
struct Item {
  std::string lo, hi;  // upper case; hi empty for a single value
  // "52A" gives from = to = 52 with icode 'A'; "5-9" gives from 5 and to 9, and icode stays blank.
  long long from = 0, to = 0;  // resi: the numbers (to == from for one)
  char icode = ' ';            // resi: insertion code of a single number (' ': none)
};

// Operands are indices and not pointers because the vector may move its nodes as it grows. Not
// uses a alone; field and items mean something for Property only.
struct Node {
  Kind kind;
  int a = -1, b = -1;  // operands (node indices)
  Field field = Field::Resn;
  std::vector<Item> items;
};

struct Token {
  enum Type { Word, Open, Close, Plus, Minus, End } type;
  std::string text;
  int column;  // from 1, in the whole selection text
  bool glued;  // no blank between it and the token before
};

// What the tokenizer and the parser throw and SelectionParse turns into text. An empty word means
// the fault lies at the end of the selection.
struct Fault {
  int column;
  std::string word, reason;
};

std::string upper(std::string_view s) {
  std::string out(s);
  // toupper is defined only for unsigned char values and EOF, so a plain char that may be negative
  // is converted first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '\'' || c == '"';
}

// `offset` is how many characters of the whole text stand before `text`. In "s, resn ALA" the
// expression starts at offset 2, and its 'r' at i = 1 gets column 2 + 1 + 1 = 4.
std::vector<Token> tokens_of(std::string_view text, int offset) {
  std::vector<Token> out;
  size_t i = 0;
  // Starts true so that the first token does not count as glued to anything.
  bool blank = true;
  while (i < text.size()) {
    const char c = text[i];
    const int column = offset + static_cast<int>(i) + 1;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      blank = true;
      continue;
    }
    const bool glued = !blank;
    blank = false;
    // The token's kind and its length in the text.
    Token::Type type = Token::Word;
    size_t length = 1;
    if (c == '(') {
      type = Token::Open;
    } else if (c == ')') {
      type = Token::Close;
    } else if (c == '+') {
      type = Token::Plus;
    } else if (c == '-') {
      type = Token::Minus;
    } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
      // FreeSASA's escaped minus: the sign of the number that follows.
      type = Token::Minus;
      length = 2;
    } else if (word_char(c)) {
      while (i + length < text.size() && word_char(text[i + length])) ++length;
    } else {
      throw Fault{column, std::string(1, c), "this character is not allowed in a selection"};
    }
    out.push_back(Token{type, std::string(text.substr(i, length)), column, glued});
    i += length;
  }
  // The End token closes every list. The parser relies on it: it can look at the current token
  // without a bounds check, and errors at the end get a column one past the last character.
  out.push_back({Token::End, "", offset + static_cast<int>(text.size()) + 1, false});
  return out;
}

class Parser {
 public:
  // The nodes go straight into the caller's vector, which must outlive the parser.
  Parser(std::vector<Token> tokens, std::vector<Node>& nodes) : t_(std::move(tokens)), nodes_(nodes) {}

  int parse() {
    const int root = expression();
    // expression() stops at the first token it cannot use, so leftovers show up here: in "resn ALA
    // resn GLY" the second "resn" is reported.
    if (peek().type != Token::End) {
      if (peek().type == Token::Close) fail(peek(), "')' without a matching '('");
      fail(peek(), "expected 'and', 'or' or the end of the selection");
    }
    return root;
  }

 private:
  std::vector<Token> t_;
  size_t at_ = 0;
  std::vector<Node>& nodes_;

  const Token& peek() const { return t_[at_]; }
  // Stays on the last token, End, instead of stepping past it, so peek() remains valid however
  // often this is called.
  const Token& take() { return t_[at_ < t_.size() - 1 ? at_++ : at_]; }
  [[noreturn]] static void fail(const Token& t, const std::string& reason) {
    throw Fault{t.column, t.type == Token::End ? "" : t.text, reason};
  }
  // `word` must be given in upper case, since only the token is converted.
  bool keyword(const char* word) const {
    return peek().type == Token::Word && upper(peek().text) == word;
  }
  int add(Node n) {
    nodes_.push_back(std::move(n));
    return static_cast<int>(nodes_.size()) - 1;
  }

  // The loop groups from the left: "a or b or c" becomes Or(Or(a, b), c). Each operand is a whole
  // term, so "a or b and c" becomes Or(a, And(b, c)).
  int expression() {
    int left = term();
    while (keyword("OR")) {
      take();
      const int right = term();
      left = add({Kind::Or, left, right, Field::Resn, {}});
    }
    return left;
  }

  int term() {
    int left = factor();
    while (keyword("AND")) {
      take();
      const int right = factor();
      left = add({Kind::And, left, right, Field::Resn, {}});
    }
    return left;
  }

  int factor() {
    const Token& t = peek();
    if (keyword("NOT")) {
      take();
      // Takes just the next factor, so "not a and b" is And(Not(a), b). The operand is parsed, and
      // its node added, before this node is.
      return add({Kind::Not, factor(), -1, Field::Resn, {}});
    }
    if (t.type == Token::Open) {
      // Kept so that a missing ')' can be reported at the column of the parenthesis it belongs to.
      const Token open = take();
      const int inner = expression();
      if (peek().type != Token::Close) {
        if (peek().type == Token::End) fail(open, "'(' is not closed");
        fail(peek(), "expected ')' to close the '(' at column " + std::to_string(open.column));
      }
      take();
      return inner;
    }
    if (t.type == Token::End) fail(t, "the selection ends where a property, 'not' or '(' should follow");
    if (t.type != Token::Word)
      fail(t, "expected a property (resn, resi, chain, name, symbol), 'not' or '('");
    const std::string k = upper(t.text);
    Field f;
    if (k == "RESN") f = Field::Resn;
    else if (k == "RESI") f = Field::Resi;
    else if (k == "CHAIN") f = Field::Chain;
    else if (k == "NAME") f = Field::Name;
    else if (k == "SYMBOL") f = Field::Symbol;
    else fail(t, "unknown word: expected resn, resi, chain, name, symbol, 'not' or '('");
    // The keyword is handed to item() so that a missing value is reported against it, as in
    // "'resn' needs a value".
    const Token key = take();
    Node n{Kind::Property, -1, -1, f, {}};
    n.items.push_back(item(key, f));
    // Every '+' must be followed by another item: "resn ALA+GLY" makes one node with two items,
    // and "resn ALA+" fails in value().
    while (peek().type == Token::Plus) {
      const Token plus = take();
      n.items.push_back(item(plus, f));
    }
    return add(std::move(n));
  }

  // A value after `after` (the keyword, a '+' or a range's '-'): for resi a
  // number with its sign glued to it.
  std::string value(const Token& after, Field f) {
    std::string sign;
    // Looking one token ahead stays within the list because a Minus is never the last token. In
    // "resi -10--5" the first '-' is a sign, item() takes the second as the range's dash, and the
    // third is a sign again. A '-' with a blank after it is no sign and ends in the error below.
    if (f == Field::Resi && peek().type == Token::Minus && t_[at_ + 1].type == Token::Word &&
        t_[at_ + 1].glued) {
      take();
      sign = "-";
    }
    const Token& v = peek();
    // An unsigned keyword is no value, so "resn and chain A" is reported at "and". A signed one
    // gets through here and is refused by residue_number().
    if (v.type != Token::Word || (sign.empty() && is_keyword(v.text)))
      fail(v, "'" + after.text + "' needs a value");
    take();
    return sign + v.text;
  }

  static bool is_keyword(const std::string& w) {
    const std::string u = upper(w);
    return u == "AND" || u == "OR" || u == "NOT" || u == "RESN" || u == "RESI" || u == "CHAIN" ||
           u == "NAME" || u == "SYMBOL";
  }

  // A residue number, optionally with one insertion code letter.
  static bool residue_number(const std::string& v, long long& n, char& icode) {
    const char* end = v.data() + v.size();
    // from_chars takes a leading '-' and reports a number too large for long long as an error. For
    // "52A" it stops at the 'A', which is the last character and becomes the insertion code;
    // "52AB" leaves two characters and is refused.
    const auto [ptr, ec] = std::from_chars(v.data(), end, n);
    if (ec != std::errc() || ptr == v.data()) return false;
    if (ptr == end) {
      icode = ' ';
      return true;
    }
    if (ptr + 1 == end && std::isalpha(static_cast<unsigned char>(*ptr))) {
      icode = static_cast<char>(std::toupper(static_cast<unsigned char>(*ptr)));
      return true;
    }
    return false;
  }

  Item item(const Token& after, Field f) {
    // Refers into the token list, which does not change while parsing, so it still names the
    // item's first token, its sign included, when an error is found later.
    const Token& start = peek();
    Item it;
    const std::string lo = value(after, f);
    std::string hi;
    if (peek().type == Token::Minus) {
      const Token dash = take();
      if (f != Field::Resi && f != Field::Chain)
        fail(dash, "ranges are for resi and chain only");
      hi = value(dash, f);
    }
    it.lo = upper(lo);
    it.hi = upper(hi);
    if (f == Field::Resi) {
      char icode_lo = ' ', icode_hi = ' ';
      if (!residue_number(it.lo, it.from, icode_lo))
        fail(start, "'" + lo + "' is not a residue number");
      // A single number is a range of one, so matching can apply the same bounds test to both.
      it.to = it.from;
      it.icode = icode_lo;
      if (!it.hi.empty()) {
        // Insertion codes are refused at both ends of a range. The order of the ends is not
        // checked: "5-1" is kept with from 5 and to 1, which no number can satisfy.
        if (!residue_number(it.hi, it.to, icode_hi) || icode_lo != ' ' || icode_hi != ' ')
          fail(start, "'" + lo + "-" + hi + "' is not a range of residue numbers");
      }
    } else if (f == Field::Chain && !it.hi.empty() && (it.lo.size() != 1 || it.hi.size() != 1)) {
      fail(start, "a chain range takes one-character names, not '" + lo + "-" + hi + "'");
    }
    return it;
  }
};

}  // namespace

// `root` stays -1 until parsing has succeeded, and the matching functions take a negative root as
// selecting nothing.
struct Selection {
  std::string name;
  std::vector<Node> nodes;
  int root = -1;
};

namespace {

// Returns a part of the same characters, not a copy, so the result lives only as long as the text
// behind it.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Equal without regard to case (b is upper case already).
bool same(std::string_view a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
  return true;
}

bool matches_item(Field f, const Item& it, const SelectionAtom& atom) {
  switch (f) {
    case Field::Resi: {
      if (atom.resnum < it.from || atom.resnum > it.to) return false;
      if (!it.hi.empty()) return true;  // a range takes every insertion code
      // 0 and ' ' both mean no insertion code, so they are made one before comparing; letters are
      // raised to match the upper-case item.
      const char ic = atom.icode == 0 ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(atom.icode)));
      return it.icode == ic;
    }
    case Field::Chain: {
      const std::string_view chain = trimmed(atom.chain != nullptr ? atom.chain : "");
      // A single name is compared whole, so chain names longer than one character work here but
      // fall outside every range below.
      if (it.hi.empty()) return same(chain, it.lo);
      if (chain.size() != 1) return false;
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(chain[0])));
      // Reading the first character of each end is in order because item() lets only one-character
      // ends through for a chain range.
      return c >= it.lo[0] && c <= it.hi[0];
    }
    case Field::Resn:
      return same(trimmed(atom.resname != nullptr ? atom.resname : ""), it.lo);
    case Field::Name:
      return same(trimmed(atom.atomname != nullptr ? atom.atomname : ""), it.lo);
    case Field::Symbol: {
      std::string_view e = trimmed(atom.element != nullptr ? atom.element : "");
      // Declared outside the branch because e goes on pointing into it until the comparison at the
      // end.
      char guessed[2] = {0, 0};
      if (e.empty()) {
        guessed[0] = ModelElementOf(atom.atomname != nullptr ? atom.atomname : "");
        // When no element could be guessed, e stays empty and matches nothing, since an item's
        // value has at least one character.
        e = std::string_view(guessed, guessed[0] != 0 ? 1 : 0);
      }
      return same(e, it.lo);
    }
  }
  return false;
}

bool evaluate(const Selection& s, int n, const SelectionAtom& atom) {
  const Node& node = s.nodes[static_cast<size_t>(n)];
  switch (node.kind) {
    case Kind::And:
      return evaluate(s, node.a, atom) && evaluate(s, node.b, atom);
    case Kind::Or:
      return evaluate(s, node.a, atom) || evaluate(s, node.b, atom);
    case Kind::Not:
      return !evaluate(s, node.a, atom);
    case Kind::Property:
      // The items of one property are alternatives, so the first that matches decides.
      for (const Item& it : node.items)
        if (matches_item(node.field, it, atom)) return true;
      return false;
  }
  return false;
}

// Hands the reason over as malloc'd text for the caller to free. *message is left NULL when there
// is no room for it.
void tell(const std::string& reason, char** message) {
  if (message == nullptr) {
    std::fprintf(stderr, "? SelectionParse(): %s\n", reason.c_str());
    return;
  }
  *message = static_cast<char*>(std::malloc(reason.size() + 1));
  if (*message != nullptr) std::memcpy(*message, reason.c_str(), reason.size() + 1);
}

}  // namespace

extern "C" Selection* SelectionParse(const char* text, char** message) {
  // Cleared first so that the caller finds NULL after a successful parse.
  if (message != nullptr) *message = nullptr;
  if (text == nullptr) {
    tell("no selection given", message);
    return nullptr;
  }
  Selection* s = nullptr;
  try {
    const std::string_view all(text);
    // The first comma ends the name, so a name cannot contain one. A later comma is refused by the
    // tokenizer.
    const size_t comma = all.find(',');
    if (comma == std::string_view::npos)
      throw Fault{1, std::string(trimmed(all).substr(0, trimmed(all).find(' '))),
                  "a selection is 'NAME, EXPRESSION': no ',' after the name"};
    const std::string_view name = trimmed(all.substr(0, comma));
    // The index of the comma counts from 0, so adding 1 gives the comma's own column.
    if (name.empty()) throw Fault{static_cast<int>(comma) + 1, ",", "no name before the ','"};
    s = new Selection;
    s->name = std::string(name);
    // The expression starts one past the comma, and that same number is the offset that keeps its
    // columns relative to the whole text.
    Parser p(tokens_of(all.substr(comma + 1), static_cast<int>(comma) + 1), s->nodes);
    s->root = p.parse();
    return s;
  } catch (const Fault& f) {
    // Still NULL when the fault came before the selection was made, and deleting NULL does
    // nothing.
    delete s;
    tell("column " + std::to_string(f.column) + (f.word.empty() ? ", at the end" : ", '" + f.word + "'") +
             ": " + f.reason,
         message);
  } catch (const std::exception&) {
    delete s;
    tell("out of memory", message);
  }
  return nullptr;
}

extern "C" void SelectionDelete(Selection* selection) { delete selection; }

extern "C" const char* SelectionName(const Selection* selection) {
  return selection == nullptr ? "" : selection->name.c_str();
}

extern "C" int SelectionMatches(const Selection* selection, const SelectionAtom* atom) {
  if (selection == nullptr || atom == nullptr || selection->root < 0) return 0;
  return evaluate(*selection, selection->root, *atom) ? 1 : 0;
}

extern "C" double SelectionArea(const Selection* selection, int n, const SelectionAtom* atoms,
                                const double* areas) {
  if (selection == nullptr || atoms == nullptr || areas == nullptr || selection->root < 0) return 0.0;
  double sum = 0;
  // With n at 0 or below the loop does not run and the sum stays 0. areas[i] must belong to
  // atoms[i].
  for (int i = 0; i < n; ++i)
    if (evaluate(*selection, selection->root, atoms[i])) sum += areas[i];
  return sum;
}
