// The residue model's storage: model records of their own and the
// process-wide one, with the two operations the surface driver calls on it.
#include "residue_model.h"
#include "residue_model_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

// The surface driver and outside callers read these records field by field.
static_assert(std::is_standard_layout_v<ModelAtom> && std::is_standard_layout_v<ModelResidue>);
// Four doubles with no padding, so an array of atoms can be read as a plain run of x, y, z,
// radius.
static_assert(sizeof(ModelAtom) == 4 * sizeof(double));
static_assert(offsetof(ModelAtom, radius) == 3 * sizeof(double));
// These checks pin flag to the start and fix only the order of the fields up to center, not their
// exact offsets, so padding may differ between platforms.
static_assert(offsetof(ModelResidue, flag) == 0);
static_assert(offsetof(ModelResidue, flag) < offsetof(ModelResidue, access));
static_assert(offsetof(ModelResidue, access) < offsetof(ModelResidue, boxlow));
static_assert(offsetof(ModelResidue, boxlow) < offsetof(ModelResidue, boxhigh));
static_assert(offsetof(ModelResidue, boxhigh) < offsetof(ModelResidue, mainatom));
static_assert(offsetof(ModelResidue, mainatom) < offsetof(ModelResidue, firstside));
static_assert(offsetof(ModelResidue, firstside) < offsetof(ModelResidue, nside));
static_assert(offsetof(ModelResidue, nside) < offsetof(ModelResidue, center));

ModelResidue *chain = nullptr;
int lchain = 0;
ModelAtom *sidechain = nullptr;
ModelAtomLabel *sidelabel = nullptr;
int nsidechain = 0;

namespace {

// The process-wide model as a record, pointing at the caller's arrays.
ResidueModel global_view() {
  // The record borrows the arrays and must not go to clear_model, which would free them. The areas
  // pointer is null because the process-wide model has none.
  return ResidueModel{chain, lchain, sidechain, sidelabel, nullptr, nsidechain};
}

// The first atom sets the box outright, since the old box may be zeros or a stale result; later
// atoms can only widen it.
void enclose(ModelResidue &res, const ModelAtom &a, double probe, bool first) {
  // Without the clamp a placeholder of radius -1.4 with probe 0 would give a low side above its
  // high side; with it the sphere shrinks to a point.
  const double r = std::max(a.radius + probe, 0.0);
  const double lo[3] = {a.x - r, a.y - r, a.z - r};
  const double hi[3] = {a.x + r, a.y + r, a.z + r};
  for (int k = 0; k < 3; ++k) {
    res.boxlow[k] = first ? lo[k] : std::min(res.boxlow[k], lo[k]);
    res.boxhigh[k] = first ? hi[k] : std::max(res.boxhigh[k], hi[k]);
  }
}

}  // namespace

// Boxes are not touched here, so CalcResidueCenters has to run again before they match the new
// radii. Placeholders are shifted too: -1.4 plus 1.4 gives 0.
extern "C" void AddToAllAtomRadii(double delta) {
  for (int i = 1; i <= lchain; ++i)
    for (ModelAtom &a : chain[i].mainatom) a.radius += delta;
  for (int j = 0; j < nsidechain; ++j) sidechain[j].radius += delta;
}

extern "C" void ResidueModelCenters(ResidueModel *model, double probe) {
  if (model == nullptr) return;
  for (int i = 1; i <= model->nresidues; ++i) {
    ModelResidue &res = model->residues[i];
    double sum[3] = {0, 0, 0};
    int counted = 0;
    bool first = true;
    auto add = [&](const ModelAtom &a, bool present) {
      // A placeholder enters the box but not the mean: with N at x = 0 and CA at x = 3 read and C
      // and O missing, the center's x is 1.5.
      enclose(res, a, probe, first);
      first = false;
      if (!present) return;
      sum[0] += a.x;
      sum[1] += a.y;
      sum[2] += a.z;
      ++counted;
    };
    for (int k = 0; k < 4; ++k) add(res.mainatom[k], res.present[k] != 0);
    for (int j = 0; j < res.nside; ++j) add(model->sidechain[res.firstside + j], true);
    // A residue of placeholders alone sits where its placeholders are.
    const ModelAtom &m = res.mainatom[0];
    const double fallback[3] = {m.x, m.y, m.z};
    for (int k = 0; k < 3; ++k) res.center[k] = counted > 0 ? sum[k] / counted : fallback[k];
  }
}

extern "C" void CalcResidueCenters(void) {
  // Only the record is a copy; its pointers lead to the shared arrays, so the results land in
  // chain itself.
  ResidueModel view = global_view();
  ResidueModelCenters(&view, 0.0);
}

extern "C" char ModelElementOf(const char *atomname) {
  const char *c = atomname;
  while (*c >= '0' && *c <= '9') ++c;
  if (*c == 0) return 0;
  return static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
}

