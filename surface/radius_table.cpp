// Radius tables read from files of the caller's, in the layout of the
// built-in sets (FreeSASA's classifier files). Unlike the built-in texts,
// such a file comes from outside: every line must say what it means, and
// the first that does not is named in the error.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "surfacetables.h"
#include "table_words.h"

// Builds a radius table from text and answers radius and class queries by residue and atom name.
// SurfaceRadiusTableRead loads a file and hands its bytes to SurfaceRadiusTableParse, which runs
// parse over them and returns a table, or null with an optional message. parse makes a single
// pass, so a type must be defined above the atoms that use it. Queries go through look_up to find,
// and the table belongs to the caller until SurfaceRadiusTableFree.
struct SurfaceRadiusTable {
  struct Type {
    double radius;
    int polar;  // 1, 0, or -1 when the type line names no class
  };
  std::map<std::string, Type, std::less<>> atoms;  // "RES ATOM" -> type
};

namespace {

using protkit::surface::lower;
using protkit::surface::words_of;

// A radius: the whole word a number of at least 0 (and below 100 angstrom).
bool read_radius(std::string_view word, double& radius) {
  // strtod needs a terminated string and the word is a slice of the larger text, hence the copy.
  // The end test refuses "1.87x" and isfinite refuses "inf" and "nan"; 0 passes, 100 does not.
  const std::string text(word);
  char* end = nullptr;
  radius = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(radius) && radius >= 0 &&
         radius < 100;
}

char* message(const std::string& text) {
  // The text comes from malloc so that a C caller can release it with free(); the result is null
  // when malloc fails.
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// Parses `text`; "" when it is a table, else what is wrong with which line.
std::string parse(std::string_view text, SurfaceRadiusTable& table) {
  // std::less<> lets find take the string_view of a word directly, without building a string for
  // each atom line.
  std::map<std::string, SurfaceRadiusTable::Type, std::less<>> types;
  std::string_view section;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    // Tested before the comment is cut off, so a NUL byte inside a comment is refused too.
    if (line.find('\0') != std::string_view::npos)
      return "line " + std::to_string(number) + ": a NUL byte";
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> w = words_of(line);
    if (w.empty()) continue;
    const std::string at = "line " + std::to_string(number) + ": ";
    if (w[0] == "name:") {  // the set's name, the rest of its line
      // Closes the open section: entries that follow a name line need a new types: or atoms:
      // header, or they end in the error for lines outside the sections.
      section = {};
      continue;
    }
    if (w[0] == "types:" || w[0] == "atoms:") {
      if (w.size() > 1) return at + "nothing may follow " + std::string(w[0]) + " on its line";
      section = w[0];
      continue;
    }
    if (section == "types:") {
      SurfaceRadiusTable::Type t{0, -1};
      // The word count is tested first, so w[1] is read only when it exists. t.polar stays -1 when
      // the line has just two words.
      if (w.size() < 2 || w.size() > 3 || !read_radius(w[1], t.radius))
        return at + "a type is TYPE RADIUS [polar|apolar], the radius a number of at least 0";
      if (w.size() == 3) {
        const std::string c = lower(w[2]);
        if (c != "polar" && c != "apolar") return at + "a type's class is polar or apolar";
        t.polar = c == "polar" ? 1 : 0;
      }
      // A later definition replaces an earlier one, but only for the atoms below it, because each
      // atom copies its type's values. With "C 1.7", then an atom of type C, then "C 1.8", that
      // atom keeps 1.7.
      types.insert_or_assign(std::string(w[0]), t);
    } else if (section == "atoms:") {
      if (w.size() != 3) return at + "an atom is RESIDUE ATOM TYPE (RESIDUE ANY for every residue)";
      const auto t = types.find(w[2]);
      if (t == types.end()) return at + "no type " + std::string(w[2]) + " under types:";
      table.atoms.insert_or_assign(std::string(w[0]) + " " + std::string(w[1]), t->second);
    } else {
      return at + "a line outside the sections name:, types: and atoms:";
    }
  }
  if (table.atoms.empty()) return "no atoms under atoms:";
  return {};
}

// The names are used exactly as passed, with no trimming or change of case. "ALA" and "CB" look
// for "ALA CB", then "ANY CB". The pointer returned is valid only as long as the table.
const SurfaceRadiusTable::Type* find(const SurfaceRadiusTable* table, const char* resname,
                                     const char* atomname) {
  if (table == nullptr || resname == nullptr || atomname == nullptr) return nullptr;
  auto hit = table->atoms.find(std::string(resname) + " " + atomname);
  if (hit == table->atoms.end()) hit = table->atoms.find(std::string("ANY ") + atomname);
  return hit == table->atoms.end() ? nullptr : &hit->second;
}

}  // namespace

