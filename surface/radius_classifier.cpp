// Classifier files in FreeSASA's format: read whole, checked line by line,
// and turned into one table from "RESIDUE ATOM" to radius and class.
#include "radius_classifier.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "surface_data.h"

// Turns classifier text into a lookup table on the heap and answers radius and class queries from
// it. Text from a file, from memory or from a built-in set goes through parse_or_tell to parse,
// which signals a bad text by throwing a Fault; parse_or_tell turns that into a message and a null
// result. Queries go through find, which tries the residue's own entry before the one under ANY.
// The table does not change once parse has returned it, and it belongs to the caller until
// RadiusClassifierDelete.
struct RadiusClassifier {
  struct Entry {
    double radius;
    int polar;
  };
  std::string name;
  std::unordered_map<std::string, Entry> atoms;  // "RESIDUE ATOM"
};

namespace {

// A fault in the text, with the line it is on (0: the text as a whole).
struct Fault {
  int line;
  std::string reason;
};

// The words are views into the caller's text, not copies, so that text must outlive them. A
// carriage return counts as a blank, so lines ending in CR LF split like the others, and a blank
// line gives no words.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t from = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > from) words.push_back(line.substr(from, i - from));
  }
  return words;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string quoted(std::string_view line) { return "'" + std::string(trimmed(line)) + "'"; }

// The whole word as a radius: a finite number, 0 or more.
bool read_radius(std::string_view word, double& out) {
  // from_chars ignores the locale, so 1.87 reads the same everywhere. The test ptr == end refuses
  // trailing characters, as in "1.87x", and isfinite is needed because from_chars also accepts
  // "inf" and "nan".
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out) && out >= 0.0;
}

// An atom line held back until all types are known. It keeps its number and quoted text for the
// message, because the reading loop is long past the line when an unknown type is found.
struct AtomLine {
  int line;
  std::string key, type, text;
};

