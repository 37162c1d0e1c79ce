// Areas by atom class, and the buried area between two groups of chains,
// read off a residue model after (or by running) the surface computation.
#include "surface_analysis.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "surfacetables.h"

namespace {

// N, CA, C, O or OXT, by the letters: this runs for every atom.
bool main_chain_name(const char* a) {
  // Each test reads a further letter only after the one before has matched, so a short name is
  // never read past its end. CA passes, CB falls to side chain, and an empty name gives false.
  switch (a[0]) {
    case 'N':
      return a[1] == '\0';
    case 'C':
      return a[1] == '\0' || (a[1] == 'A' && a[2] == '\0');
    case 'O':
      return a[1] == '\0' || (a[1] == 'X' && a[2] == 'T' && a[3] == '\0');
    default:
      return false;
  }
}

bool polar_by_element(const char* atomname) {
  // Only nitrogen and oxygen count as polar here; sulphur, for one, comes out apolar.
  const char element = ModelElementOf(atomname);
  return element == 'N' || element == 'O';
}

// Whether atoms are polar in one radius set (or by element when it is
// none), each pair of residue and atom name looked up in the set once.
class PolarClasses {
 public:
  // The pointer is kept, not the text, so the set name must outlive this object. table_ stays
  // null, which is how the lookup tells the two sources apart.
  explicit PolarClasses(const char* set) : set_(set), known_(SurfaceRadiusSetKnown(set) != 0) {}
  // A null table leaves known_ false, and every atom is then classed by its element.
  explicit PolarClasses(const SurfaceRadiusTable* table)
      : set_(nullptr), table_(table), known_(table != nullptr) {}

  bool operator()(const char* resname, const char* atomname) {
    if (!known_) return polar_by_element(atomname);
    // The false is a placeholder: hit.second is true only for a pair not met before, and the real
    // answer is written before it is returned.
    const auto hit = seen_.try_emplace(key(resname, atomname), false);
    if (hit.second) {
      const int by_set = table_ != nullptr ? SurfaceRadiusTablePolar(table_, resname, atomname)
                                           : SurfaceAtomPolar(set_, resname, atomname);
      // A negative answer means the set has no class for this pair; the element's answer is then
      // stored in its place, so the fallback too is worked out once per pair.
      hit.first->second = by_set >= 0 ? by_set != 0 : polar_by_element(atomname);
    }
    return hit.first->second;
  }

 private:
  // Short enough to stay inside the string, without an allocation.
  static std::string key(const char* resname, const char* atomname) {
    // The space keeps pairs apart that would otherwise join to the same text, such as "AB" with
    // "C" and "A" with "BC".
    std::string k(resname);
    k += ' ';
    k += atomname;
    return k;
  }

