// The words of the radius-set texts, for the built-in sets and the tables
// read from files alike.
#ifndef PROTKIT_SURFACE_TABLE_WORDS_H
#define PROTKIT_SURFACE_TABLE_WORDS_H

#include <string>
#include <string_view>
#include <vector>

namespace protkit::surface {

// The words of a line, split at blanks (ASCII blanks only, whatever the
// locale).
inline std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
  };
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    const std::size_t from = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > from) words.push_back(line.substr(from, i - from));
  }
  return words;
}

// ASCII lower case: set, table and class names.
inline std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace protkit::surface

#endif
