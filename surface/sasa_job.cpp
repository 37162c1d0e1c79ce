// SasaJobRun: from a tree and a request to the rows of every residue, in the
// order the runs compute them.
#include "sasa_job.h"

#include <protkit/structfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "heap_copy.h"
#include "leerichards.h"
#include "residue_model.h"
#include "sasa_job_internal.h"
#include "selection.h"
#include "spherearea.h"
#include "surfacetables.h"
#include "team_run.h"

extern "C" const SasaJobRequest SasaJobRequestDefaults = {
    .model = 0,
    .chains = nullptr,
    .nchains = 0,
    .radii = "element",
    .radii_file = nullptr,
    .probe = RESIDUE_MODEL_PROBE,
    .depth = 3,
    .per_atom = 0,
    .classes = 0,
    .relative = nullptr,
    .separate_chains = 0,
    .interfaces = nullptr,
    .ninterfaces = 0,
    .hydrogens = 0,
    .threads = 1,
    .progress = nullptr,
    .progress_data = nullptr,
    .progress_atoms = 0,
    .messages = nullptr,
    .label = nullptr,
    .unread = nullptr,
    .nunread = 0,
    .algorithm = SASA_ALGORITHM_SPHERE,
    .slices = LEE_RICHARDS_DEFAULT_SLICES,
    .selections = nullptr,
    .nselections = 0,
    .unknown = SASA_UNKNOWN_GUESS,
    .join_models = 0,
    .team = nullptr,
};

namespace protkit::surface {
namespace {

using protkit::heap_copy;

// Fewer rows cost more to hand to a thread than they take to fill.
constexpr size_t kRowsPerThread = 256;

struct ModelDeleter {
  void operator()(ResidueModel* m) const { ResidueModelDelete(m); }
};

struct ResultDeleter {
  void operator()(SasaJobResult* r) const { SasaJobResultFree(r); }
};

// A failure to hand back: the status and its message.
struct Failure {
  SasaJobStatus status;
  std::string message;
};

// A radius set's answers, each residue and atom name asked once: the set's
// own look-up builds two names and searches two tables for every atom. The
// loader asks from the calling thread alone, so no lock is needed.
struct KnownRadii {
  std::string set;
  const SurfaceRadiusTable* table = nullptr;  // a file's table instead of the set
  std::unordered_map<std::string, double> radii;