  const char* set_;
  const SurfaceRadiusTable* table_ = nullptr;
  bool known_;
  std::unordered_map<std::string, bool> seen_;
};

// Every area goes in three times, so main + side and polar + apolar each equal the total up to
// rounding. An O atom of area 10 that is classed polar adds 10 to total, main and polar.
void add_atom(ResidueClassAreas& r, PolarClasses& polar, const char* resname, const char* atom,
              double area) {
  r.total += area;
  (main_chain_name(atom) ? r.main : r.side) += area;
  (polar(resname, atom) ? r.polar : r.apolar) += area;
}

// Which group residue r is in: 1, 2 or 0.
char group_of(const ModelResidue& r, const char* a, const char* b) {
  // strchr also finds the terminating zero, so without the second test a residue with a zero
  // chain_id would land in group 1.
  if (std::strchr(a, r.chain_id) != nullptr && r.chain_id != '\0') return 1;
  if (std::strchr(b, r.chain_id) != nullptr && r.chain_id != '\0') return 2;
  return 0;
}

// Residues are numbered from 1, and those flagged '!' do not count: a chain with nothing else is
// reported as having no residue.
bool has_residue_in(const ResidueModel& m, char chain) {
  for (int i = 1; i <= m.nresidues; ++i)
    if (m.residues[i].chain_id == chain && m.residues[i].flag != '!') return true;
  return false;
}

// A message for groups that cannot be used, or "" when they are fine.
std::string group_problem(const ResidueModel& m, const char* a, const char* b) {
  if (*a == '\0' || *b == '\0') return "Empty group";
  for (const char* g : {a, b})
    for (const char* c = g; *c != '\0'; ++c)
      if (!has_residue_in(m, *c)) return std::string("No residue in chain '") + *c + "'";
  // A chain in both groups would be counted by group_of in the first only, so it is refused. A
  // letter repeated within one group does no harm.
  for (const char* c = a; *c != '\0'; ++c)
    if (std::strchr(b, *c) != nullptr) return std::string("Chain '") + *c + "' is in both groups";
  return {};
}

// Runs the surface computation over the residues whose group is in `take`
// (a bit set: 1 first group, 2 second) and returns their total area.
bool compute(ResidueModel& m, const std::vector<char>& group, int take, const SurfaceOptions* o,
             double* areas, double& total) {
  // Overwrites the flag of every residue, so the caller must save and restore them. Groups 1 and 2
  // are separate bits: take 3 lets both in, and group 0 is left out of every run.
  for (int i = 1; i <= m.nresidues; ++i) m.residues[i].flag = (group[i] & take) != 0 ? ' ' : '!';
  if (ResidueModelSurface(&m, o) != 0) return false;
  total = 0.0;
  for (int i = 1; i <= m.nresidues; ++i)
    if ((group[i] & take) != 0) {
      // Only residues taking part are written, which lets the runs for group 1 and group 2 fill
      // the same array.
      areas[i] = m.residues[i].area;
      total += m.residues[i].area;
    }
  return true;
}

int interface(ResidueModel& m, const char* a, const char* b, const SurfaceOptions* o,
              SurfaceInterface& out) {
  // Checked before any flag is changed or array allocated, so a refusal leaves nothing to undo.
  if (const std::string problem = group_problem(m, a, b); !problem.empty()) {
    std::fprintf(stderr, "? ResidueModelInterface(): %s\n", problem.c_str());
    return -1;
  }
  const auto n = static_cast<size_t>(m.nresidues) + 1;
  // The vectors can throw, so they are made before the callocs; running out of memory here then
  // leaks nothing.
  std::vector<char> flags(n, ' ');
  std::vector<char> group(n, 0);
  SurfaceInterface r{};
  r.nresidues = m.nresidues;
  // These arrays pass to the caller in out and are released with free. The zeros from calloc stand
  // for residues in neither group.
  r.group = static_cast<char*>(std::calloc(n, sizeof(char)));
  r.area_alone = static_cast<double*>(std::calloc(n, sizeof(double)));
  r.area_complex = static_cast<double*>(std::calloc(n, sizeof(double)));
  if (r.group == nullptr || r.area_alone == nullptr || r.area_complex == nullptr) {
    SurfaceInterfaceRelease(&r);
    std::fputs("? ResidueModelInterface(): Out of memory\n", stderr);
    return -1;
  }
  for (int i = 1; i <= m.nresidues; ++i) {
    flags[i] = m.residues[i].flag;
    // A residue flagged out on entry gets group 0, so compute cannot bring it back in when it
    // rewrites the flags.
    group[i] = flags[i] == '!' ? 0 : group_of(m.residues[i], a, b);
    r.group[i] = group[i];
  }
  // Each group alone, then both together; the first failure skips the remaining runs.
  const bool done = compute(m, group, 1, o, r.area_alone, r.area_a) &&
                    compute(m, group, 2, o, r.area_alone, r.area_b) &&
                    compute(m, group, 3, o, r.area_complex, r.area_ab);
  // Done before the result is looked at, so the caller's flags come back after a failed run too.
  for (int i = 1; i <= m.nresidues; ++i) m.residues[i].flag = flags[i];
  if (!done) {
    SurfaceInterfaceRelease(&r);
    std::fputs("? ResidueModelInterface(): The surface computation failed\n", stderr);
    return -1;
  }
  for (int i = 1; i <= m.nresidues; ++i) {
    const double buried = r.area_alone[i] - r.area_complex[i];
    if (group[i] == 1) r.buried_a += buried;
    if (group[i] == 2) r.buried_b += buried;
  }
  // Counts the area lost on both sides, not half of it: 5000 and 4000 alone with 7600 together
  // give 1400. It matches buried_a + buried_b up to rounding.
  r.buried = r.area_a + r.area_b - r.area_ab;
  out = r;
  return 0;
}

}  // namespace

