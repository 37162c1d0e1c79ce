// Fills the residue model from the chains of a structure read by structfile.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <protkit/structfile.h>

#include "residue_model.h"
#include "residue_model_store.h"
#include "team_run.h"

extern "C" const ModelLoadOptions ModelLoadDefaults = {
    nullptr, MODEL_RADII_ELEMENT, nullptr, nullptr, nullptr, 0, 0, nullptr};

namespace {

constexpr const char* kMainNames[4] = {"N", "CA", "C", "O"};

// The slot of N, CA, C or O, else -1; by the letters, as this runs for
// every atom.
int main_slot(const char* name) {
  switch (name[0]) {
    case 'N':
      return name[1] == '\0' ? 0 : -1;
    case 'C':
      if (name[1] == '\0') return 2;
      return name[1] == 'A' && name[2] == '\0' ? 1 : -1;
    case 'O':
      return name[1] == '\0' ? 3 : -1;
    default:
      return -1;
  }
}

// A residue as the split finds it: where its atoms are in its chain, and
// where its side-chain atoms stand in the split's list of them.
struct PendingResidue {
  const pdb_chain* chain;
  int first_atom;  // index in the chain's atom array
  int main_atom[4];
  int first_side;  // index in Split::side_atoms
  int nside;
};

struct Split {
  std::vector<PendingResidue> residues;
  std::vector<int> side_atoms;  // indices in their chains' atom arrays, residue after residue
};

// The chains of the first model: every chain whose model number is that of
// the first chain, the pieces of a chain that TER records split and a chain
// identifier that comes back within the model included.
std::vector<const pdb_chain*> selected_chains(const pdb_entry& entry, const char* wanted) {
  std::vector<const pdb_chain*> out;
  if (entry.nchains <= 0 || entry.chains == nullptr) return out;
  const int first_model = entry.chains[0].model;
  const bool all = wanted == nullptr || wanted[0] == 0;
  for (int c = 0; c < entry.nchains; ++c) {
    const pdb_chain& ch = entry.chains[c];
    if (ch.model != first_model || ch.natoms <= 0) continue;
    if (all || std::strchr(wanted, ch.chain_id) != nullptr) out.push_back(&ch);
  }
  return out;
}

Split split_residues(const std::vector<const pdb_chain*>& chains, bool skip_hydrogens) {
  Split split;
  size_t atoms = 0;
  for (const pdb_chain* ch : chains) atoms += static_cast<size_t>(ch->natoms);
  // Most atoms are side chain; one reservation holds them all.
  split.side_atoms.reserve(atoms);
  for (const pdb_chain* ch : chains) {
    int last = -1;  // the atom kept before this one
    for (int a = 0; a < ch->natoms; ++a) {
      const pdb_atom& atom = ch->atoms[a];
      // The reader's own rule, so that leaving hydrogens out here or there
      // keeps the same atoms.
      if (skip_hydrogens && pdb_atom_is_hydrogen(&atom)) continue;
      const bool starts = last < 0 || atom.res_num != ch->atoms[last].res_num ||
                          atom.ins_code != ch->atoms[last].ins_code ||
                          atom.res_code != ch->atoms[last].res_code;
      last = a;
      if (starts) {
        if (!split.residues.empty()) {
          PendingResidue& done = split.residues.back();
          done.nside = static_cast<int>(split.side_atoms.size()) - done.first_side;
        }
        split.residues.push_back(
            PendingResidue{ch, a, {-1, -1, -1, -1}, static_cast<int>(split.side_atoms.size()), 0});
      }
      PendingResidue& res = split.residues.back();
      const int slot = main_slot(atom.name);
      // A second atom of a main-chain name is kept, as side chain.
      if (slot >= 0 && res.main_atom[slot] < 0)
        res.main_atom[slot] = a;
      else
        split.side_atoms.push_back(a);
    }
  }
  if (!split.residues.empty()) {
    PendingResidue& done = split.residues.back();
    done.nside = static_cast<int>(split.side_atoms.size()) - done.first_side;
  }
  return split;
}

// The split of split_residues, chain by chain on the team's threads when
// one is lent and the chains hold enough atoms to share: each chain alone,
// then the pieces put together in chain order, their side-chain indices
// moved on by the atoms of the chains before. The same split either way.
Split split_on_team(const std::vector<const pdb_chain*>& chains, bool skip_hydrogens,
                    const ModelLoadOptions& options) {
  // Fewer atoms than this are split sooner than a run on the team starts.
  constexpr size_t kAtomsToShare = 16384;
  const thread_team* team = protkit::shared_team(options.team);
  size_t atoms = 0;
  for (const pdb_chain* ch : chains) atoms += static_cast<size_t>(ch->natoms);
  if (team == nullptr || chains.size() < 2 || atoms < kAtomsToShare)
    return split_residues(chains, skip_hydrogens);
  std::vector<Split> pieces(chains.size());
  protkit::team_run(*team, chains.size(),
                    [&](size_t k) { pieces[k] = split_residues({chains[k]}, skip_hydrogens); });
  std::vector<size_t> first_residue(chains.size() + 1, 0), first_side(chains.size() + 1, 0);
  for (size_t k = 0; k < chains.size(); ++k) {
    first_residue[k + 1] = first_residue[k] + pieces[k].residues.size();
    first_side[k + 1] = first_side[k] + pieces[k].side_atoms.size();
  }
  Split split;
  split.residues.resize(first_residue.back());
  split.side_atoms.resize(first_side.back());
  protkit::team_run(*team, chains.size(), [&](size_t k) {
    const Split& piece = pieces[k];
    PendingResidue* to = split.residues.data() + first_residue[k];
    for (const PendingResidue& r : piece.residues) {
      *to = r;
      to->first_side += static_cast<int>(first_side[k]);
      ++to;
    }
    std::copy(piece.side_atoms.begin(), piece.side_atoms.end(),
              split.side_atoms.begin() + static_cast<std::ptrdiff_t>(first_side[k]));
  });
  return split;
}

std::FILE* warnings(const ModelLoadOptions& o) {
  return o.messages != nullptr ? o.messages : stderr;
}

// Radii of elements that come as ligands and ions, for atoms whose element
// column names them: Bondi's van der Waals radii (J. Phys. Chem. 68, 441,
// 1964), calcium's from Mantina et al. (J. Phys. Chem. A 113, 5806, 2009),
// which Bondi lacks.  Elements named by no case here take the default:
// -1 then. By the letters, as this runs for every atom.
double hetero_element_radius(const char* e) {
  if (e[0] == '\0') return -1.0;
  if (e[1] == '\0') {
    switch (e[0]) {
      case 'F':
        return 1.47;
      case 'I':
        return 1.98;
      case 'K':
        return 2.75;
      default:
        return -1.0;
    }
  }
  if (e[2] != '\0') return -1.0;
  switch (e[0] << 8 | e[1]) {
    case 'C' << 8 | 'L':
      return 1.75;
    case 'B' << 8 | 'R':
      return 1.85;
    case 'S' << 8 | 'E':
      return 1.90;
    case 'N' << 8 | 'A':
      return 2.27;
    case 'M' << 8 | 'G':
      return 1.73;
    case 'C' << 8 | 'A':
      return 2.31;
    case 'N' << 8 | 'I':
      return 1.63;
    case 'C' << 8 | 'U':
      return 1.40;
    case 'Z' << 8 | 'N':
      return 1.39;
    default:
      return -1.0;
  }
}

// The element radius of an atom: by its element when the file gives one
// (deuterium that of hydrogen; the ligand and ion elements above their
// own), else by its name.
double element_radius(const pdb_atom& atom) {
  if (atom.element[0] == '\0') return ModelElementRadius(atom.name);
  if (const double r = hetero_element_radius(atom.element); r > 0) return r;
  if (atom.element[1] == '\0')
    return ModelElementRadius(atom.element[0] == 'D' ? "H" : atom.element);
  return ModelElementRadius("X");
}

// The radius of an atom by the column or the element, for every choice but
// a radius function.
double column_radius(const ModelLoadOptions& o, const pdb_atom& atom) {
  switch (o.radii) {
    case MODEL_RADII_OCCUPANCY:
      return atom.occupancy;
    case MODEL_RADII_BFACTOR:
      return atom.b_factor;
    default:
      return element_radius(atom);
  }
}

bool uses_function(const ModelLoadOptions& o) {
  return o.radii == MODEL_RADII_FUNCTION && o.radius != nullptr;
}

// The radius function's answer, or the element radius (named once per
// residue and atom name) when it knows the atom not.
class FunctionRadius {
 public:
  explicit FunctionRadius(const ModelLoadOptions& o) : options_(o) {}