  static double radius(const char* resname, const char* atomname, void* data) {
    auto& known = *static_cast<KnownRadii*>(data);
    std::string key(resname);
    key += ' ';
    key += atomname;
    const auto hit = known.radii.find(key);
    if (hit != known.radii.end()) return hit->second;
    const double r = known.table != nullptr
                         ? SurfaceRadiusTableRadius(known.table, resname, atomname)
                         : SurfaceRadius(known.set.c_str(), resname, atomname);
    known.radii.emplace(std::move(key), r);
    return r;
  }
};

std::string radii_of(const SasaJobRequest& q) {
  return q.radii == nullptr || q.radii[0] == '\0' ? "element" : q.radii;
}

// What is wrong with the request, or "".
std::string request_problem(const SasaJobRequest& q) {
  if (q.depth < 0 || q.depth > CAS_MAX_DEPTH)
    return "depth must lie between 0 and " + std::to_string(CAS_MAX_DEPTH) + ", not " +
           std::to_string(q.depth);
  if (q.threads < 1) return "threads must be at least 1, not " + std::to_string(q.threads);
  if (q.algorithm != SASA_ALGORITHM_SPHERE && q.algorithm != SASA_ALGORITHM_LEE_RICHARDS)
    return "algorithm must be the sphere method or Lee-Richards, not " + std::to_string(q.algorithm);
  if (q.algorithm == SASA_ALGORITHM_LEE_RICHARDS && q.slices < 1)
    return "slices must be at least 1, not " + std::to_string(q.slices);
  if (q.unknown != SASA_UNKNOWN_GUESS && q.unknown != SASA_UNKNOWN_SKIP &&
      q.unknown != SASA_UNKNOWN_HALT)
    return "unknown must be guess, skip or halt, not " + std::to_string(q.unknown);
  if (q.nselections < 0 || (q.nselections > 0 && q.selections == nullptr)) return "no selections given";
  if (!(q.probe >= 0) || !std::isfinite(q.probe))
    return "the probe radius must be a number of at least 0";
  if (q.model < 0) return "a model number is at least 1, not " + std::to_string(q.model);
  if (q.join_models && q.model > 0)
    return "join_models computes every model together: model must be 0, not " +
           std::to_string(q.model);
  if (q.relative != nullptr && q.relative[0] != '\0' && !MaxResidueAreaKnown(q.relative))
    return std::string("relative must name the table Ahmad, Miller, Sander or Wilke, not '") +
           q.relative + "'";
  const std::string radii = radii_of(q);
  if (q.radii_file != nullptr && radii != "element")
    return "radii '" + radii + "' and a radius file do not go together";
  if (radii != "element" && radii != "occupancy" && radii != "bfactor" &&
      !SurfaceRadiusSetKnown(radii.c_str()))
    return "radii must be 'element', 'occupancy', 'bfactor', 'protor', 'naccess' or 'oons', not '" +
           radii + "'";
  if (q.nchains < 0 || (q.nchains > 0 && q.chains == nullptr)) return "no chain names given";
  for (int k = 0; k < q.nchains; ++k)
    if (!SasaJobChainNameFits(q.chains[k]))
      return std::string(
                 "a chain name is a word without blanks, commas or colons (' ' for a "
                 "blank chain): '") +
             (q.chains[k] == nullptr ? "" : q.chains[k]) + "'";
  if (q.ninterfaces < 0 || (q.ninterfaces > 0 && q.interfaces == nullptr))
    return "no interfaces given";
  for (int k = 0; k < q.ninterfaces; ++k) {
    InterfaceGroups groups;
    const std::string problem =
        parse_interface(q.interfaces[k] == nullptr ? "" : q.interfaces[k], groups);
    if (!problem.empty()) return problem;
  }
  return {};
}

ModelLoadOptions load_options(const SasaJobRequest& q, KnownRadii& known) {
  ModelLoadOptions lo = ModelLoadDefaults;
  lo.messages = q.messages;
  lo.threads = q.threads;
  lo.team = q.team;
  lo.skip_hydrogens = q.hydrogens ? 0 : 1;
  const std::string radii = radii_of(q);
  if (known.table != nullptr) {
    lo.radii = MODEL_RADII_FUNCTION;
    lo.radius = KnownRadii::radius;
    lo.radius_data = &known;
  } else if (radii == "occupancy") {
    lo.radii = MODEL_RADII_OCCUPANCY;
  } else if (radii == "bfactor") {
    lo.radii = MODEL_RADII_BFACTOR;
  } else if (radii != "element") {
    lo.radii = MODEL_RADII_FUNCTION;
    known.set = radii;
    lo.radius = KnownRadii::radius;
    lo.radius_data = &known;
  }
  return lo;
}

// The chains' names as the residue model's one-byte codes. The model holds
// a chain as one byte: where every name of the model is one character the
// code is that character (the rows are what they always were); else each
// name gets a code of its own, 1 .. 255, and the view's chains carry it.
struct ChainCodes {
  std::vector<std::string> names;  // the names, by code ("" for no chain)
  std::unordered_map<std::string, char> code;

