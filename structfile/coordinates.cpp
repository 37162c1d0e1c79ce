// The coordinate section: chains from ATOM records, hydrogen-bond pairs from
// CONECT records, and filing the annotations under the chains.
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "fields.h"
#include "heap.h"
#include "hybrid36.h"
#include "reader.h"

namespace protkit::structfile {
namespace {

// The position behind the next boundary record (TER or ENDMDL) that has not
// been passed yet.  A lookahead search reads into a line of its own and puts
// the cursor back, so the ATOM record being read stays as it is.
class Boundary {
 public:
  Boundary(Scanner& scanner, const char* name, bool active) : scanner_(scanner), name_(name) {
    if (active) find_from(scanner.cursor());
  }

  // True when the cursor has moved beyond the pending boundary, which then
  // moves on past every boundary record behind the cursor: several TER
  // records in a row end one chain, not a chain and then a one-atom chain.
  bool crossed() {
    if (!pending_ || scanner_.cursor() <= position_) return false;
    while (pending_ && position_ < scanner_.cursor()) find_from(position_);
    return true;
  }

 private:
  void find_from(std::size_t start) {
    const std::size_t back = scanner_.cursor();
    scanner_.set_cursor(start);
    RecordLine line;
    pending_ = scanner_.get_record(line, name_);
    if (pending_) position_ = scanner_.cursor();
    scanner_.set_cursor(back);
  }

  Scanner& scanner_;
  const char* name_;
  bool pending_ = false;
  std::size_t position_ = 0;
};

bool is_ca(const char (&name)[5]) { return std::strcmp(name, "CA") == 0; }

// Reads the atom of an ATOM record line; false when the selection passes
// it over.
// The residue code of the last ATOM record, by its columns 18-20: atoms of
// one residue follow one another, so most lines need no table search.
struct ResidueMemo {
  char columns[3] = {0, 0, 0};
  char code = 'X';

  char code_at(const RecordLine& line) {
    const char* p = line.at(18);
    // A blank column 18 (a tab or form feed is one too) lets the name reach
    // further or leaves it missing; that case is rare.  The columns are no
    // key then, as they do not hold the name that is read.
    if (is_blank(*p)) {
      // A line with no residue name at all has no one-letter code either.
      char c = 'X';
      read_residue_code(p, c);
      return c;
    }
    if (std::memcmp(p, columns, 3) != 0) {
      std::memcpy(columns, p, 3);
      read_residue_code(p, code);
    }
    return code;
  }
};

bool read_atom(const RecordLine& line, int atom_mode, int aa_only, OpenChain& chain, ResidueMemo& memo,
               pdb_atom& atom) {
  const char* p = line.at(5);
  // Serials beyond 99999 and residue numbers beyond 9999 come in hybrid-36,
  // which no decimal reading takes.
  if (!read_int(p, atom.serial)) hy36_read(line.at(7), 5, atom.serial);
  read_atom_name(line.at(13), atom.name);
  atom.alt_loc = line.column(17);
  if (atom_mode > 0 && !is_ca(atom.name)) return false;
  if (atom.alt_loc != ' ' && atom.alt_loc != 'A' && (atom_mode == 0 || atom_mode == 1)) return false;
  atom.res_code = memo.code_at(line);
  if (atom.res_code != 'X') {
    chain.coded = true;
  } else if (aa_only != 0) {
    return false;
  }
  if (!is_ca(atom.name)) chain.all_ca = false;
  p = line.at(23);
  if (!read_int(p, atom.res_num, 4)) hy36_read(line.at(23), 4, atom.res_num);
  p = line.at(28);
  float* values[] = {&atom.x, &atom.y, &atom.z, &atom.occupancy, &atom.b_factor};
  // The last column of each of the five fields in the PDB layout.
  static constexpr std::size_t kFieldEnds[] = {38, 46, 54, 60, 66};
  for (std::size_t k = 0; k < 5; ++k) {
    const char* start = p;
    if (!read_float(p, *values[k])) break;
    // A value that fills its whole field leaves no blank in front of it, so
    // two numbers run together ("  1.00100.00" is occupancy 1.00 and B
    // 100.00).  A number that began within its field and ran past its end
    // straight into a second decimal point is such a pair: it ends with its
    // field.
    const char* field_end = line.at(kFieldEnds[k]) + 1;
    if (*p == '.' && start < field_end && p > field_end) {
      char field[kRecordColumns + 1] = {};
      std::memcpy(field, start, static_cast<std::size_t>(field_end - start));
      const char* q = field;
      read_float(q, *values[k]);
      p = start + (q - field);
    }
  }
  atom.ins_code = line.column(27);
  return true;
}

std::vector<OpenChain> read_chains(Scanner& scanner, int atom_mode, int aa_only, int& last_serial) {
  RecordLine line;
  const bool model_mode = scanner.get_record(line, "MODEL");
  Boundary ter(scanner, "TER", true);
  Boundary endmdl(scanner, "ENDMDL", model_mode);

  std::vector<OpenChain> chains;
  ResidueMemo memo;
  while (scanner.get_record(line, "ATOM")) {
    bool starts_chain = chains.empty() || line.column(22) != chains.back().id;
    if (ter.crossed()) starts_chain = true;
    if (model_mode && endmdl.crossed()) starts_chain = true;
    if (starts_chain) {
      chains.emplace_back();
      chains.back().id = line.column(22);
    }
    OpenChain& chain = chains.back();
    pdb_atom atom{};
    if (!read_atom(line, atom_mode, aa_only, chain, memo, atom)) continue;
    if (atom.res_num != chain.last_num || atom.ins_code != chain.last_ins || atom.res_code != chain.last_code) {
      ++chain.nres;
      chain.last_num = atom.res_num;
      chain.last_ins = atom.ins_code;
      chain.last_code = atom.res_code;
    }
    last_serial = atom.serial;
    chain.atoms.push_back(atom);
  }
  return chains;
}

// An integer field of a CONECT record, read only within its own columns.
int conect_partner(const RecordLine& line, std::size_t first, std::size_t last, int last_serial) {
  char field[kRecordColumns + 1] = {};
  std::memcpy(field, line.at(first), last - first + 1);
  const char* p = field;
  int value = 0;
  if (!read_int(p, value) && !hy36_read(field, 5, value)) return 0;
  if (value > last_serial) return 0;
  return value;
}

std::vector<pdb_hbond> read_hbonds(Scanner& scanner, int last_serial) {
  std::vector<pdb_hbond> pairs;
  // Pairs are kept in the order found; the set only answers "seen before?".
  std::unordered_set<std::uint64_t> seen;
  auto add = [&](int atom1, int atom2) {
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(atom1)) << 32) |
                              static_cast<std::uint32_t>(atom2);
    if (seen.insert(key).second) pairs.push_back(pdb_hbond{atom1, atom2});
  };
  RecordLine line;
  while (scanner.get_record(line, "CONECT")) {
    const char* p = line.at(7);
    int s = 0;
    if (!read_int(p, s) && !hy36_read(line.at(7), 5, s)) continue;
    if (s > last_serial) continue;
    const int b = conect_partner(line, 32, 41, last_serial);
    const int c = conect_partner(line, 47, 56, last_serial);
    if (c > 0) add(c, s);
    if (b > 0) add(s, b);
  }
  return pairs;
}