// Only one letter decides, so "CA" and "CL" both count as carbon, 1.70. An empty name gives 0 and
// ends in the default.
extern "C" double ModelElementRadius(const char *atomname) {
  switch (ModelElementOf(atomname)) {
    case 'C':
      return 1.70;
    case 'N':
      return 1.55;
    case 'O':
      return 1.52;
    case 'S':
      return 1.80;
    case 'P':
      return 1.80;
    case 'H':
      return 1.10;
    default:
      return 1.80;
  }
}

namespace protkit::surface {

// Resetting the record makes a second call harmless, as free accepts null. The record itself stays
// with its owner.
void clear_model(ResidueModel &m) {
  std::free(m.residues);
  std::free(m.sidechain);
  std::free(m.sidelabel);
  std::free(m.sidearea);
  m = ResidueModel{nullptr, 0, nullptr, nullptr, nullptr, 0};
}

// The old contents of m are overwritten, not freed, so m must own nothing on entry. After a
// failure it is empty again.
bool make_model(ResidueModel &m, int nresidues, int nside, const char *name, bool blank_flags) {
  m = ResidueModel{nullptr, 0, nullptr, nullptr, nullptr, 0};
  if (nresidues < 0 || nside < 0) {
    std::fprintf(stderr, "? %s(): Invalid counts (%d residues, %d side-chain atoms)\n", name,
                 nresidues, nside);
    return false;
  }
  // The extra element gives room for residues counted from 1, and keeps each request above zero
  // bytes, so a null result means failure even for an empty model.
  m.residues = static_cast<ModelResidue *>(
      std::calloc(static_cast<size_t>(nresidues) + 1, sizeof(ModelResidue)));
  m.sidechain =
      static_cast<ModelAtom *>(std::calloc(static_cast<size_t>(nside) + 1, sizeof(ModelAtom)));
  m.sidelabel = static_cast<ModelAtomLabel *>(
      std::calloc(static_cast<size_t>(nside) + 1, sizeof(ModelAtomLabel)));
  m.sidearea = static_cast<double *>(std::calloc(static_cast<size_t>(nside) + 1, sizeof(double)));
  if (m.residues == nullptr || m.sidechain == nullptr || m.sidelabel == nullptr ||
      m.sidearea == nullptr) {
    clear_model(m);
    std::fprintf(stderr, "? %s(): Out of memory for %d residues\n", name, nresidues);
    return false;
  }
  // Slot 0 gets a blank flag in either case; without blank_flags the others keep the zero from
  // calloc.
  for (int i = 0; i <= (blank_flags ? nresidues : 0); ++i) m.residues[i].flag = ' ';
  m.nresidues = nresidues;
  m.nsidechain = nside;
  return true;
}

// Ownership moves from m to the globals. Emptying m afterwards keeps a later clear_model on it
// from freeing arrays now in use.
void install_global(ResidueModel &m) {
  ResidueModelFree();
  chain = m.residues;
  lchain = m.nresidues;
  sidechain = m.sidechain;
  sidelabel = m.sidelabel;
  nsidechain = m.nsidechain;
  std::free(m.sidearea);  // the process-wide model keeps no areas of its own
  m = ResidueModel{nullptr, 0, nullptr, nullptr, nullptr, 0};
}

}  // namespace protkit::surface

extern "C" void ResidueModelFree(void) {
  std::free(chain);
  std::free(sidechain);
  std::free(sidelabel);
  chain = nullptr;
  sidechain = nullptr;
  sidelabel = nullptr;
  lchain = 0;
  nsidechain = 0;
}

extern "C" int ResidueModelAlloc(int nresidues, int nside) {
  // Releasing first means that a failed call leaves an empty model, and that old and new arrays
  // never take up memory together.
  ResidueModelFree();
  ResidueModel m;
  if (!protkit::surface::make_model(m, nresidues, nside, "ResidueModelAlloc")) return -1;
  protkit::surface::install_global(m);
  return 0;
}

extern "C" ResidueModel *ResidueModelCreate(int nresidues, int nside) {
  auto *m = static_cast<ResidueModel *>(std::calloc(1, sizeof(ResidueModel)));
  if (m == nullptr) {
    std::fprintf(stderr, "? ResidueModelCreate(): Out of memory for %d residues\n", nresidues);
    return nullptr;
  }
  // On failure make_model has already released the arrays, so only the record is left to free.
  if (!protkit::surface::make_model(*m, nresidues, nside, "ResidueModelCreate")) {
    std::free(m);
    return nullptr;
  }
  return m;
}

extern "C" void ResidueModelDelete(ResidueModel *model) {
  if (model == nullptr) return;
  // The arrays go first, because their pointers are stored in the record.
  protkit::surface::clear_model(*model);
  std::free(model);
}