  const char* label(char c, const char* storage) const {
    return storage + offsets[static_cast<unsigned char>(c)];
  }
  std::vector<size_t> offsets = std::vector<size_t>(256, 0);
  bool long_names = false;  // the codes are not the names' characters
};

std::string chain_label(const pdb_chain& c) {
  return c.name != nullptr && c.name[0] != '\0' ? std::string(c.name) : std::string(1, c.chain_id);
}

// Fills `codes` for the view's chains, sets their chain_id to the codes, and
// returns the storage every name stands in (the result's names).
char* code_chains(pdb_entry& view, int model, std::vector<pdb_chain>& own, ChainCodes& codes) {
  bool one_letter = true;
  for (int c = 0; c < view.nchains; ++c)
    if (view.chains[c].model == model && chain_label(view.chains[c]).size() != 1)
      one_letter = false;
  std::vector<std::string> order;
  codes.long_names = !one_letter;
  if (!one_letter) {
    own.assign(view.chains, view.chains + view.nchains);
    for (pdb_chain& ch : own) {
      if (ch.model != model) continue;
      const std::string name = chain_label(ch);
      auto hit = codes.code.find(name);
      if (hit == codes.code.end()) {
        if (order.size() >= 255)
          throw Failure{SASA_JOB_BAD_REQUEST,
                        "the surface job holds at most 255 chains of long names in a model"};
        order.push_back(name);
        hit = codes.code.emplace(name, static_cast<char>(order.size())).first;
      }
      ch.chain_id = hit->second;
    }
    view.chains = own.data();
  }
  // Every one-byte text first (as the rows of one-letter files point to
  // them), then the long names.
  size_t size = 512;
  for (const auto& n : order) size += n.size() + 1;
  char* storage = static_cast<char*>(std::calloc(size, 1));
  if (storage == nullptr) throw std::bad_alloc();
  for (int c = 0; c < 256; ++c) {
    storage[2 * c] = static_cast<char>(c);
    codes.offsets[static_cast<size_t>(c)] = static_cast<size_t>(2 * c);
  }
  size_t at = 512;
  for (size_t k = 0; k < order.size(); ++k) {
    std::memcpy(storage + at, order[k].c_str(), order[k].size() + 1);
    codes.offsets[k + 1] = at;
    at += order[k].size() + 1;
  }
  // The coded chains carry their names too, for the loader's messages.
  for (pdb_chain& ch : own)
    if (ch.model == model)
      ch.name = storage + codes.offsets[static_cast<unsigned char>(ch.chain_id)];
  if (one_letter)
    for (int c = 0; c < view.nchains; ++c)
      if (view.chains[c].model == model)
        codes.code.emplace(chain_label(view.chains[c]), view.chains[c].chain_id);
  return storage;
}

// The code of a name asked for, or 0 when the model has no such chain.
char code_of(const ChainCodes& codes, const std::string& name) {
  const auto hit = codes.code.find(name);
  return hit == codes.code.end() ? '\0' : hit->second;
}

// The chain codes of the model, in order.
std::string model_chain_ids(const ResidueModel& m) {
  std::string ids;
  for (int i = 1; i <= m.nresidues; ++i)
    if (ids.find(m.residues[i].chain_id) == std::string::npos) ids += m.residues[i].chain_id;
  return ids;
}

// The atoms of the residues that take part in the computation.
int atom_count(const ResidueModel& m) {
  int n = 0;
  for (int i = 1; i <= m.nresidues; ++i) {
    const ModelResidue& r = m.residues[i];
    if (r.flag == '!') continue;
    n += r.nside;
    for (char present : r.present) n += present ? 1 : 0;
  }
  return n;
}

// The PDB_UNREAD_ fields that the surface needs: the coordinates, and the
// column the radii come from.
int fields_in_use(const std::string& radii) {
  if (radii == "occupancy") return PDB_UNREAD_COORDINATES | PDB_UNREAD_OCCUPANCY;
  if (radii == "bfactor") return PDB_UNREAD_COORDINATES | PDB_UNREAD_BFACTOR;
  return PDB_UNREAD_COORDINATES;
}

std::string unread_what(const std::string& radii) {
  if (radii == "occupancy") return "coordinates or occupancy (the radii)";
  if (radii == "bfactor") return "coordinates or B-factors (the radii)";
  return "coordinates";
}

// How many atoms that take part (of the model's chains `chains`, whose
// identifiers are wanted) have a field the surface needs unread: such an
// atom would sit at 0 instead of its place.
int unreadable_in_use(const pdb_entry& entry, const std::vector<int>& chains,
                      const SasaJobRequest& q, const std::string& wanted,
                      const std::vector<char>& chain_codes) {
  if (q.unread == nullptr || q.nunread <= 0) return 0;
  const int fields = fields_in_use(radii_of(q));
  std::vector<char> in_use(static_cast<size_t>(std::max(entry.nchains, 0)), 0);
  for (size_t k = 0; k < chains.size(); ++k)
    if (wanted.empty() || wanted.find(chain_codes[k]) != std::string::npos)
      in_use[static_cast<size_t>(chains[k])] = 1;
  int count = 0;
  for (int k = 0; k < q.nunread; ++k) {
    const pdb_unread& u = q.unread[k];
    if ((u.fields & fields) == 0 || u.chain < 0 || u.chain >= entry.nchains) continue;
    if (!in_use[static_cast<size_t>(u.chain)]) continue;
    const pdb_chain& ch = entry.chains[u.chain];
    if (u.atom < 0 || u.atom >= ch.natoms) continue;
    if (!q.hydrogens && pdb_atom_is_hydrogen(&ch.atoms[u.atom])) continue;
    ++count;
  }
  return count;
}

// Runs fn(from, to) over parts of [0, n), on up to `threads` threads (the
// team's, when one is lent).
template <typename Fn>
void for_parts(size_t n, int threads, const thread_team* team, Fn&& fn) {
  team = protkit::shared_team(team);
  if (team != nullptr) threads = team->threads;
  size_t parts = std::min(static_cast<size_t>(threads < 1 ? 1 : threads), n / kRowsPerThread);
  if (parts <= 1) {
    fn(size_t{0}, n);
    return;
  }
  const size_t step = (n + parts - 1) / parts;
  if (team != nullptr) {
    protkit::team_run(*team, parts, [&](size_t p) {
      const size_t from = p * step, to = std::min(n, from + step);
      if (from < to) fn(from, to);
    });
    return;
  }
  std::vector<std::thread> helpers;
  for (size_t p = 1; p < parts; ++p) {
    const size_t from = p * step, to = std::min(n, from + step);
    if (from >= to) break;
    try {
      helpers.emplace_back([&fn, from, to] { fn(from, to); });
    } catch (...) {
      fn(from, to);  // the system refused a thread: this one does the part
    }
  }
  fn(size_t{0}, std::min(n, step));
  for (auto& t : helpers) t.join();
}

struct Rows {
  std::vector<SasaJobResidue> residues;
  std::vector<SasaJobAtom> atoms;
  std::vector<Selection*> selections;  // parsed, the job's to release
  std::vector<double> selected;        // their areas so far
  ~Rows() {
    for (Selection* s : selections) SelectionDelete(s);
  }
};

// Adds the areas of the computed residues' atoms to the selections' sums.
template <typename Chosen>
void add_selections(const ResidueModel& model, const Chosen& chosen, Rows& rows) {
  if (rows.selections.empty()) return;
  for (int i = 1; i <= model.nresidues; ++i) {
    const ModelResidue& r = model.residues[i];
    if (!chosen(r)) continue;
    const char chain[2] = {r.chain_id, '\0'};
    auto add = [&](const char* name, double area) {
      const SelectionAtom atom{chain, r.res_num, r.ins_code, r.name, name, nullptr};
      for (size_t k = 0; k < rows.selections.size(); ++k)
        if (SelectionMatches(rows.selections[k], &atom)) rows.selected[k] += area;
    };
    for (int k = 0; k < 4; ++k)
      if (r.present[k]) add(r.mainlabel[k].name, r.mainarea[k]);
    for (int j = 0; j < r.nside; ++j)
      add(model.sidelabel[r.firstside + j].name,
          model.sidearea != nullptr ? model.sidearea[r.firstside + j] : 0.0);
  }
}

// Copies a name into a record's field, cut to fit with its terminator.
void copy_name(char* to, size_t size, const char* from) {
  size_t n = 0;
  for (; n + 1 < size && from[n] != '\0'; ++n) to[n] = from[n];
  to[n] = '\0';
}

// Computes the residues of the chains `ids` (all when empty) as if the
// model held nothing else: the others are flagged '!', which makes them
// cover nothing. Appends the computed residues to `rows`.
std::string compute_into(const SasaJobRequest& q, const SurfaceRadiusTable* table,
                         ResidueModel& model, const std::string& ids, const char* names,
                         const ChainCodes& codes, Rows& rows) {
  auto chosen = [&](const ModelResidue& r) {
    return ids.empty() || ids.find(r.chain_id) != std::string::npos;
  };
  for (int i = 1; i <= model.nresidues; ++i)
    model.residues[i].flag = chosen(model.residues[i]) ? ' ' : '!';
  SurfaceOptions so = SurfaceDefaults;
  so.depth = q.depth;
  so.probe = q.probe;
  so.threads = q.threads;
  so.team = q.team;
  if (q.progress != nullptr && atom_count(model) > q.progress_atoms) {
    so.progress = q.progress;
    so.progress_data = q.progress_data;
  }
  if (q.algorithm == SASA_ALGORITHM_LEE_RICHARDS) {
    LeeRichardsOptions lr = LeeRichardsDefaults;
    lr.slices = q.slices;
    lr.probe = q.probe;
    lr.threads = q.threads;
    lr.progress = so.progress;
    lr.progress_data = so.progress_data;
    if (ResidueModelLeeRichards(&model, &lr) != 0) return "the surface computation ran out of memory";
  } else if (ResidueModelSurface(&model, &so) != 0) {
    return "the surface computation ran out of memory";
  }
  add_selections(model, chosen, rows);

  std::vector<int> picked;  // the residues computed, in order
  picked.reserve(static_cast<size_t>(model.nresidues));
  for (int i = 1; i <= model.nresidues; ++i)
    if (chosen(model.residues[i])) picked.push_back(i);
  const size_t before = rows.residues.size();
  rows.residues.resize(before + picked.size());
  // Each residue's first atom row, so that the parts fill rows apart.
  const size_t atoms_before = rows.atoms.size();
  size_t natoms = 0;
  std::vector<size_t> first_atom(picked.size());
  for (size_t n = 0; n < picked.size(); ++n) {
    const ModelResidue& res = model.residues[picked[n]];
    first_atom[n] = atoms_before + natoms;
    if (!q.per_atom) continue;
    natoms += static_cast<size_t>(res.nside);
    for (char present : res.present) natoms += present ? 1 : 0;
  }
  rows.atoms.resize(atoms_before + natoms);
  const std::string radii = radii_of(q);
  const bool relative = q.relative != nullptr && q.relative[0] != '\0';
  std::atomic<bool> failed{false};
  for_parts(picked.size(), q.threads, q.team, [&](size_t from, size_t to) {
    if (from == to) return;
    // The polar classes of the radius set when it has them (by element
    // otherwise), for the part's residues: the model seen from its first.
    ResidueModel view = model;
    view.residues = model.residues + (picked[from] - 1);
    view.nresidues = picked[to - 1] - picked[from] + 1;
    std::vector<ResidueClassAreas> classes(static_cast<size_t>(view.nresidues) + 1);
    const int status =
        !q.classes ? 0
        : table != nullptr ? ResidueModelClassAreasByTable(&view, table, classes.data())
                           : ResidueModelClassAreas(&view, radii.c_str(), classes.data());
    if (status != 0) {
      failed = true;
      return;
    }
    for (size_t n = from; n < to; ++n) {
      const int i = picked[n];
      const ModelResidue& res = model.residues[i];
      SasaJobResidue& row = rows.residues[before + n];
      row = SasaJobResidue{};
      row.chain = codes.label(res.chain_id, names);
      row.resnum = res.res_num;
      row.icode = res.ins_code;
      copy_name(row.resname, sizeof row.resname, res.name);
      row.area = res.area;
      row.relative = std::numeric_limits<double>::quiet_NaN();
      if (relative) {
        const double max = MaxResidueArea(q.relative, res.name);
        if (max > 0) row.relative = res.area / max;
      }
      row.classes = classes[static_cast<size_t>(i - picked[from] + 1)];
      row.first_atom = static_cast<int>(first_atom[n]);
      if (!q.per_atom) continue;
      size_t a = first_atom[n];
      auto add = [&](const ModelAtomLabel& label, double area, const ModelAtom& at) {
        SasaJobAtom& atom = rows.atoms[a++];
        atom.residue = static_cast<int>(before + n);
        copy_name(atom.name, sizeof atom.name, label.name);
        atom.serial = label.serial;
        atom.area = area;
        atom.x = at.x;
        atom.y = at.y;
        atom.z = at.z;
        atom.radius = at.radius;
      };
      for (int k = 0; k < 4; ++k)
        if (res.present[k]) add(res.mainlabel[k], res.mainarea[k], res.mainatom[k]);
      for (int j = 0; j < res.nside; ++j) {
        const int s = res.firstside + j;
        add(model.sidelabel[s], model.sidearea[s], model.sidechain[s]);
      }
      row.natoms = static_cast<int>(a - first_atom[n]);
    }
  });
  return failed ? "the surface computation ran out of memory" : std::string();
}

// One interface over the model as the runs left it (its flags are restored
// after).
std::string compute_interface(ResidueModel& model, const SasaJobRequest& q,
                              const InterfaceGroups& groups, const char* names,
                              const ChainCodes& codes, SasaJobInterface& out) {
  SurfaceOptions so = SurfaceDefaults;
  so.depth = q.depth;
  so.probe = q.probe;
  so.threads = q.threads;
  so.team = q.team;
  // Chains of long names are codes to the model, whose message would show
  // the code: a chain that takes no part is named here instead.
  if (codes.long_names)
    for (const char c : groups.a + groups.b) {
      bool taking_part = false;
      for (int i = 1; i <= model.nresidues && !taking_part; ++i)
        taking_part = model.residues[i].chain_id == c && model.residues[i].flag != '!';
      if (!taking_part)
        return "the interface " + groups.text + " could not be computed: chain '" +
               codes.label(c, names) + "' is left out of the computation";
    }
  SurfaceInterface iface{};
  if (ResidueModelInterface(&model, groups.a.c_str(), groups.b.c_str(), &so, &iface) != 0)
    return "the interface " + groups.text + " could not be computed";
  std::vector<SasaJobInterfaceResidue> rows;
  try {
    for (int i = 1; i <= model.nresidues; ++i) {
      if (iface.group[i] == 0) continue;
      const ModelResidue& r = model.residues[i];
      SasaJobInterfaceResidue row{};
      row.chain = codes.label(r.chain_id, names);
      row.resnum = r.res_num;
      row.icode = r.ins_code;
      copy_name(row.resname, sizeof row.resname, r.name);
      row.group = iface.group[i];
      row.alone = iface.area_alone[i];
      row.complex = iface.area_complex[i];
      row.buried = iface.area_alone[i] - iface.area_complex[i];
      rows.push_back(row);
    }
    out.text = heap_copy(groups.text);
    out.group_a = heap_copy(groups.a_text);
    out.group_b = heap_copy(groups.b_text);
    out.residues = heap_copy(rows);
  } catch (...) {
    SurfaceInterfaceRelease(&iface);
    throw;
  }
  out.nresidues = static_cast<int>(rows.size());
  out.area_a = iface.area_a;
  out.area_b = iface.area_b;
  out.area_ab = iface.area_ab;
  out.buried_a = iface.buried_a;
  out.buried_b = iface.buried_b;
  out.buried = iface.buried;
  SurfaceInterfaceRelease(&iface);
  return {};
}

// The runs of consecutive residues of one chain, with their sums.
std::vector<SasaJobChain> chain_runs(const std::vector<SasaJobResidue>& residues) {
  std::vector<SasaJobChain> runs;
  size_t i = 0;
  while (i < residues.size()) {
    size_t j = i;
    double total = 0;
    while (j < residues.size() && residues[j].chain == residues[i].chain)
      total += residues[j++].area;
    runs.push_back({residues[i].chain, static_cast<int>(i), static_cast<int>(j - i), total});
    i = j;
  }
  return runs;
}

// The work itself; a failure is thrown as a Failure, no room as bad_alloc.
void run(const pdb_entry& whole, const SasaJobRequest& q, SasaJobResult& result) {
  if (const std::string problem = request_problem(q); !problem.empty())
    throw Failure{SASA_JOB_BAD_REQUEST, problem};
  const std::string label = q.label == nullptr ? "the structure" : q.label;

  // The chosen model: the tree's own for the first, else a view of the
  // chains of model N (the records are shared, not copied).
  std::vector<int> chains;  // indices of the model's chains in the tree
  // (A tree built by hand may hold no chain array whatever nchains says.)
  const int nchains = whole.chains != nullptr ? whole.nchains : 0;
  const int model_number = q.model > 0 ? q.model : (nchains > 0 ? whole.chains[0].model : 1);
  for (int c = 0; c < nchains; ++c)
    if (q.join_models || whole.chains[c].model == model_number) chains.push_back(c);
  const std::string which =
      q.join_models ? std::string("the joined models")
      : q.model > 0 ? "model " + std::to_string(q.model)
                    : std::string("the first model");
  if (q.model > 0 && chains.empty())
    throw Failure{SASA_JOB_NO_MODEL, "no model " + std::to_string(q.model) + " in " + label};
  std::vector<pdb_chain> view_chains;
  pdb_entry view = whole;
  view.nchains = nchains;
  if (q.model > 0 || q.join_models) {
    // Joined, every chain is read as one of the first model's.
    for (int c : chains) {
      view_chains.push_back(whole.chains[c]);
      if (q.join_models) view_chains.back().model = model_number;
    }
    view.chains = view_chains.data();
    view.nchains = static_cast<int>(view_chains.size());
  }
  result.model = q.join_models ? 0 : model_number;
  // The loader reads the first model of the view: its chains get codes.
  const int first_model = view.nchains > 0 ? view.chains[0].model : 0;
  ChainCodes codes;
  std::vector<pdb_chain> coded;
  std::free(result.names);
  result.names = nullptr;
  result.names = code_chains(view, first_model, coded, codes);
  std::vector<char> chain_codes;  // the code of each of `chains`, in order
  for (size_t k = 0; k < chains.size(); ++k)
    chain_codes.push_back(
        view.chains[q.model > 0 || q.join_models ? static_cast<int>(k) : chains[k]].chain_id);

  // A radius file is read once and serves the loader and the classes.
  struct TableRelease {
    void operator()(SurfaceRadiusTable* t) const { SurfaceRadiusTableFree(t); }
  };
  std::unique_ptr<SurfaceRadiusTable, TableRelease> table;
  if (q.radii_file != nullptr) {
    char* why = nullptr;
    table.reset(SurfaceRadiusTableRead(q.radii_file, &why));
    if (!table) {
      const std::string message = why != nullptr ? why : "cannot read the radius file";
      std::free(why);
      throw Failure{SASA_JOB_BAD_RADII_FILE, message};
    }
  }
  KnownRadii known;
  known.table = table.get();
  const ModelLoadOptions lo = load_options(q, known);
  // Atoms that the radius set or file does not classify, when they are not
  // to be guessed: the job fails at the first, or a copy of the model's
  // chains without them goes to the loader.
  std::vector<pdb_chain> known_chains;
  std::vector<std::vector<pdb_atom>> known_atoms;
  if (q.unknown != SASA_UNKNOWN_GUESS && lo.radii == MODEL_RADII_FUNCTION) {
    const std::string source = q.radii_file != nullptr ? std::string("the radius file ") + q.radii_file
                                                       : "the radius set " + radii_of(q);
    std::FILE* notes = q.messages != nullptr ? q.messages : stderr;
    std::unordered_map<std::string, bool> told;
    known_chains.assign(view.chains, view.chains + view.nchains);
    known_atoms.resize(known_chains.size());
    for (size_t c = 0; c < known_chains.size(); ++c) {
      const pdb_chain& ch = view.chains[c];
      for (int a = 0; a < ch.natoms; ++a) {
        const pdb_atom& at = ch.atoms[a];
        const bool left_out = !q.hydrogens && pdb_atom_is_hydrogen(&at);
        // (The residue's name as the loader gives it.)
        const char* resname = at.hetatm != 0 && at.res_code == 'X' && at.res_name[0] != '\0'
                                  ? at.res_name
                                  : aa_code13(at.res_code);
        if (left_out || KnownRadii::radius(resname, at.name, &known) >= 0) {
          known_atoms[c].push_back(at);
          continue;
        }
        const std::string atom = std::string(resname) + " " + at.name;
        if (q.unknown == SASA_UNKNOWN_HALT)
          throw Failure{SASA_JOB_UNKNOWN_ATOM, "atom " + atom + " (residue " +
                                                   std::to_string(at.res_num) + ") of " + label +
                                                   " is not in " + source};
        if (!told[atom]) std::fprintf(notes, "! SasaJobRun: leaving out unknown atom %s\n", atom.c_str());
        told[atom] = true;
      }
      known_chains[c].atoms = known_atoms[c].data();
      known_chains[c].natoms = static_cast<int>(known_atoms[c].size());
    }
    view.chains = known_chains.data();
  }
  std::unique_ptr<ResidueModel, ModelDeleter> model(ResidueModelRead(&view, &lo));
  if (!model) throw Failure{SASA_JOB_CANNOT_LOAD, "cannot hold the structure of " + label};
  // Placeholder main atoms must stay without surface with any probe.
  if (q.probe != RESIDUE_MODEL_PROBE)
    for (int i = 1; i <= model->nresidues; ++i)
      for (int k = 0; k < 4; ++k)
        if (!model->residues[i].present[k]) model->residues[i].mainatom[k].radius = -q.probe;

  const std::string present = model_chain_ids(*model);
  if (present.empty()) throw Failure{SASA_JOB_NO_ATOMS, "no atoms in " + which + " of " + label};
  std::string wanted;
  for (int k = 0; k < q.nchains; ++k) {
    const char c = code_of(codes, q.chains[k]);
    if (c == '\0' || present.find(c) == std::string::npos)
      throw Failure{SASA_JOB_NO_CHAIN,
                    std::string("no chain '") + q.chains[k] + "' in " + which + " of " + label};
    wanted += c;
  }
  std::vector<char*> left_out;
  if (!wanted.empty())
    for (char c : present)
      if (wanted.find(c) == std::string::npos)
        left_out.push_back(result.names + codes.offsets[static_cast<unsigned char>(c)]);
  result.left_out = heap_copy(left_out);
  result.nleft_out = static_cast<int>(left_out.size());
  result.selected = 1;

  const int unplaced = unreadable_in_use(whole, chains, q, wanted, chain_codes);
  if (unplaced > 0)
    throw Failure{SASA_JOB_UNREADABLE,
                  "cannot compute the surface: " + std::to_string(unplaced) + " atom" +
                      (unplaced == 1 ? "" : "s") + " of " + label +
                      (unplaced == 1 ? " has unreadable " : " have unreadable ") +
                      unread_what(radii_of(q))};
  std::vector<InterfaceGroups> asked(static_cast<size_t>(q.ninterfaces));
  for (size_t k = 0; k < asked.size(); ++k) {
    parse_interface(q.interfaces[k], asked[k]);  // checked with the request
    auto coded_group = [&](const std::vector<std::string>& names) {
      std::string ids;
      for (const std::string& n : names) {
        const char c = code_of(codes, n);
        if (c == '\0' || present.find(c) == std::string::npos)
          throw Failure{SASA_JOB_NO_INTERFACE_CHAIN,
                        "no chain '" + n + "' in " + which + " of " + label};
        ids += c;
      }
      return ids;
    };
    asked[k].a = coded_group(asked[k].a_names);
    asked[k].b = coded_group(asked[k].b_names);
  }

  // One run over the chosen chains together, or one run per chain.
  std::vector<std::string> runs;
  if (q.separate_chains) {
    const std::string selected = wanted.empty() ? present : wanted;
    for (char c : present)
      if (selected.find(c) != std::string::npos) runs.emplace_back(1, c);
  } else {
    runs.push_back(wanted);  // empty: all chains
  }
  Rows rows;
  for (int k = 0; k < q.nselections; ++k) {
    char* why = nullptr;
    Selection* sel = SelectionParse(q.selections[k] != nullptr ? q.selections[k] : "", &why);
    if (sel == nullptr) {
      const std::string message = std::string("bad selection '") +
                                  (q.selections[k] != nullptr ? q.selections[k] : "") + "': " +
                                  (why != nullptr ? why : "out of memory");
      std::free(why);
      throw Failure{SASA_JOB_BAD_SELECTION, message};
    }
    rows.selections.push_back(sel);
    rows.selected.push_back(0.0);
  }
  for (const auto& ids : runs)
    if (const std::string problem =
            compute_into(q, table.get(), *model, ids, result.names, codes, rows);
        !problem.empty())
      throw Failure{SASA_JOB_OUT_OF_MEMORY, problem};
  result.residues = heap_copy(rows.residues);
  result.nresidues = static_cast<int>(rows.residues.size());
  result.atoms = heap_copy(rows.atoms);
  result.natoms = static_cast<int>(rows.atoms.size());
  const std::vector<SasaJobChain> blocks = chain_runs(rows.residues);
  result.chains = heap_copy(blocks);
  result.nchains = static_cast<int>(blocks.size());
  result.total = 0;
  for (const auto& r : rows.residues) result.total += r.area;
  if (!rows.selections.empty()) {
    result.selections = static_cast<SasaJobSelection*>(
        std::calloc(rows.selections.size(), sizeof(SasaJobSelection)));
    if (result.selections == nullptr) throw std::bad_alloc();
    for (size_t k = 0; k < rows.selections.size(); ++k) {
      result.selections[k].name = heap_text(SelectionName(rows.selections[k]));
      result.selections[k].area = rows.selected[k];
      result.nselections = static_cast<int>(k) + 1;
      if (result.selections[k].name == nullptr) throw std::bad_alloc();
    }
  }

  if (!asked.empty()) {
    result.interfaces =
        static_cast<SasaJobInterface*>(std::calloc(asked.size(), sizeof(SasaJobInterface)));
    if (result.interfaces == nullptr) throw std::bad_alloc();
    for (size_t k = 0; k < asked.size(); ++k) {
      const std::string problem =
          compute_interface(*model, q, asked[k], result.names, codes, result.interfaces[k]);
      result.ninterfaces = static_cast<int>(k) + (problem.empty() ? 1 : 0);
      if (!problem.empty()) throw Failure{SASA_JOB_INTERFACE_FAILED, problem};
    }
  }
}

// Sets the failure into the result, or NULL when even that finds no room.
SasaJobResult* failed(std::unique_ptr<SasaJobResult, ResultDeleter> result, SasaJobStatus status,
                      const std::string& message) {
  result->status = status;
  std::free(result->message);
  result->message = heap_text(message);
  if (result->message == nullptr) return nullptr;
  return result.release();
}

}  // namespace
}  // namespace protkit::surface