  double operator()(const pdb_atom& atom, const char* resname) {
    const double r = options_.radius(resname, atom.name, options_.radius_data);
    if (r >= 0) return r;
    const double fallback = element_radius(atom);
    if (warned_.insert(std::string(resname) + " " + atom.name).second)
      std::fprintf(warnings(options_),
                   "! ResidueModelLoad: no radius for %s %s, using %.2f by element\n", resname,
                   atom.name, fallback);
    return fallback;
  }

 private:
  const ModelLoadOptions& options_;
  std::set<std::string> warned_;
};

// The name as snprintf "%s" would copy it (cut to fit, always ended), which
// costs more than the rest of the loading together.
void copy_label(ModelAtomLabel& label, const pdb_atom& atom) {
  size_t i = 0;
  for (; i + 1 < sizeof label.name && atom.name[i] != '\0'; ++i) label.name[i] = atom.name[i];
  label.name[i] = '\0';
  label.serial = atom.serial;
}

// At most three letters, as "%.3s" copies them.
void copy_resname(char (&to)[4], const char* from) {
  size_t i = 0;
  for (; i < 3 && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

void report_missing(const ModelResidue& res, const pdb_chain& chain, std::FILE* to) {
  if (res.present[0] && res.present[1] && res.present[2] && res.present[3]) return;
  std::string missing;
  for (int k = 0; k < 4; ++k)
    if (!res.present[k]) missing += std::string(" ") + kMainNames[k];
  char icode[2] = {res.ins_code == ' ' ? '\0' : res.ins_code, '\0'};
  // The chain's full name where it has one of more than one character.
  const char one[2] = {res.chain_id, '\0'};
  const char* name =
      chain.name != nullptr && chain.name[0] != '\0' && chain.name[1] != '\0' ? chain.name : one;
  std::fprintf(to, "! ResidueModelLoad: residue %s %d%s %s lacks%s\n", name, res.res_num, icode,
               res.name, missing.c_str());
}

// Ligands and waters of HETATM records have no main chain to lack.
bool has_main_chain(const PendingResidue& pending) {
  const pdb_atom& first = pending.chain->atoms[pending.first_atom];
  return first.hetatm == 0 || first.res_code != 'X';
}

// Residue i of the split into m.residues[i + 1], its side chain into
// place; the radii by column or element unless a function gives them
// (then they are left 0 here).
void fill_residue(const Split& split, size_t i, const ModelLoadOptions& options, ResidueModel& m) {
  const PendingResidue& pending = split.residues[i];
  const pdb_atom* atoms = pending.chain->atoms;
  const pdb_atom& first = atoms[pending.first_atom];
  const bool by_column = !uses_function(options);
  ModelResidue& res = m.residues[i + 1];
  res.flag = ' ';
  // A ligand, ion or water of a HETATM record keeps the name the file
  // gives it (the one-letter codes know none); other residues are named
  // from their code, as they always were.
  const bool named_hetero = first.hetatm != 0 && first.res_code == 'X' && first.res_name[0] != '\0';
  copy_resname(res.name, named_hetero ? first.res_name : aa_code13(first.res_code));
  res.chain_id = pending.chain->chain_id;
  res.ins_code = first.ins_code;
  res.res_num = first.res_num;
  for (int k = 0; k < 4; ++k) {
    ModelAtom& slot = res.mainatom[k];
    const int a = pending.main_atom[k];
    if (a < 0) {
      // No surface, covers nothing, and sits inside the residue's box.
      slot = {first.x, first.y, first.z, -RESIDUE_MODEL_PROBE};
      res.present[k] = 0;
      continue;
    }
    slot = {atoms[a].x, atoms[a].y, atoms[a].z, by_column ? column_radius(options, atoms[a]) : 0};
    res.present[k] = 1;
    copy_label(res.mainlabel[k], atoms[a]);
  }
  res.firstside = pending.first_side;
  res.nside = pending.nside;
  for (int j = 0; j < pending.nside; ++j) {
    const pdb_atom& atom = atoms[split.side_atoms[static_cast<size_t>(pending.first_side + j)]];
    const int to = pending.first_side + j;
    m.sidechain[to] = {atom.x, atom.y, atom.z, by_column ? column_radius(options, atom) : 0};
    copy_label(m.sidelabel[to], atom);
  }
}

// The radius function's radii of residue i, in the order of its atoms.
void function_radii(const Split& split, size_t i, FunctionRadius& radius, ResidueModel& m) {
  const PendingResidue& pending = split.residues[i];
  const pdb_atom* atoms = pending.chain->atoms;
  ModelResidue& res = m.residues[i + 1];
  for (int k = 0; k < 4; ++k)
    if (pending.main_atom[k] >= 0)
      res.mainatom[k].radius = radius(atoms[pending.main_atom[k]], res.name);
  for (int j = 0; j < pending.nside; ++j)
    m.sidechain[pending.first_side + j].radius =
        radius(atoms[split.side_atoms[static_cast<size_t>(pending.first_side + j)]], res.name);
}

// The residues [from, to) of the split into `m`, with their centers and
// boxes when their radii are known.
void fill_range(const Split& split, size_t from, size_t to, const ModelLoadOptions& options,
                ResidueModel& m) {
  for (size_t i = from; i < to; ++i) fill_residue(split, i, options, m);
  // A radius function's radii come later, and the boxes after them.
  if (uses_function(options)) return;
  // The same arrays, seen from residue `from` on.
  ResidueModel part = m;
  part.residues = m.residues + from;
  part.nresidues = static_cast<int>(to - from);
  ResidueModelCenters(&part, 0.0);
}

// Fills the residues, by `threads` threads in turns of consecutive residues
// when more than one is asked for and there is enough to share.
void fill_all(const Split& split, const ModelLoadOptions& options, ResidueModel& m) {
  const size_t n = split.residues.size();
  // A thread takes tens of microseconds to start here, and fresh memory is
  // slow to fill from several threads at once: fewer residues than this
  // are not worth one.
  constexpr size_t kResiduesPerThread = 1024;
  if (const thread_team* team = protkit::shared_team(options.team)) {
    const size_t parts =
        std::min(static_cast<size_t>(team->threads), std::max<size_t>(1, n / kResiduesPerThread));
    protkit::team_run(*team, parts, [&](size_t k) {
      fill_range(split, n * k / parts, n * (k + 1) / parts, options, m);
    });
    return;
  }
  size_t threads = options.threads > 1 ? static_cast<size_t>(options.threads) : 1;
  threads = std::min(threads, std::max<size_t>(1, n / kResiduesPerThread));
  std::vector<std::thread> helpers;
  size_t done = 0;  // residues handed out
  try {
    for (size_t t = 1; t < threads; ++t) {
      const size_t from = n * (t - 1) / threads, to = n * t / threads;
      helpers.emplace_back(
          [&split, &options, &m, from, to] { fill_range(split, from, to, options, m); });
      done = to;
    }
  } catch (const std::exception&) {
    // The system refused a thread: this one does the rest.
  }
  fill_range(split, done, n, options, m);
  for (auto& t : helpers) t.join();
}

// Fills `m` (empty on entry) from the entry; false after a message naming
// `alloc_name` when the arrays cannot be had.
bool load(const pdb_entry& entry, const ModelLoadOptions& options, ResidueModel& m,
          const char* alloc_name) {
  const Split split = split_on_team(selected_chains(entry, options.chains),
                                    options.skip_hydrogens != 0, options);
  const size_t nside = split.side_atoms.size();
  if (split.residues.size() > 0x7ffffffe || nside > 0x7ffffffe) throw std::bad_alloc();
  if (!protkit::surface::make_model(m, static_cast<int>(split.residues.size()),
                                    static_cast<int>(nside), alloc_name, false))
    return false;
  fill_all(split, options, m);
  // The messages in the order of the residues, each residue's radius notes
  // before its note on missing atoms; a radius function is called from this
  // thread alone, as the caller may not expect more.
  std::optional<FunctionRadius> radius;
  if (uses_function(options)) radius.emplace(options);
  for (size_t i = 0; i < split.residues.size(); ++i) {
    if (radius) function_radii(split, i, *radius, m);
    if (has_main_chain(split.residues[i]))
      report_missing(m.residues[i + 1], *split.residues[i].chain, warnings(options));
  }
  if (radius) ResidueModelCenters(&m, 0.0);
  return true;
}

// The model of `entry` into `m` (empty on entry); false after a message
// "? name(): ..." (or "? alloc_name(): ..." when the arrays cannot be
// had), with `m` empty.
bool read_model(const pdb_entry* entry, const ModelLoadOptions* options, ResidueModel& m,
                const char* name, const char* alloc_name) {
  m = ResidueModel{nullptr, 0, nullptr, nullptr, nullptr, 0};
  try {
    if (entry == nullptr) {
      std::fprintf(stderr, "? %s(): No structure given\n", name);
      return false;
    }
    return load(*entry, options != nullptr ? *options : ModelLoadDefaults, m, alloc_name);
  } catch (const std::exception&) {
    protkit::surface::clear_model(m);
    std::fprintf(stderr, "? %s(): Out of memory\n", name);
    return false;
  }
}

}  // namespace

extern "C" int ResidueModelLoad(const struct pdb_entry* entry, const ModelLoadOptions* options) {
  ResidueModel m;
  // The model before goes first, as it always has, whatever happens next.
  if (entry != nullptr) ResidueModelFree();
  // Its arrays have always come from ResidueModelAlloc, which names itself.
  if (!read_model(entry, options, m, "ResidueModelLoad", "ResidueModelAlloc")) {
    ResidueModelFree();
    return -1;
  }
  protkit::surface::install_global(m);
  return lchain;
}

extern "C" ResidueModel* ResidueModelRead(const struct pdb_entry* entry,
                                          const ModelLoadOptions* options) {
  auto* m = static_cast<ResidueModel*>(std::calloc(1, sizeof(ResidueModel)));
  if (m == nullptr) {
    std::fprintf(stderr, "? ResidueModelRead(): Out of memory\n");
    return nullptr;
  }
  if (!read_model(entry, options, *m, "ResidueModelRead", "ResidueModelRead")) {
    std::free(m);
    return nullptr;
  }
  return m;
}
