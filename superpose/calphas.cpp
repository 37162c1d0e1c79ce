// The C-alphas of two structures that correspond, by residue number or by
// sequence alignment, those protkit superpose pairs by default, and the
// C-alphas the models of an ensemble share.
#include "superpose_calphas.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "heap_copy.h"

namespace {

using protkit::heap_copy;

// Frees the alignments of a pairing that fails half way.
struct AlignmentsRelease {
  std::vector<chain_alignment>* list;
  ~AlignmentsRelease() {
    for (chain_alignment& c : *list) free_sequence_alignment(&c.alignment);
  }
};

const pdb_atom& atom_of(const pdb_entry& e, calpha_ref r) {
  return e.chains[r.chain].atoms[r.atom];
}

// An atom named CA that is a carbon: a calcium ion is named CA too, and is
// known by its element or, without one, by its residue name.
bool is_calpha(const pdb_atom& a) {
  if (std::strcmp(a.name, "CA") != 0) return false;
  if (a.element[0] != '\0') return std::strcmp(a.element, "C") == 0;
  return std::strcmp(a.res_name, "CA") != 0;
}

// The C-alphas of one chain, one per residue.
std::vector<calpha_ref> chain_calphas(const pdb_entry& e, int c) {
  std::vector<calpha_ref> out;
  const pdb_chain& chain = e.chains[c];
  for (int i = 0; i < chain.natoms; ++i) {
    const pdb_atom& a = chain.atoms[i];
    if (!is_calpha(a)) continue;
    if (!out.empty()) {
      const pdb_atom& last = atom_of(e, out.back());
      if (last.res_num == a.res_num && last.ins_code == a.ins_code) continue;
    }
    out.push_back({c, i});
  }
  return out;
}

// A chain's full name (pdb_chain_label): chains are asked for and paired
// by it.
std::string label_of(const pdb_chain& c) { return pdb_chain_label(&c); }

// Whether a chain named `name` is taken when `id` is asked for (NULL or "":
// every chain).
bool wanted(const std::string& name, const char* id) {
  return id == nullptr || id[0] == '\0' || name == id;
}

// The chains first .. first + count - 1 of e with identifier id.
std::vector<int> chains_with_id(const pdb_entry& e, const char* id, int first, int count) {
  std::vector<int> out;
  for (int i = first; i < first + count && i < e.nchains; ++i)
    if (wanted(label_of(e.chains[i]), id)) out.push_back(i);
  return out;
}

struct Pairing {
  std::vector<calpha_ref> a, b;
  std::vector<chain_alignment> alignments;
  int identical = 0;
};

void pair_by_number(const pdb_entry& ea, const std::vector<calpha_ref>& ra, const pdb_entry& eb,
                    const std::vector<calpha_ref>& rb, Pairing& p) {
  std::map<std::pair<int, char>, std::size_t> in_b;
  for (std::size_t j = 0; j < rb.size(); ++j) {
    const pdb_atom& x = atom_of(eb, rb[j]);
    in_b.emplace(std::pair{x.res_num, x.ins_code}, j);
  }
  for (const calpha_ref r : ra) {
    const pdb_atom& x = atom_of(ea, r);
    const auto hit = in_b.find({x.res_num, x.ins_code});
    if (hit == in_b.end()) continue;
    p.a.push_back(r);
    p.b.push_back(rb[hit->second]);
    in_b.erase(hit);  // each C-alpha of b pairs once
  }
}

std::string sequence_of(const pdb_entry& e, const std::vector<calpha_ref>& r) {
  std::string s;
  for (const calpha_ref c : r) s += atom_of(e, c).res_code;
  return s;
}

// False when align_sequences fails (it has said why).
bool pair_by_alignment(const pdb_entry& ea, int chain_a, const std::vector<calpha_ref>& ra,
                       const pdb_entry& eb, int chain_b, const std::vector<calpha_ref>& rb,
                       const alignment_params* params, Pairing& p) {
  const std::string sa = sequence_of(ea, ra), sb = sequence_of(eb, rb);
  chain_alignment c{chain_a, chain_b, {}};
  if (align_sequences(sa.data(), static_cast<int>(sa.size()), sb.data(),
                      static_cast<int>(sb.size()), params, &c.alignment) != 0)
    return false;
  try {
    p.alignments.push_back(c);
  } catch (...) {
    free_sequence_alignment(&c.alignment);
    throw;
  }
  for (int k = 0; k < c.alignment.npairs; ++k) {
    p.a.push_back(ra[c.alignment.pos_a[k]]);
    p.b.push_back(rb[c.alignment.pos_b[k]]);
  }
  p.identical += c.alignment.identical;
  return true;
}

bool match(const pdb_entry& a, const pdb_entry& b, const char* id_a, const char* id_b,
           bool by_alignment, const alignment_params* params, calpha_pairs& out) {
  Pairing p;
  AlignmentsRelease release{&p.alignments};
  const auto chains_a = chains_with_id(a, id_a, 0, a.nchains);
  const auto chains_b = chains_with_id(b, id_b, 0, b.nchains);
  for (std::size_t k = 0; k < chains_a.size() && k < chains_b.size(); ++k) {
    const auto ra = chain_calphas(a, chains_a[k]), rb = chain_calphas(b, chains_b[k]);
    out.calphas_a += static_cast<int>(ra.size());
    out.calphas_b += static_cast<int>(rb.size());
    if (!by_alignment) {
      pair_by_number(a, ra, b, rb, p);
    } else if (!pair_by_alignment(a, chains_a[k], ra, b, chains_b[k], rb, params, p)) {
      return false;
    }
  }
  out.a = heap_copy(p.a);
  out.b = heap_copy(p.b);
  out.npairs = static_cast<int>(p.a.size());
  out.alignments = heap_copy(p.alignments);
  out.nalignments = static_cast<int>(p.alignments.size());
  p.alignments.clear();  // they belong to out now
  out.identical = p.identical;
  return true;
}

// The chains of each model by the chains' model numbers, which the readers
// set from the MODEL records, when every model has as many chains as the
// first; 0 otherwise (or for a tree built without model numbers, all 0).
int chains_per_numbered_model(const pdb_entry& e) {
  bool numbered = false;
  for (int k = 0; k < e.nchains && !numbered; ++k) numbered = e.chains[k].model != 0;
  if (!numbered) return 0;
  int p = 0;
  while (p < e.nchains && e.chains[p].model == e.chains[0].model) ++p;
  if (e.nchains % p != 0) return 0;
  for (int k = 0; k < e.nchains; ++k) {
    if (e.chains[k].model != e.chains[k - k % p].model) return 0;
    if (k % p == 0 && k > 0 && e.chains[k].model == e.chains[k - 1].model) return 0;
  }
  return p;
}

// The number of chains in each model: by model number where that works,
// else cut where the chain identifiers start to repeat.
int chains_per_model(const pdb_entry& e) {
  if (const int p = chains_per_numbered_model(e); p > 0) return p;
  for (int p = 1; p < e.nchains; ++p) {
    if (e.nchains % p != 0) continue;
    bool repeats = true;
    for (int k = p; k < e.nchains && repeats; ++k)
      repeats = label_of(e.chains[k]) == label_of(e.chains[k % p]);
    if (repeats) return p;
  }
  return e.nchains;
}

using Key = std::tuple<std::string, int, char>;

Key key_of(const pdb_entry& e, calpha_ref r) {
  const pdb_atom& a = atom_of(e, r);
  return {label_of(e.chains[r.chain]), a.res_num, a.ins_code};
}

// The C-alphas of one model, in order.
std::vector<calpha_ref> model_residues(const pdb_entry& e, const char* id, int first, int count) {
  std::vector<calpha_ref> out;
  for (const int c : chains_with_id(e, id, first, count)) {
    const auto r = chain_calphas(e, c);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

void find_models(const pdb_entry& e, const char* id, model_calphas& out) {
  const int per_model = chains_per_model(e);
  const int nmodels = per_model > 0 ? e.nchains / per_model : 0;
  out.chains_per_model = per_model;
  out.nmodels = nmodels;
  if (nmodels == 0) return;
  std::vector<std::map<Key, calpha_ref>> by_key(static_cast<std::size_t>(nmodels));
  std::vector<calpha_ref> first;  // model 1's C-alphas, in order
  for (int m = 0; m < nmodels; ++m) {
    std::vector<calpha_ref> residues = model_residues(e, id, m * per_model, per_model);
    for (const calpha_ref r : residues) by_key[m].emplace(key_of(e, r), r);
    if (m == 0) first = std::move(residues);
  }
  std::vector<Key> shared;
  for (const calpha_ref r : first) {
    const Key key = key_of(e, r);
    bool everywhere = true;
    for (int m = 1; m < nmodels && everywhere; ++m) everywhere = by_key[m].count(key) > 0;
    if (everywhere) shared.push_back(key);
  }
  std::vector<calpha_ref> atoms;
  atoms.reserve(shared.size() * static_cast<std::size_t>(nmodels));
  for (int m = 0; m < nmodels; ++m)
    for (const Key& key : shared) atoms.push_back(by_key[m].at(key));
  out.atoms = heap_copy(atoms);
  out.npoints = static_cast<int>(shared.size());
  out.first_model = static_cast<int>(first.size());
}

// One chain of a first model: every chain of the model with its identifier.
struct IdChain {
  std::string id;
  std::vector<int> pieces;  // indices into the entry's chains, in order
};

// The chains of e's first model, by identifier in the order in which the
// identifiers first appear.
std::vector<IdChain> first_model(const pdb_entry& e) {
  std::vector<IdChain> chains;
  for (int i = 0; i < e.nchains; ++i) {
    const pdb_chain& piece = e.chains[i];
    if (piece.model != e.chains[0].model) continue;
    auto it = chains.begin();
    const std::string name = label_of(piece);
    while (it != chains.end() && it->id != name) ++it;
    if (it == chains.end()) it = chains.insert(chains.end(), IdChain{name, {}});
    it->pieces.push_back(i);
  }
  return chains;
}

// A C-alpha's place in its chain: residue number, insertion code, and how
// many C-alphas of the chain had both before it.
using PlaceKey = std::tuple<int, char, int>;

std::vector<std::pair<PlaceKey, calpha_ref>> placed_calphas(const pdb_entry& e,
                                                            const IdChain& chain) {
  std::vector<std::pair<PlaceKey, calpha_ref>> out;
  std::map<std::pair<int, char>, int> seen;
  for (const int c : chain.pieces)
    for (int i = 0; i < e.chains[c].natoms; ++i) {
      const pdb_atom& a = e.chains[c].atoms[i];
      if (!is_calpha(a)) continue;
      const int n = seen[{a.res_num, a.ins_code}]++;
      out.emplace_back(PlaceKey{a.res_num, a.ins_code, n}, calpha_ref{c, i});
    }
  return out;
}

// The first-model chains of e taken with identifier id; the others' identifiers
// go to left_out.
std::vector<IdChain> take_chains(const pdb_entry& e, const char* id,
                                 std::vector<std::string>& left_out) {
  std::vector<IdChain> taken;
  for (IdChain& c : first_model(e)) {
    if (wanted(c.id, id))
      taken.push_back(std::move(c));
    else
      left_out.push_back(c.id);
  }
  return taken;
}

// The first characters of the names, as left_out_a has always held them.
std::string first_characters(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += n.empty() ? ' ' : n[0];
  return out;
}

// A malloc'd array of malloc'd copies of the names (NULL for none).
char** heap_names(const std::vector<std::string>& names) {
  if (names.empty()) return nullptr;
  auto** out = static_cast<char**>(std::calloc(names.size(), sizeof(char*)));
  if (out == nullptr) throw std::bad_alloc();
  try {
    for (std::size_t k = 0; k < names.size(); ++k) out[k] = heap_copy(names[k]);
  } catch (...) {
    for (std::size_t k = 0; k < names.size(); ++k) std::free(out[k]);
    std::free(out);
    throw;
  }
  return out;
}

void match_first_models(const pdb_entry& a, const pdb_entry& b, const char* id_a, const char* id_b,
                        first_model_pairs& out) {
  std::vector<std::string> left_a, left_b;
  const std::vector<IdChain> chains_a = take_chains(a, id_a, left_a);
  const std::vector<IdChain> chains_b = take_chains(b, id_b, left_b);
  // Chains beyond the other entry's count have no partner.
  for (std::size_t k = chains_b.size(); k < chains_a.size(); ++k) left_a.push_back(chains_a[k].id);
  for (std::size_t k = chains_a.size(); k < chains_b.size(); ++k) left_b.push_back(chains_b[k].id);
  std::vector<calpha_ref> pa, pb;
  for (std::size_t k = 0; k < chains_a.size() && k < chains_b.size(); ++k) {
    std::map<PlaceKey, calpha_ref> in_b;
    for (const auto& [key, ref] : placed_calphas(b, chains_b[k])) in_b.emplace(key, ref);
    for (const auto& [key, ref] : placed_calphas(a, chains_a[k])) {
      const auto hit = in_b.find(key);
      if (hit == in_b.end()) continue;
      pa.push_back(ref);
      pb.push_back(hit->second);
    }
  }
  // out is freed by the caller should a later allocation fail.
  out.left_out_a = heap_copy(first_characters(left_a));
  out.left_out_b = heap_copy(first_characters(left_b));
  out.left_out_names_a = heap_names(left_a);
  out.nleft_out_names_a = static_cast<int>(left_a.size());
  out.left_out_names_b = heap_names(left_b);
  out.nleft_out_names_b = static_cast<int>(left_b.size());
  out.a = heap_copy(pa);
  out.b = heap_copy(pb);
  out.npairs = static_cast<int>(pa.size());
}

}  // namespace

extern "C" {

int match_calphas(const pdb_entry* a, const pdb_entry* b, const char* chain_a, const char* chain_b,
                  int by_alignment, const alignment_params* params, calpha_pairs* out) {
  if (out != nullptr) *out = calpha_pairs{};
  if (out == nullptr || a == nullptr || b == nullptr) {
    std::fputs("? match_calphas(): Invalid arguments\n", stderr);
    return -1;
  }
  try {
    if (match(*a, *b, chain_a, chain_b, by_alignment != 0, params, *out)) return 0;
  } catch (const std::bad_alloc&) {
    std::fputs("? match_calphas(): Out of memory\n", stderr);
  }
  free_calpha_pairs(out);
  return -1;
}

void free_calpha_pairs(calpha_pairs* p) {
  if (p == nullptr) return;
  std::free(p->a);
  std::free(p->b);
  for (int k = 0; k < p->nalignments; ++k) free_sequence_alignment(&p->alignments[k].alignment);
  std::free(p->alignments);
  *p = calpha_pairs{};
}

int find_model_calphas(const pdb_entry* e, const char* chain, model_calphas* out) {
  if (out != nullptr) *out = model_calphas{};
  if (out == nullptr || e == nullptr) {
    std::fputs("? find_model_calphas(): Invalid arguments\n", stderr);
    return -1;
  }
  try {
    find_models(*e, chain, *out);
    return 0;
  } catch (const std::bad_alloc&) {
    std::fputs("? find_model_calphas(): Out of memory\n", stderr);
  }
  free_model_calphas(out);
  return -1;
}

void free_model_calphas(model_calphas* m) {
  if (m == nullptr) return;
  std::free(m->atoms);
  *m = model_calphas{};
}

int match_first_model_calphas(const pdb_entry* a, const pdb_entry* b, const char* chain_a,
                              const char* chain_b, first_model_pairs* out) {
  if (out != nullptr) *out = first_model_pairs{};
  if (out == nullptr || a == nullptr || b == nullptr) {
    std::fputs("? match_first_model_calphas(): Invalid arguments\n", stderr);
    return -1;
  }
  try {
    match_first_models(*a, *b, chain_a, chain_b, *out);
    return 0;
  } catch (const std::bad_alloc&) {
    std::fputs("? match_first_model_calphas(): Out of memory\n", stderr);
  }
  free_first_model_pairs(out);
  return -1;
}

void free_first_model_pairs(first_model_pairs* p) {
  if (p == nullptr) return;
  std::free(p->a);
  std::free(p->b);
  std::free(p->left_out_a);
  std::free(p->left_out_b);
  for (int k = 0; k < p->nleft_out_names_a && p->left_out_names_a != nullptr; ++k)
    std::free(p->left_out_names_a[k]);
  std::free(p->left_out_names_a);
  for (int k = 0; k < p->nleft_out_names_b && p->left_out_names_b != nullptr; ++k)
    std::free(p->left_out_names_b[k]);
  std::free(p->left_out_names_b);
  *p = first_model_pairs{};
}

void calpha_coordinates(const pdb_entry* e, const calpha_ref* refs, int n, double* xyz) {
  if (e == nullptr || refs == nullptr || xyz == nullptr) return;
  for (int k = 0; k < n; ++k) {
    const pdb_atom& a = atom_of(*e, refs[k]);
    xyz[3 * k] = a.x;
    xyz[3 * k + 1] = a.y;
    xyz[3 * k + 2] = a.z;
  }
}

}  // extern "C"