extern "C" int* SasaJobModelNumbers(const pdb_entry* entry, int* count) {
  *count = 0;
  if (entry == nullptr || entry->chains == nullptr || entry->nchains <= 0) return nullptr;
  std::vector<int> numbers;
  for (int c = 0; c < entry->nchains; ++c)
    if (std::find(numbers.begin(), numbers.end(), entry->chains[c].model) == numbers.end())
      numbers.push_back(entry->chains[c].model);
  int* out = static_cast<int*>(std::malloc(numbers.size() * sizeof(int)));
  if (out == nullptr) return nullptr;
  std::copy(numbers.begin(), numbers.end(), out);
  *count = static_cast<int>(numbers.size());
  return out;
}

extern "C" SasaJobResult* SasaJobRun(const pdb_entry* entry, const SasaJobRequest* request) {
  using namespace protkit::surface;
  std::unique_ptr<SasaJobResult, ResultDeleter> result(
      static_cast<SasaJobResult*>(std::calloc(1, sizeof(SasaJobResult))));
  if (!result) return nullptr;
  // Every chain name the model can hold, each a text of its own character.
  result->names = static_cast<char*>(std::calloc(512, 1));
  if (result->names == nullptr) return nullptr;
  for (int c = 0; c < 256; ++c) result->names[2 * c] = static_cast<char>(c);
  const SasaJobRequest& q = request == nullptr ? SasaJobRequestDefaults : *request;
  try {
    if (entry == nullptr)
      return failed(std::move(result), SASA_JOB_BAD_REQUEST, "no structure given");
    run(*entry, q, *result);
    result->status = SASA_JOB_OK;
    return result.release();
  } catch (const Failure& f) {
    return failed(std::move(result), f.status, f.message);
  } catch (...) {
    return failed(std::move(result), SASA_JOB_OUT_OF_MEMORY, "out of memory");
  }
}
