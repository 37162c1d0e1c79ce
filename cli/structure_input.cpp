// Structure files as the subcommands read them.
#include "structure_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "command.h"
#include "files.h"

namespace protkit::cli {
namespace {

// Loads a structure file into a tree and answers what callers ask of it: which atoms had
// unreadable numbers, how many models and atoms it holds, and what is left out. The reader's list
// of unread atoms names them by chain and atom index, so it can be resolved only against the entry
// from the same read.
struct UnreadRelease {
  void operator()(pdb_unread* p) const { std::free(p); }
};

// At most this many line numbers are named; the rest are "...".
constexpr std::size_t kLinesNamed = 3;

std::string quoted_ids(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& c : ids) out += (out.empty() ? "'" : ", '") + c + "'";
  return out;
}

}  // namespace

pdb_entry* read_structure(const std::string& path, const structure_options& options,
                          std::vector<pdb_unread>& unread) {
  FileWork work;
  pdb_entry* entry = read_structure(path, options, unread, work);
  // The other overload only marks its FileWork; the mark becomes the exit status here.
  if (work.failed) set_work_failed();
  return entry;
}

pdb_entry* read_structure(const std::string& path, const structure_options& options,
                          std::vector<pdb_unread>& unread, FileWork& work) {
  unread.clear();
  // Checked before the reader runs, so that the message can carry the system's reason; a null
  // entry further down comes without an error number.
  if (const int error = input_problem(path); error != 0) {
    work.fail_file("read", path, error);
    return nullptr;
  }
  pdb_unread* listed = nullptr;
  int nlisted = 0;
  // The reader's own lines go with the file's other messages, in its turn.
  structure_options with_messages = options;
  with_messages.messages = work.messages;
  pdb_entry* entry = get_structure_checked(path.c_str(), &with_messages, &listed, &nlisted);
  // Owns the reader's list from here on, so that the early return and the normal one both free it.
  std::unique_ptr<pdb_unread, UnreadRelease> release(listed);
  // The library has said why (it ran out of memory, say).
  if (!entry) {
    work.fail("cannot read " + path);
    return nullptr;
  }
  // A copy, since the list itself is freed on return.
  unread.assign(listed, listed + nlisted);

  std::vector<int> lines;
  for (const pdb_unread& u : unread)
    if (u.fields & PDB_UNREAD_COORDINATES) lines.push_back(u.line);
  if (!lines.empty()) {
    std::string named;
    for (std::size_t i = 0; i < lines.size() && i < kLinesNamed; ++i)
      named += (i == 0 ? "line " : ", ") + std::to_string(lines[i]);
    if (lines.size() > kLinesNamed) named += ", ...";
    const bool one = lines.size() == 1;
    std::fprintf(work.messages, "protkit: %zu atom%s of %s %s unreadable coordinates (%s)\n",
                 lines.size(), one ? "" : "s", path.c_str(), one ? "has" : "have", named.c_str());
  }
  return entry;
}

std::size_t unreadable_calphas(const pdb_entry& entry, const std::vector<pdb_unread>& unread) {
  std::size_t n = 0;
  // The atoms come as a set, so one listed twice counts once.
  for (const pdb_atom* a : unread_atoms(entry, unread, PDB_UNREAD_COORDINATES))
    n += std::strcmp(a->name, "CA") == 0 ? 1 : 0;
  return n;
}

std::set<const pdb_atom*> unread_atoms(const pdb_entry& entry,
                                       const std::vector<pdb_unread>& unread, int fields) {
  std::set<const pdb_atom*> atoms;
  for (const pdb_unread& u : unread) {
    // Items whose chain or atom index lies outside the entry are skipped. The pointers collected
    // point into the entry's own arrays and are valid only as long as those.
    if ((u.fields & fields) == 0 || u.chain < 0 || u.chain >= entry.nchains) continue;
    const pdb_chain& c = entry.chains[u.chain];
    if (u.atom >= 0 && u.atom < c.natoms) atoms.insert(&c.atoms[u.atom]);
  }
  return atoms;
}

int model_count(const pdb_entry& entry) {
  // Counts distinct model numbers, not chains: chains in models 1, 1 and 2 give 2.
  std::set<int> models;
  for (int i = 0; i < entry.nchains; ++i) models.insert(entry.chains[i].model);
  return static_cast<int>(models.size());
}

long atom_total(const pdb_entry& entry) {
  long n = 0;
  for (int i = 0; i < entry.nchains; ++i) n += entry.chains[i].natoms;
  return n;
}

void note_left_out(const pdb_entry& entry, const std::vector<std::string>& left_out,
                   const std::string& file) {
  note_left_out(stderr, entry, left_out, file);
}

void note_left_out(std::FILE* to, const pdb_entry& entry, const std::vector<std::string>& left_out,
                   const std::string& file) {
  std::string note;
  const int models = model_count(entry);
  // More than one model implies at least two chains, so chains[0] exists even though an empty
  // entry may be passed in.
  if (models > 1)
    note = "using model " + std::to_string(entry.chains[0].model) + " of " + std::to_string(models);
  if (!left_out.empty()) {
    if (!note.empty()) note += "; ";
    note += std::string(left_out.size() == 1 ? "leaving out chain " : "leaving out chains ") +
            quoted_ids(left_out);
  }
  if (note.empty()) return;
  if (!file.empty()) note += " (" + file + ")";
  std::fprintf(to, "protkit: %s\n", note.c_str());
}

}  // namespace protkit::cli