// Works in two passes: the first checks the form of each line and collects types and atom lines,
// the second resolves the type of each atom, so an atom may name a type defined further down. A
// malformed line is therefore reported before an unknown type, even one on an earlier line.
RadiusClassifier* parse(std::string_view text, const std::string& source) {
  auto c = new RadiusClassifier;
  try {
    struct Type {
      double radius;
      int polar;
      int line;
    };
    std::map<std::string, Type, std::less<>> types;
    std::vector<AtomLine> atom_lines;
    std::string_view section;
    bool saw_types = false, saw_atoms = false;
    int number = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      // When no newline is left, end is npos and substr takes all that remains, so a last line
      // without a newline is still read.
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      ++number;
      const std::string_view whole = line;
      line = line.substr(0, line.find('#'));
      const auto w = words_of(line);
      if (w.empty()) continue;
      if (w[0] == "name:") {
        // "name:" is 5 characters long, so "name: NACCESS" leaves " NACCESS", trimmed to
        // "NACCESS". A name line leaves the current section open, and a later one replaces an
        // earlier one.
        c->name = std::string(trimmed(trimmed(line).substr(5)));
        continue;
      }
      if (w[0] == "types:" || w[0] == "atoms:") {
        if (w.size() > 1) throw Fault{number, "nothing may follow '" + std::string(w[0]) + "'"};
        section = w[0];
        (section == "types:" ? saw_types : saw_atoms) = true;
        continue;
      }
      if (section.empty())
        throw Fault{number, "line " + quoted(whole) + " before any 'types:' or 'atoms:'"};
      if (section == "types:") {
        double radius = 0;
        if (w.size() != 3)
          throw Fault{number, "expected 'TYPE RADIUS CLASS' (e.g. 'C_ALI 1.87 apolar'), not " +
                                  quoted(line)};
        if (!read_radius(w[1], radius))
          throw Fault{number, "radius '" + std::string(w[1]) + "' is not a number of 0 or more"};
        const std::string cls = lower(w[2]);
        if (cls != "polar" && cls != "apolar")
          throw Fault{number, "class '" + std::string(w[2]) + "' is neither polar nor apolar"};
        const Type t{radius, cls == "polar" ? 1 : 0, number};
        // emplace keeps the first definition and returns fresh as false on a repeat. After "C_ALI
        // 1.87 apolar", a second "C_ALI 1.87 APOLAR" passes, since the class was lowered first,
        // while "C_ALI 1.90 apolar" is a fault that names the first line.
        const auto [at, fresh] = types.emplace(std::string(w[0]), t);
        if (!fresh && (at->second.radius != t.radius || at->second.polar != t.polar))
          throw Fault{number, "type '" + std::string(w[0]) + "' given again, differently (first on line " +
                                  std::to_string(at->second.line) + ")"};
      } else {
        if (w.size() != 3)
          throw Fault{number, "expected 'RESIDUE ATOM TYPE' (e.g. 'ANY CA C_ALI'), not " + quoted(line)};
        atom_lines.push_back({number, std::string(w[0]) + " " + std::string(w[1]), std::string(w[2]),
                              quoted(line)});
      }
    }
    if (!saw_types || !saw_atoms) throw Fault{0, "no 'types:' or no 'atoms:' section"};
    std::map<std::string, int> first_line;
    for (const AtomLine& a : atom_lines) {
      const auto t = types.find(a.type);
      if (t == types.end())
        throw Fault{a.line, "unknown atom type '" + a.type + "' in " + a.text};
      const RadiusClassifier::Entry e{t->second.radius, t->second.polar};
      // Repeats are compared by radius and class, not by type name, so an atom listed under two
      // types with equal values is accepted. When a repeat differs, first_line already holds its
      // key, because the first occurrence got past this check and recorded it.
      const auto [at, fresh] = c->atoms.emplace(a.key, e);
      if (!fresh && (at->second.radius != e.radius || at->second.polar != e.polar))
        throw Fault{a.line, "atom '" + a.key + "' given again, differently (first on line " +
                                std::to_string(first_line[a.key]) + ")"};
      first_line.emplace(a.key, a.line);
    }
    if (c->name.empty()) c->name = source;
    return c;
  } catch (...) {
    // c is a bare pointer, so a Fault or a failed allocation in the block above must pass through
    // here to release it before it reaches parse_or_tell.
    delete c;
    throw;
  }
}

// Hands the reason to the caller's message, or to standard error.
void tell(const char* function, const std::string& reason, char** message) {
  if (message == nullptr) {
    std::fprintf(stderr, "? %s(): %s\n", function, reason.c_str());
    return;
  }
  *message = static_cast<char*>(std::malloc(reason.size() + 1));
  // If malloc fails, *message stays null, so a caller can get a null result without a reason.
  if (*message != nullptr) std::memcpy(*message, reason.c_str(), reason.size() + 1);
}

RadiusClassifier* parse_or_tell(const char* function, std::string_view text,
                                const std::string& source, char** message) {
  try {
    return parse(text, source);
  } catch (const Fault& f) {
    tell(function, f.line > 0 ? source + " line " + std::to_string(f.line) + ": " + f.reason
                              : source + ": " + f.reason,
         message);
  } catch (const std::exception&) {
    tell(function, source + ": out of memory", message);
  }
  return nullptr;
}

// Blanks around the names are dropped, so "ALA" and " CB " give the key "ALA CB", and if that is
// absent "ANY CB"; case matters. The result points into the classifier's table and is valid only
// while the classifier lives. Building the keys can throw, which is why the C functions calling
// this catch exceptions.
const RadiusClassifier::Entry* find(const RadiusClassifier* c, const char* resname,
                                    const char* atomname) {
  if (c == nullptr || resname == nullptr || atomname == nullptr) return nullptr;
  std::string key(trimmed(resname));
  const std::string_view atom = trimmed(atomname);
  key += ' ';
  key += atom;
  auto hit = c->atoms.find(key);
  if (hit == c->atoms.end()) hit = c->atoms.find("ANY " + std::string(atom));
  return hit == c->atoms.end() ? nullptr : &hit->second;
}

}  // namespace

