// Fills the residue model from the chains of a structure read by structfile.
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include <protkit/structfile.h>

#include "residue_model.h"
#include "residue_model_store.h"

extern "C" const ModelLoadOptions ModelLoadDefaults = {
    nullptr, MODEL_RADII_ELEMENT, nullptr, nullptr, nullptr, 0};

namespace {

constexpr const char* kMainNames[4] = {"N", "CA", "C", "O"};

int main_slot(const char* name) {
  for (int k = 0; k < 4; ++k)
    if (std::strcmp(name, kMainNames[k]) == 0) return k;
  return -1;
}

struct PendingResidue {
  const pdb_chain* chain;
  int first_atom;  // index in the chain's atom array
  int main_atom[4] = {-1, -1, -1, -1};
  std::vector<int> side_atoms;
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

// Hydrogen or deuterium: by the element column, else by the letter the atom
// name gives (after any digits), as the reader decides it.
bool is_hydrogen(const pdb_atom& atom) {
  if (atom.element[0] != '\0')
    return atom.element[1] == '\0' && (atom.element[0] == 'H' || atom.element[0] == 'D');
  const char e = ModelElementOf(atom.name);
  return e == 'H' || e == 'D';
}

std::vector<PendingResidue> split_residues(const std::vector<const pdb_chain*>& chains,
                                           bool skip_hydrogens) {
  std::vector<PendingResidue> residues;
  for (const pdb_chain* ch : chains) {
    int last = -1;  // the atom kept before this one
    for (int a = 0; a < ch->natoms; ++a) {
      const pdb_atom& atom = ch->atoms[a];
      if (skip_hydrogens && is_hydrogen(atom)) continue;
      const bool starts = last < 0 || atom.res_num != ch->atoms[last].res_num ||
                          atom.ins_code != ch->atoms[last].ins_code ||
                          atom.res_code != ch->atoms[last].res_code;
      last = a;
      if (starts) residues.push_back(PendingResidue{ch, a, {-1, -1, -1, -1}, {}});
      PendingResidue& res = residues.back();
      const int slot = main_slot(atom.name);
      // A second atom of a main-chain name is kept, as side chain.
      if (slot >= 0 && res.main_atom[slot] < 0)
        res.main_atom[slot] = a;
      else
        res.side_atoms.push_back(a);
    }
  }
  return residues;
}

std::FILE* warnings(const ModelLoadOptions& o) {
  return o.messages != nullptr ? o.messages : stderr;
}

// Radii of elements that come as ligands and ions, for atoms whose element
// column names them: Bondi's van der Waals radii (J. Phys. Chem. 68, 441,
// 1964), calcium's from Mantina et al. (J. Phys. Chem. A 113, 5806, 2009),
// which Bondi lacks.  Elements named by no table here take the default.
double hetero_element_radius(const char* element) {
  static constexpr struct {
    const char* element;
    double radius;
  } kRadii[] = {{"F", 1.47},  {"CL", 1.75}, {"BR", 1.85}, {"I", 1.98},  {"SE", 1.90}, {"NA", 2.27},
                {"MG", 1.73}, {"K", 2.75},  {"CA", 2.31}, {"NI", 1.63}, {"CU", 1.40}, {"ZN", 1.39}};
  for (const auto& r : kRadii)
    if (std::strcmp(r.element, element) == 0) return r.radius;
  return -1.0;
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

class RadiusSource {
 public:
  explicit RadiusSource(const ModelLoadOptions& o) : options_(o) {}

  double operator()(const pdb_atom& atom, const char* resname) {
    switch (options_.radii) {
      case MODEL_RADII_OCCUPANCY:
        return atom.occupancy;
      case MODEL_RADII_BFACTOR:
        return atom.b_factor;
      case MODEL_RADII_FUNCTION:
        if (options_.radius != nullptr) {
          const double r = options_.radius(resname, atom.name, options_.radius_data);
          if (r >= 0) return r;
          const double fallback = element_radius(atom);
          if (warned_.insert(std::string(resname) + " " + atom.name).second)
            std::fprintf(warnings(options_),
                         "! ResidueModelLoad: no radius for %s %s, using %.2f by element\n",
                         resname, atom.name, fallback);
          return fallback;
        }
        return element_radius(atom);
      case MODEL_RADII_ELEMENT:
      default:
        return element_radius(atom);
    }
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

void report_missing(const ModelResidue& res, std::FILE* to) {
  std::string missing;
  for (int k = 0; k < 4; ++k)
    if (!res.present[k]) missing += std::string(" ") + kMainNames[k];
  if (missing.empty()) return;
  char icode[2] = {res.ins_code == ' ' ? '\0' : res.ins_code, '\0'};
  std::fprintf(to, "! ResidueModelLoad: residue %c %d%s %s lacks%s\n", res.chain_id, res.res_num,
               icode, res.name, missing.c_str());
}

// Fills `m` (empty on entry) from the entry; false after a message naming
// `alloc_name` when the arrays cannot be had.
bool load(const pdb_entry& entry, const ModelLoadOptions& options, ResidueModel& m,
          const char* alloc_name) {
  const auto residues =
      split_residues(selected_chains(entry, options.chains), options.skip_hydrogens != 0);
  size_t nside = 0;
  for (const auto& r : residues) nside += r.side_atoms.size();
  if (residues.size() > 0x7ffffffe || nside > 0x7ffffffe) throw std::bad_alloc();
  if (!protkit::surface::make_model(m, static_cast<int>(residues.size()), static_cast<int>(nside),
                                    alloc_name))
    return false;

  RadiusSource radius(options);
  int next_side = 0;
  for (size_t i = 0; i < residues.size(); ++i) {
    const PendingResidue& pending = residues[i];
    const pdb_atom* atoms = pending.chain->atoms;
    const pdb_atom& first = atoms[pending.first_atom];
    ModelResidue& res = m.residues[i + 1];
    res.flag = ' ';
    // A ligand, ion or water of a HETATM record keeps the name the file
    // gives it (the one-letter codes know none); other residues are named
    // from their code, as they always were.
    const bool named_hetero =
        first.hetatm != 0 && first.res_code == 'X' && first.res_name[0] != '\0';
    std::snprintf(res.name, sizeof res.name, "%.3s",
                  named_hetero ? first.res_name : aa_code13(first.res_code));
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
      slot = {atoms[a].x, atoms[a].y, atoms[a].z, radius(atoms[a], res.name)};
      res.present[k] = 1;
      copy_label(res.mainlabel[k], atoms[a]);
    }
    res.firstside = next_side;
    res.nside = static_cast<int>(pending.side_atoms.size());
    for (int a : pending.side_atoms) {
      m.sidechain[next_side] = {atoms[a].x, atoms[a].y, atoms[a].z, radius(atoms[a], res.name)};
      copy_label(m.sidelabel[next_side], atoms[a]);
      ++next_side;
    }
    // Ligands and waters of HETATM records have no main chain to lack.
    if (first.hetatm == 0 || first.res_code != 'X') report_missing(res, warnings(options));
  }
  ResidueModelCenters(&m, 0.0);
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