// Holds the records filed under one chain until the tree is built.
struct FiledChain {
  std::vector<pdb_secstr> secstr;
  std::vector<pdb_hbond> hbonds;
  std::vector<pdb_ssbond> ssbonds;
};

}  // namespace

void read_coordinates(Scanner& scanner, pdb_entry& entry, const Annotations& notes, int atom_mode,
                      int aa_only) {
  int last_serial = 0;
  std::vector<OpenChain> chains = read_chains(scanner, atom_mode, aa_only, last_serial);
  const std::vector<pdb_hbond> pairs = read_hbonds(scanner, last_serial);
  complete_entry(entry, chains, notes, pairs);
}

void complete_entry(pdb_entry& entry, std::vector<OpenChain>& chains, const Annotations& notes,
                    const std::vector<pdb_hbond>& pairs) {
  std::vector<FiledChain> filed(chains.size());
  for (const pdb_secstr& s : notes.secstr) {
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (chains[i].id == s.chain_id) filed[i].secstr.push_back(s);
    }
  }
  std::vector<pdb_ssbond> entry_ssbonds;
  for (const pdb_ssbond& b : notes.ssbonds) {
    if (b.chain1 != b.chain2) {
      entry_ssbonds.push_back(b);
      continue;
    }
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (chains[i].id == b.chain1) filed[i].ssbonds.push_back(b);
    }
  }
  std::vector<pdb_hbond> entry_hbonds;
  for (const pdb_hbond& h : pairs) {
    bool placed = false;
    for (std::size_t i = 0; i < chains.size() && !placed; ++i) {
      const AtomArray& atoms = chains[i].atoms;
      if (atoms.empty()) continue;
      const int lo = atoms.front().serial;
      const int hi = atoms.back().serial;
      if (lo <= h.atom1 && lo <= h.atom2 && hi >= h.atom1 && hi >= h.atom2) {
        filed[i].hbonds.push_back(h);
        placed = true;
      }
    }
    if (!placed) entry_hbonds.push_back(h);
  }

  // Build the heap tree; every count is set right after its array, so that
  // free_pdb releases a partly built tree correctly.
  entry.ssbonds = heap_copy(entry_ssbonds);
  entry.nssbonds = static_cast<int>(entry_ssbonds.size());
  entry.hbonds = heap_copy(entry_hbonds);
  entry.nhbonds = static_cast<int>(entry_hbonds.size());
  if (chains.empty()) return;
  entry.chains = static_cast<pdb_chain*>(tree_calloc(chains.size(), sizeof(pdb_chain)));
  for (std::size_t i = 0; i < chains.size(); ++i) {
    OpenChain& open = chains[i];
    pdb_chain& c = entry.chains[i];
    entry.nchains = static_cast<int>(i) + 1;
    c.chain_id = open.id;
    c.type = !open.coded ? 'X' : (open.all_ca ? 'A' : 'P');
    const auto natoms = static_cast<int>(open.atoms.size());
    c.sequence = atom_seq(open.atoms.data(), natoms, open.nres);
    c.nres = open.nres;
    c.atoms = open.atoms.release();
    c.natoms = natoms;
    c.secstr = heap_copy(filed[i].secstr);
    c.nsecstr = static_cast<int>(filed[i].secstr.size());
    c.hbonds = heap_copy(filed[i].hbonds);
    c.nhbonds = static_cast<int>(filed[i].hbonds.size());
    c.ssbonds = heap_copy(filed[i].ssbonds);
    c.nssbonds = static_cast<int>(filed[i].ssbonds.size());
  }
}

}  // namespace protkit::structfile