extern "C" RadiusClassifier* RadiusClassifierRead(const char* path, char** message) {
  if (message != nullptr) *message = nullptr;
  if (path == nullptr) {
    tell("RadiusClassifierRead", "no file given", message);
    return nullptr;
  }
  try {
    std::string text;
    std::FILE* f = std::fopen(path, "rb");
    int err = f == nullptr ? errno : 0;
    if (f != nullptr) {
      char buf[65536];
      size_t got;
      while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
      // fread returns 0 both at the end of the file and on failure, and ferror tells them apart.
      // EIO stands in when errno is 0, so that err is nonzero and a partial text is not parsed.
      // errno is read before fclose, which may change it.
      if (std::ferror(f)) err = errno != 0 ? errno : EIO;
      std::fclose(f);
    }
    if (err != 0) {
      tell("RadiusClassifierRead", std::string(path) + ": cannot read (" + std::strerror(err) + ")",
           message);
      return nullptr;
    }
    return parse_or_tell("RadiusClassifierRead", text, path, message);
  } catch (const std::exception&) {
    tell("RadiusClassifierRead", std::string(path) + ": out of memory", message);
    return nullptr;
  }
}

extern "C" RadiusClassifier* RadiusClassifierParse(const char* text, const char* source,
                                                   char** message) {
  if (message != nullptr) *message = nullptr;
  const std::string name = source != nullptr ? source : "(text)";
  if (text == nullptr) {
    tell("RadiusClassifierParse", name + ": no text given", message);
    return nullptr;
  }
  return parse_or_tell("RadiusClassifierParse", text, name, message);
}

extern "C" RadiusClassifier* RadiusClassifierBuiltin(const char* set) {
  if (set == nullptr) return nullptr;
  const std::string name = lower(set);
  const char* text = name == "protor"    ? protkit_surface_protor_config
                     : name == "naccess" ? protkit_surface_naccess_config
                     : name == "oons"    ? protkit_surface_oons_config
                                         : nullptr;
  // The set is parsed afresh on each call, so each result is a separate object for the caller to
  // delete. With no message pointer, a fault would go to standard error.
  return text == nullptr ? nullptr : parse_or_tell("RadiusClassifierBuiltin", text, name, nullptr);
}

extern "C" void RadiusClassifierDelete(RadiusClassifier* classifier) { delete classifier; }

extern "C" const char* RadiusClassifierName(const RadiusClassifier* classifier) {
  return classifier == nullptr ? "" : classifier->name.c_str();
}

extern "C" double RadiusClassifierRadius(const RadiusClassifier* classifier, const char* resname,
                                         const char* atomname) {
  try {
    const auto* e = find(classifier, resname, atomname);
    // Accepted radii are 0 or more, so -1.0 cannot be mistaken for one, and an atom of radius 0
    // still counts as classified.
    return e == nullptr ? -1.0 : e->radius;
  } catch (const std::exception&) {
    return -1.0;
  }
}

extern "C" int RadiusClassifierPolar(const RadiusClassifier* classifier, const char* resname,
                                     const char* atomname) {
  try {
    const auto* e = find(classifier, resname, atomname);
    return e == nullptr ? -1 : e->polar;
  } catch (const std::exception&) {
    return -1;
  }
}

extern "C" double RadiusClassifierFunction(const char* resname, const char* atomname, void* data) {
  return RadiusClassifierRadius(static_cast<const RadiusClassifier*>(data), resname, atomname);
}

extern "C" int UnknownAtomsFromName(const char* word) {
  if (word == nullptr) return -1;
  const std::string w = lower(word);
  if (w == "guess") return UNKNOWN_ATOMS_GUESS;
  if (w == "skip") return UNKNOWN_ATOMS_SKIP;
  if (w == "halt") return UNKNOWN_ATOMS_HALT;
  // -1 lies outside the enum, whose values run from 0 to 2, so test for it before converting the
  // result to UnknownAtoms.
  return -1;
}