extern "C" SurfaceRadiusTable* SurfaceRadiusTableParse(const char* text, std::size_t size,
                                                       const char* label, char** error) {
  if (error != nullptr) *error = nullptr;
  const std::string name = label == nullptr ? "the radius table" : label;
  try {
    auto* table = new SurfaceRadiusTable;
    // An empty problem means success; otherwise the half-filled table is deleted and the text goes
    // into the message after the label.
    const std::string problem =
        text == nullptr ? "no text" : parse(std::string_view(text, size), *table);
    if (problem.empty()) return table;
    delete table;
    if (error != nullptr) *error = message(name + ": " + problem);
  } catch (const std::exception&) {
    if (error != nullptr) *error = message(name + ": out of memory");
  }
  return nullptr;
}

extern "C" SurfaceRadiusTable* SurfaceRadiusTableRead(const char* path, char** error) {
  if (error != nullptr) *error = nullptr;
  std::FILE* in = path == nullptr ? nullptr : std::fopen(path, "r");
  if (in == nullptr) {
    // Saved at once, because building the message may change errno.
    const int why = errno;
    if (error != nullptr)
      *error = message(std::string("cannot read ") + (path ? path : "(no file)") + ": " +
                       std::strerror(why != 0 ? why : ENOENT));
    return nullptr;
  }
  std::string text;
  try {
    char buffer[1 << 14];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      // The limit is 1 << 24 = 16777216 bytes. Reading stops at the first block that passes it, so
      // memory stays bounded, and the size test after the loop then refuses the text.
      text.append(buffer, n);
      // A radius table is a page of text; a file far larger is no table.
      if (text.size() > (1u << 24)) break;
    }
  } catch (const std::exception&) {
    std::fclose(in);
    if (error != nullptr) *error = message(std::string(path) + ": out of memory");
    return nullptr;
  }
  // Both values are taken before fclose, which ends the stream and may change errno.
  const bool failed = std::ferror(in) != 0;
  const int why = errno;
  std::fclose(in);
  if (failed) {
    if (error != nullptr)
      *error = message(std::string("cannot read ") + path + ": " + std::strerror(why));
    return nullptr;
  }
  if (text.size() > (1u << 24)) {
    if (error != nullptr) *error = message(std::string(path) + ": larger than 16 MiB, no radius table");
    return nullptr;
  }
  return SurfaceRadiusTableParse(text.data(), text.size(), path, error);
}

extern "C" void SurfaceRadiusTableFree(SurfaceRadiusTable* table) { delete table; }

namespace {

// What the table lists for an atom, or `none`.
template <typename Field>
auto look_up(const SurfaceRadiusTable* table, const char* resname, const char* atomname,
             Field field, decltype(field(SurfaceRadiusTable::Type{})) none) {
  // find builds string keys and can throw; catching here keeps exceptions from crossing the C
  // functions, which report such a failure like an unlisted atom.
  try {
    const auto* t = find(table, resname, atomname);
    return t == nullptr ? none : field(*t);
  } catch (const std::exception&) {
    return none;
  }
}

}  // namespace

extern "C" double SurfaceRadiusTableRadius(const SurfaceRadiusTable* table, const char* resname,
                                           const char* atomname) {
  return look_up(
      table, resname, atomname, [](const SurfaceRadiusTable::Type& t) { return t.radius; }, -1.0);
}

extern "C" double SurfaceRadiusTableFunction(const char* resname, const char* atomname,
                                             void* data) {
  return SurfaceRadiusTableRadius(static_cast<const SurfaceRadiusTable*>(data), resname, atomname);
}

extern "C" int SurfaceRadiusTablePolar(const SurfaceRadiusTable* table, const char* resname,
                                       const char* atomname) {
  // -1 has two meanings here: the atom is not listed, or its type line names no class.
  // SurfaceRadiusTableRadius tells them apart, as it gives 0 or more for a listed atom.
  return look_up(
      table, resname, atomname, [](const SurfaceRadiusTable::Type& t) { return t.polar; }, -1);
}
