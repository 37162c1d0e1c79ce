// structfile_tree_digest: every field of the trees get_pdb reads, and every
// byte put_pdb writes from them, boiled down to one digest per file and
// atom selection, checked against digests recorded earlier.
//
//   structfile_tree_digest --check RECORDED DIR...    compare (exit 1 on a difference)
//   structfile_tree_digest --record RECORDED DIR...   write the digests of every file
//   structfile_tree_digest --dump FILE MODE AA        the dumped text of one read, for
//                                                     finding what differs
//   --check-fields / --record-fields RECORDED DIR...  the same with the atom fields added
//                                                     later (residue name, element, hetatm,
//                                                     charge), read with HETATM records,
//                                                     waters and hydrogens in and out
//
// Of each DIR only the structure files are read: names ending in .pdb, .ent,
// .cif or .gz (the readers tell PDB, mmCIF and gzip apart by their bytes).
// The test data also holds sequences, .rsa tables and other outputs that
// read as empty trees and would only make the digests look like coverage. A
// DIR given as --all=DIR is read whole: the reader's fuzz corpus, every file
// of which (an empty file, a file of newlines) is reader input on purpose.
//
// The reader's speed work must not change one bit of what it reads: floats
// are dumped by their bits, texts by every byte of their arrays.  Files are
// named by their folder's last component and their own name, so the record
// holds no paths of the machine; files not in the record are passed over
// (new test data needs a new record, made with --record).
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <protkit/structfile.h>

namespace {

class Dump {
 public:
  void text(const char* label, const char* s, std::size_t n) {
    out_ += label;
    out_ += '=';
    for (std::size_t i = 0; i < n; ++i) hex_byte(static_cast<unsigned char>(s[i]));
    out_ += ' ';
  }
  void cstring(const char* label, const char* s) {
    if (s == nullptr) {
      out_ += label;
      out_ += "=null ";
      return;
    }
    text(label, s, std::strlen(s) + 1);
  }
  void number(const char* label, long long v) {
    out_ += label;
    out_ += '=';
    out_ += std::to_string(v);
    out_ += ' ';
  }
  void real(const char* label, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    char t[16];
    std::snprintf(t, sizeof t, "%08x", bits);
    out_ += label;
    out_ += '=';
    out_ += t;
    out_ += ' ';
  }
  void line() { out_ += '\n'; }
  const std::string& str() const { return out_; }

