// get_structure: the reader with its selection in an options record, and
// the rules that say what a water and what a hydrogen is; get_structure_ex,
// which also checks the coordinates and reports through the failure record
// alone.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error_channel.h"
#include "heap.h"
#include "reader.h"
#include "structfile.h"
#include "team_run.h"

extern "C" const structure_options structure_defaults = {0, 0, 0, 0, 1, 0, nullptr, 1, nullptr};
extern "C" const read_checks read_checks_defaults = {STRUCTURE_UNREADABLE_REFUSE, nullptr};

namespace protkit::structfile {
namespace {

ReadOptions read_options(const structure_options* o) {
  if (o == nullptr) o = &structure_defaults;
  ReadOptions r;
  r.atom_mode = o->atom_mode;
  r.aa_only = o->aa_only;
  r.hetatm = o->hetatm != 0;
  r.water = o->water != 0;
  r.hydrogens = o->hydrogens != 0;
  r.max_inflated = o->max_inflated;
  r.threads = o->threads > 1 ? o->threads : 1;
  if (const thread_team* team = shared_team(o->team)) {
    r.team = team;
    r.threads = team->threads;
  }
  // The front end gives each file of a batch its own stream, so that the
  // reader's lines come out in the file's turn.
  r.failures = r.warnings = o->messages != nullptr ? o->messages : stderr;
  return r;
}

}  // namespace

bool is_water(std::string_view name) {
  // The names the PDB and the common simulation packages give water.
  static constexpr std::string_view kWaters[] = {"HOH",  "DOD",  "WAT", "H2O", "TIP", "TIP3",
                                                 "TIP4", "TIP5", "SPC", "SOL", "T3P", "T4P"};
  for (std::string_view w : kWaters)
    if (name == w) return true;
  return false;
}

bool is_hydrogen(const pdb_atom& atom) {
  if (atom.element[0] != '\0')
    return atom.element[1] == '\0' && (atom.element[0] == 'H' || atom.element[0] == 'D');
  // Without an element the name decides, as for residues of proteins and
  // nucleic acids, where no other element's atom name begins with H or D.
  const char* c = atom.name;
  while (*c >= '0' && *c <= '9') ++c;
  // Either case, as the writers make an element of the letter.
  return *c == 'H' || *c == 'D' || *c == 'h' || *c == 'd';
}

}  // namespace protkit::structfile

extern "C" int pdb_atom_is_hydrogen(const pdb_atom* atom) {
  return atom != nullptr && protkit::structfile::is_hydrogen(*atom) ? 1 : 0;
}

namespace {

std::FILE* messages_of(const structure_options* o) {
  return o != nullptr && o->messages != nullptr ? o->messages : stderr;
}

}  // namespace

extern "C" pdb_entry* get_structure(const char* path, const structure_options* options) {
  try {
    return protkit::structfile::read_entry(path, protkit::structfile::read_options(options),
                                           nullptr);
  } catch (...) {
    std::fputs("? get_pdb(): Out of memory\n", messages_of(options));
    protkit::structfile::record_exception(path);
    return nullptr;
  }
}

extern "C" pdb_entry* get_structure_checked(const char* path, const structure_options* options,
                                            pdb_unread** unread, int* nunread) {
  if (unread == nullptr || nunread == nullptr) return get_structure(path, options);
  *unread = nullptr;
  *nunread = 0;
  try {
    std::vector<pdb_unread> found;
    std::unique_ptr<pdb_entry, protkit::structfile::EntryRelease> entry(
        protkit::structfile::read_entry(path, protkit::structfile::read_options(options), &found));
    if (!entry) return nullptr;
    *unread = protkit::structfile::heap_copy(found);
    *nunread = static_cast<int>(found.size());
    return entry.release();
  } catch (...) {
    std::fputs("? get_pdb(): Out of memory\n", messages_of(options));
    protkit::structfile::record_exception(path);
    return nullptr;
  }
}

namespace protkit::structfile {
namespace {

// "x", "x and z", "x, y and z": the coordinates of the PDB_UNREAD_ bits.
std::string coordinate_names(int fields) {
  std::vector<const char*> names;
  if (fields & PDB_UNREAD_X) names.push_back("x");
  if (fields & PDB_UNREAD_Y) names.push_back("y");
  if (fields & PDB_UNREAD_Z) names.push_back("z");
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k)
    out += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + std::string(names[k]);
  return out;
}

// Refuses a read with atoms whose coordinates could not be read: the reason
// names the first one's line (and counts the others); false when refused.
bool refuse_unread(const char* path, const std::vector<pdb_unread>& unread) {
  const pdb_unread* first = nullptr;
  std::size_t count = 0;
  for (const pdb_unread& u : unread) {
    if ((u.fields & PDB_UNREAD_COORDINATES) == 0) continue;
    if (first == nullptr) first = &u;
    ++count;
  }
  if (first == nullptr) return true;
  const int fields = first->fields & PDB_UNREAD_COORDINATES;
  const bool one = fields == PDB_UNREAD_X || fields == PDB_UNREAD_Y || fields == PDB_UNREAD_Z;
  std::string reason = first->line > 0 ? "line " + std::to_string(first->line) + ": " : "";
  reason += "the " + coordinate_names(fields) + (one ? " coordinate is" : " coordinates are") +
            " blank or no number";
  if (count > 1)
    reason += ", and " + std::to_string(count - 1) + (count == 2 ? " more atom" : " more atoms") +
              " with unreadable coordinates";
  record_error(PROTKIT_ERROR_BAD_FORMAT, path, reason, first->line);
  return false;
}

// NaN in place of every coordinate that could not be read.
void mark_unread(pdb_entry& entry, const std::vector<pdb_unread>& unread) {
  for (const pdb_unread& u : unread) {
    if (u.chain < 0 || u.chain >= entry.nchains) continue;
    pdb_chain& c = entry.chains[u.chain];
    if (u.atom < 0 || u.atom >= c.natoms) continue;
    pdb_atom& a = c.atoms[u.atom];
    if (u.fields & PDB_UNREAD_X) a.x = std::nanf("");
    if (u.fields & PDB_UNREAD_Y) a.y = std::nanf("");
    if (u.fields & PDB_UNREAD_Z) a.z = std::nanf("");
  }
}

}  // namespace
}  // namespace protkit::structfile

extern "C" pdb_entry* get_structure_ex(const char* path, const structure_options* options,
                                       const read_checks* checks) {
  using namespace protkit::structfile;
  if (checks == nullptr) checks = &read_checks_defaults;
  try {
    if (checks->unreadable < STRUCTURE_UNREADABLE_REFUSE ||
        checks->unreadable > STRUCTURE_UNREADABLE_NAN) {
      record_error(PROTKIT_ERROR_BAD_ARGUMENT, path != nullptr ? path : "",
                   "unreadable must be STRUCTURE_UNREADABLE_REFUSE, _ZERO or _NAN, not " +
                       std::to_string(checks->unreadable));
      return nullptr;
    }
    ReadOptions o = read_options(options);
    o.failures = nullptr;
    o.warnings = checks->messages;
    std::vector<pdb_unread> found;
    std::unique_ptr<pdb_entry, EntryRelease> entry(read_entry(path, o, &found));
    if (!entry) return nullptr;
    if (checks->unreadable == STRUCTURE_UNREADABLE_REFUSE && !refuse_unread(path, found))
      return nullptr;
    if (checks->unreadable == STRUCTURE_UNREADABLE_NAN) mark_unread(*entry, found);
    return entry.release();
  } catch (...) {
    record_exception(path);
    return nullptr;
  }
}
