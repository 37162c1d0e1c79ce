// The radius sets and largest-area tables, parsed once from the texts that
// the build compiles in (surface_data.h, generated from surface/data/).
#include "surfacetables.h"

#include <cstdlib>
#include <exception>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "surface_data.h"
#include "table_words.h"

namespace {

using protkit::surface::lower;
using protkit::surface::words_of;

// What a radius set says of one atom: its radius and whether it is polar
// (-1 when the type line names no class).
struct AtomType {
  double radius = 0;
  int polar = -1;
};

// "RES ATOM" -> type, from a configuration text of the form
//   types:  TYPE RADIUS CLASS
//   atoms:  RESIDUE ATOM TYPE     (RESIDUE "ANY" matches every residue)
using AtomSet = std::map<std::string, AtomType>;

// Split in place rather than through string streams: every sasa run reads
// a set, and stream set-up per line was most of a short run's time.
AtomSet parse_atom_set(const char* text) {
  std::map<std::string, AtomType, std::less<>> types;
  AtomSet atoms;
  std::string_view rest(text), section;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> w = words_of(line);
    if (w.empty()) continue;
    if (w[0] == "types:" || w[0] == "atoms:" || w[0] == "name:") {
      section = w[0];
      continue;
    }
    if (section == "types:") {
      if (w.size() < 2) continue;
      // (a number, whole: the texts are built in and hold nothing else)
      const std::string number(w[1]);
      char* number_end = nullptr;
      AtomType t;
      t.radius = std::strtod(number.c_str(), &number_end);
      if (number_end == number.c_str()) continue;
      if (w.size() > 2) t.polar = lower(w[2]) == "polar" ? 1 : 0;
      types.insert_or_assign(std::string(w[0]), t);
    } else if (section == "atoms:") {
      if (w.size() < 3) continue;
      const auto t = types.find(w[2]);
      if (t != types.end()) {
        std::string key(w[0]);
        key += ' ';
        key += w[1];
        atoms.insert_or_assign(std::move(key), t->second);
      }
    }
  }
  return atoms;
}

// Each set is parsed when it is first asked for: a run by element radii
// needs none of them.
const AtomSet* atom_set(const char* set) {
  if (set == nullptr) return nullptr;
  const std::string name = lower(set);
  if (name == "protor") {
    static const AtomSet protor = parse_atom_set(protkit_surface_protor_config);
    return &protor;
  }
  if (name == "naccess") {
    static const AtomSet naccess = parse_atom_set(protkit_surface_naccess_config);
    return &naccess;
  }
  if (name == "oons") {
    static const AtomSet oons = parse_atom_set(protkit_surface_oons_config);
    return &oons;
  }
  return nullptr;
}

// The set's entry for an atom of a residue, or for the atom name in any
// residue; null when the set has neither.
const AtomType* find_atom(const AtomSet& atoms, const char* resname, const char* atomname) {
  auto hit = atoms.find(std::string(resname) + " " + atomname);
  if (hit == atoms.end()) hit = atoms.find(std::string("ANY ") + atomname);
  return hit == atoms.end() ? nullptr : &hit->second;
}

// table name (lower case) -> residue name -> largest area.
using AreaTables = std::map<std::string, std::map<std::string, double>>;

AreaTables parse_area_tables(const char* text) {
  AreaTables tables;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> columns;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first)) continue;
    if (columns.empty()) {  // the header: residue, then one column per table
      for (std::string c; fields >> c;) columns.push_back(lower(c));
      continue;
    }
    for (const auto& c : columns) {
      double area = 0;
      if (fields >> area) tables[c][first] = area;
    }
  }
  return tables;
}

const AreaTables& area_tables() {
  static const AreaTables tables = parse_area_tables(protkit_surface_max_asa_tsv);
  return tables;
}

}  // namespace

extern "C" int SurfaceRadiusSetKnown(const char* set) {
  try {
    return atom_set(set) != nullptr ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

extern "C" double SurfaceRadius(const char* set, const char* resname, const char* atomname) {
  try {
    const AtomSet* atoms = atom_set(set);
    if (atoms == nullptr || resname == nullptr || atomname == nullptr) return -1.0;
    const AtomType* hit = find_atom(*atoms, resname, atomname);
    return hit == nullptr ? -1.0 : hit->radius;
  } catch (const std::exception&) {
    return -1.0;
  }
}

extern "C" double SurfaceRadiusFunction(const char* resname, const char* atomname, void* data) {
  return SurfaceRadius(static_cast<const char*>(data), resname, atomname);
}

extern "C" int MaxResidueAreaKnown(const char* table) {
  try {
    return table != nullptr && area_tables().count(lower(table)) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

extern "C" double MaxResidueArea(const char* table, const char* resname) {
  try {
    if (table == nullptr || resname == nullptr) return -1.0;
    const auto t = area_tables().find(lower(table));
    if (t == area_tables().end()) return -1.0;
    const auto r = t->second.find(resname);
    return r == t->second.end() ? -1.0 : r->second;
  } catch (const std::exception&) {
    return -1.0;
  }
}

extern "C" int SurfaceAtomPolar(const char* set, const char* resname, const char* atomname) {
  try {
    const AtomSet* atoms = atom_set(set);
    if (atoms == nullptr || resname == nullptr || atomname == nullptr) return -1;
    const AtomType* hit = find_atom(*atoms, resname, atomname);
    return hit == nullptr ? -1 : hit->polar;
  } catch (const std::exception&) {
    return -1;
  }
}