extern "C" int SurfaceAtomMainChain(const char* atomname) {
  return atomname != nullptr && main_chain_name(atomname) ? 1 : 0;
}

extern "C" int SurfaceAtomIsPolar(const char* set, const char* resname, const char* atomname) {
  if (resname == nullptr || atomname == nullptr) return 0;
  // A negative result means the set gives no answer, and the element decides.
  const int by_set = SurfaceAtomPolar(set, resname, atomname);
  if (by_set >= 0) return by_set;
  return polar_by_element(atomname) ? 1 : 0;
}

namespace {

// out needs nresidues + 1 entries, since it is indexed like the residues and entry 0 is only
// zeroed. One PolarClasses serves the whole model, so pairs met in earlier residues are not looked
// up again.
int class_areas(const ResidueModel* model, PolarClasses& polar, ResidueClassAreas* out) {
  out[0] = ResidueClassAreas{};
  for (int i = 1; i <= model->nresidues; ++i) {
    const ModelResidue& res = model->residues[i];
    ResidueClassAreas r{};
    if (res.flag != '!') {
      for (int k = 0; k < 4; ++k)
        if (res.present[k]) add_atom(r, polar, res.name, res.mainlabel[k].name, res.mainarea[k]);
      for (int j = 0; j < res.nside; ++j) {
        // add_atom goes by the name, not by where the atom is stored, so an OXT listed here counts
        // as main chain.
        const int atom = res.firstside + j;
        add_atom(r, polar, res.name, model->sidelabel[atom].name, model->sidearea[atom]);
      }
    }
    // A residue flagged '!' gets zeros, so no old values remain in out.
    out[i] = r;
  }
  return 0;
}

bool class_areas_input(const ResidueModel* model, const ResidueClassAreas* out, const char* name) {
  // Missing side-chain areas are accepted when the model has no side-chain atoms, as they are then
  // never read.
  if (model == nullptr || out == nullptr || (model->sidearea == nullptr && model->nsidechain > 0)) {
    std::fprintf(stderr, "? %s(): No model, output or side-chain areas given\n", name);
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The class areas with polar classes from `source` (a set name or a table).
template <typename Source>
int class_areas_from(const ResidueModel* model, Source source, ResidueClassAreas* out,
                     const char* name) {
  if (!class_areas_input(model, out, name)) return -1;
  // Exceptions must not cross into C callers. If memory runs out midway, the entries of earlier
  // residues have already been written.
  try {
    // The type of source picks the constructor: a string is a set name, a table pointer is used
    // directly.
    PolarClasses polar(source);
    return class_areas(model, polar, out);
  } catch (const std::exception&) {
    std::fprintf(stderr, "? %s(): Out of memory\n", name);
    return -1;
  }
}

}  // namespace

extern "C" int ResidueModelClassAreas(const ResidueModel* model, const char* set,
                                      ResidueClassAreas* out) {
  return class_areas_from(model, set, out, "ResidueModelClassAreas");
}

extern "C" int ResidueModelClassAreasByTable(const ResidueModel* model,
                                             const SurfaceRadiusTable* table,
                                             ResidueClassAreas* out) {
  return class_areas_from(model, table, out, "ResidueModelClassAreasByTable");
}

extern "C" int ResidueModelInterface(ResidueModel* model, const char* chains_a,
                                     const char* chains_b, const SurfaceOptions* options,
                                     SurfaceInterface* out) {
  // On success out owns three arrays. Its old contents are overwritten without being freed, so an
  // earlier result must be released first.
  if (model == nullptr || chains_a == nullptr || chains_b == nullptr || out == nullptr) {
    std::fputs("? ResidueModelInterface(): No model, group or output given\n", stderr);
    return -1;
  }
  *out = SurfaceInterface{};
  try {
    return interface(*model, chains_a, chains_b, options, *out);
  } catch (const std::exception&) {
    std::fputs("? ResidueModelInterface(): Out of memory\n", stderr);
    return -1;
  }
}

// Also works on a result only partly allocated, since free accepts null; the fields are cleared at
// the end, so a second release does nothing.
extern "C" void SurfaceInterfaceRelease(SurfaceInterface* iface) {
  if (iface == nullptr) return;
  std::free(iface->group);
  std::free(iface->area_alone);
  std::free(iface->area_complex);
  *iface = SurfaceInterface{};
}