 private:
  void hex_byte(unsigned char c) {
    static const char digits[] = "0123456789abcdef";
    out_ += digits[c >> 4];
    out_ += digits[c & 15];
  }
  std::string out_;
};

template <std::size_t N>
void chars(Dump& d, const char* label, const char (&a)[N]) {
  d.text(label, a, N);
}
void ch(Dump& d, const char* label, char c) { d.text(label, &c, 1); }

void dump_secstr(Dump& d, const pdb_secstr& s) {
  d.number("type", s.type);
  d.number("serial", s.serial);
  chars(d, "id", s.id);
  d.number("init", s.init_num);
  d.number("end", s.end_num);
  ch(d, "chain", s.chain_id);
  ch(d, "icode", s.init_code);
  ch(d, "ecode", s.end_code);
  ch(d, "iins", s.init_ins);
  ch(d, "eins", s.end_ins);
  d.number("sense", s.sense);
  d.number("nstrands", s.nstrands);
  chars(d, "cur_atom", s.cur_atom);
  chars(d, "prev_atom", s.prev_atom);
  ch(d, "cur_code", s.cur_code);
  ch(d, "prev_code", s.prev_code);
  d.number("cur_num", s.cur_num);
  d.number("prev_num", s.prev_num);
  ch(d, "cur_ins", s.cur_ins);
  ch(d, "prev_ins", s.prev_ins);
  ch(d, "prev_chain", s.prev_chain);
  d.line();
}

void dump_ssbond(Dump& d, const pdb_ssbond& b) {
  d.number("serial", b.serial);
  d.number("num1", b.res_num1);
  d.number("num2", b.res_num2);
  ch(d, "chain1", b.chain1);
  ch(d, "chain2", b.chain2);
  ch(d, "ins1", b.ins1);
  ch(d, "ins2", b.ins2);
  d.line();
}

void dump_hbond(Dump& d, const pdb_hbond& h) {
  d.number("a1", h.atom1);
  d.number("a2", h.atom2);
  d.line();
}

// `new_fields`: the atom fields added behind the first ones are dumped too;
// the first record was made without them and stays as it is.
void dump_entry(Dump& d, const pdb_entry& e, const pdb_unread* unread, int nunread,
                bool new_fields) {
  chars(d, "class", e.classification);
  chars(d, "date", e.dep_date);
  chars(d, "id", e.id_code);
  d.cstring("compound", e.compound);
  d.cstring("source", e.source);
  chars(d, "exp", e.experiment);
  d.real("res", e.resolution);
  d.number("nchains", e.nchains);
  d.number("nhbonds", e.nhbonds);
  d.number("nssbonds", e.nssbonds);
  d.line();
  for (int c = 0; c < e.nchains; ++c) {
    const pdb_chain& k = e.chains[c];
    d.number("chain", c);
    d.number("natoms", k.natoms);
    d.number("nsecstr", k.nsecstr);
    d.number("nhbonds", k.nhbonds);
    d.number("nssbonds", k.nssbonds);
    d.number("nres", k.nres);
    ch(d, "id", k.chain_id);
    ch(d, "type", k.type);
    if (k.sequence != nullptr)
      d.text("seq", k.sequence, static_cast<std::size_t>(k.nres) + 1);
    else
      d.cstring("seq", nullptr);
    d.number("model", k.model);
    d.line();
    for (int i = 0; i < k.natoms; ++i) {
      const pdb_atom& a = k.atoms[i];
      d.number("s", a.serial);
      chars(d, "n", a.name);
      ch(d, "alt", a.alt_loc);
      ch(d, "code", a.res_code);
      d.number("num", a.res_num);
      ch(d, "ins", a.ins_code);
      d.real("x", a.x);
      d.real("y", a.y);
      d.real("z", a.z);
      d.real("o", a.occupancy);
      d.real("b", a.b_factor);
      if (new_fields) {
        chars(d, "rn", a.res_name);
        chars(d, "el", a.element);
        ch(d, "het", a.hetatm);
        d.number("q", a.charge);
      }
      d.line();
    }
    for (int i = 0; i < k.nsecstr; ++i) dump_secstr(d, k.secstr[i]);
    for (int i = 0; i < k.nhbonds; ++i) dump_hbond(d, k.hbonds[i]);
    for (int i = 0; i < k.nssbonds; ++i) dump_ssbond(d, k.ssbonds[i]);
  }
  for (int i = 0; i < e.nhbonds; ++i) dump_hbond(d, e.hbonds[i]);
  for (int i = 0; i < e.nssbonds; ++i) dump_ssbond(d, e.ssbonds[i]);
  for (int i = 0; i < nunread; ++i) {
    d.number("uchain", unread[i].chain);
    d.number("uatom", unread[i].atom);
    d.number("uline", unread[i].line);
    d.number("ufields", unread[i].fields);
    d.line();
  }
}

std::uint64_t fnv1a(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The dump of one read and the file put_pdb writes from its tree.
struct Result {
  std::string tree;
  std::string written;
};

// The selections of HETATM records, waters and hydrogens the field digests
// read with (hetatm, water, hydrogens): get_pdb's own, everything, and
// HETATM records without waters and hydrogens.
constexpr int kSelections[][3] = {{0, 0, 1}, {1, 1, 1}, {1, 0, 0}};

// `selection`: an index into kSelections, read with get_structure and
// dumped with the new atom fields; -1 for get_pdb and the old fields only.
Result read_and_write(const std::string& path, int mode, int aa, int selection,
                      const std::string& scratch) {
  Result r;
  pdb_unread* unread = nullptr;
  int nunread = 0;
  pdb_entry* e = nullptr;
  if (selection < 0) {
    e = get_pdb_checked(path.c_str(), mode, aa, &unread, &nunread);
  } else {
    structure_options options = structure_defaults;
    options.atom_mode = mode;
    options.aa_only = aa;
    options.hetatm = kSelections[selection][0];
    options.water = kSelections[selection][1];
    options.hydrogens = kSelections[selection][2];
    e = get_structure_checked(path.c_str(), &options, &unread, &nunread);
  }
  if (e == nullptr) {
    r.tree = "no tree";
    return r;
  }
  Dump d;
  dump_entry(d, *e, unread, nunread, selection >= 0);
  r.tree = d.str();
  std::free(unread);
  const char* remarks[] = {"A REMARK"};
  const int status = put_pdb_checked(scratch.c_str(), e, remarks, 1);
  r.written = "status " + std::to_string(status) + "\n";
  if (status == 0) r.written += slurp(scratch);
  std::remove(scratch.c_str());
  free_pdb(e);
  return r;
}

constexpr int kModes[] = {-1, 0, 1, 2};

bool ends_with(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool structure_name(const std::string& name) {
  for (const char* tail : {".pdb", ".ent", ".cif", ".gz"})
    if (ends_with(name, tail)) return true;
  return false;
}

// The files of `dir` to read, in name order: the structure files, or every
// file when `all`.
std::vector<std::string> files_of(const std::string& dir, bool all) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (all || structure_name(name)) names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string last_component(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::size_t slash = dir.rfind('/');
  return slash == std::string::npos ? dir : dir.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--dump") == 0) {
    const std::string scratch = "/tmp/structfile_tree_digest_" + std::to_string(getpid()) + ".pdb";
    const Result r = read_and_write(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), -1, scratch);
    std::fputs(r.tree.c_str(), stdout);
    std::fputs(r.written.c_str(), stdout);
    return 0;
  }
  const std::string command = argc > 1 ? argv[1] : "";
  const bool fields = command == "--check-fields" || command == "--record-fields";
  if (argc < 4 || (command != "--check" && command != "--record" && !fields)) {
    std::fprintf(stderr,
                 "usage: structfile_tree_digest --check|--record RECORDED DIR|--all=DIR...\n"
                 "       structfile_tree_digest --check-fields|--record-fields RECORDED "
                 "DIR|--all=DIR...\n"
                 "       structfile_tree_digest --dump FILE MODE AA\n");
    return 2;
  }
  const bool record = command == "--record" || command == "--record-fields";
  const int nselections = fields ? static_cast<int>(std::size(kSelections)) : 1;
  // The readers' warnings about the odd inputs are no concern here.
  if (std::freopen("/dev/null", "w", stderr) == nullptr) return 2;
  std::map<std::string, std::string> recorded;
  if (!record) {
    std::ifstream in(argv[2]);
    if (!in) {
      std::printf("structfile_tree_digest: cannot read %s\n", argv[2]);
      return 2;
    }
    std::string key, tree, written;
    while (in >> key >> tree >> written) recorded[key] = tree + " " + written;
  }
  char dir_template[] = "/tmp/structfile_tree_digest_XXXXXX";
  if (mkdtemp(dir_template) == nullptr) return 2;
  const std::string scratch = std::string(dir_template) + "/written.pdb";
  std::string lines;
  int checked = 0, differ = 0;
  for (int k = 3; k < argc; ++k) {
    const bool all = std::strncmp(argv[k], "--all=", 6) == 0;
    const std::string dir = all ? argv[k] + 6 : argv[k];
    for (const std::string& name : files_of(dir, all)) {
      for (int mode : kModes) {
        for (int aa = 0; aa <= 1; ++aa) {
          for (int k = 0; k < nselections; ++k) {
            const int selection = fields ? k : -1;
            std::string key = last_component(dir) + "/" + name + ":" + std::to_string(mode) + ":" +
                              std::to_string(aa);
            if (fields) key += ":" + std::to_string(selection);
            if (!record && recorded.count(key) == 0) continue;
            const Result r = read_and_write(dir + "/" + name, mode, aa, selection, scratch);
            char digests[48];
            std::snprintf(digests, sizeof digests, "%016llx %016llx",
                          static_cast<unsigned long long>(fnv1a(r.tree)),
                          static_cast<unsigned long long>(fnv1a(r.written)));
            if (record) {
              lines += key + " " + digests + "\n";
            } else {
              ++checked;
              if (recorded[key] != digests) {
                ++differ;
                std::printf("%s: read or written differently (recorded %s, now %s)\n", key.c_str(),
                            recorded[key].c_str(), digests);
              }
            }
          }
        }
      }
    }
  }
  rmdir(dir_template);
  if (record) {
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) return 2;
    std::fputs(lines.c_str(), out);
    return std::fclose(out) == 0 ? 0 : 2;
  }
  std::printf("%d reads compared, %d differ\n", checked, differ);
  if (checked != static_cast<int>(recorded.size())) {
    std::printf("%zu recorded reads, of which %d were found\n", recorded.size(), checked);
    return 1;
  }
  return differ == 0 ? 0 : 1;
}
