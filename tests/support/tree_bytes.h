// Everything a PDB read gives, as bytes: the tree's every field (atoms byte
// for byte, padding included) and the list of atoms with unreadable
// numbers.  Two reads agree when these bytes agree; the parallel reading
// test and its fuzz target compare reads by one thread and by several.
#ifndef PROTKIT_TESTS_SUPPORT_TREE_BYTES_H
#define PROTKIT_TESTS_SUPPORT_TREE_BYTES_H

#include <protkit/structfile.h>

#include <cstddef>
#include <string>
#include <vector>

namespace test_support {
namespace tree_bytes_detail {

inline void put(std::string& out, const void* bytes, std::size_t n) {
  out.append(static_cast<const char*>(bytes), n);
}
// Copies the object representation, so values are compared by their bits.
template <class T>
inline void put_value(std::string& out, const T& v) {
  put(out, &v, sizeof v);
}
// The closing zero byte keeps neighbouring texts apart: "ab" then "c" differs from "a" then "bc".
// A null pointer gets a text of its own, so it differs from an empty string.
inline void put_text(std::string& out, const char* text) {
  out += text != nullptr ? text : "(null)";
  out += '\0';
}

// Goes field by field, so padding between the members stays out of the result. The char arrays go
// in at full size, including whatever follows a terminator. A field added to pdb_secstr must be
// added here too, or reads that differ in it would still agree.
inline void put_secstr(std::string& out, const pdb_secstr& s) {
  for (int v : {s.type, s.serial, s.init_num, s.end_num, s.sense, s.nstrands, s.cur_num, s.prev_num})
    put_value(out, v);
  put(out, s.id, sizeof s.id);
  put(out, s.cur_atom, sizeof s.cur_atom);
  put(out, s.prev_atom, sizeof s.prev_atom);
  for (char c : {s.chain_id, s.init_code, s.end_code, s.init_ins, s.end_ins, s.cur_code,
                 s.prev_code, s.cur_ins, s.prev_ins, s.prev_chain})
    out += c;
}

// Field by field like put_secstr, with the same need to keep up with the struct.
inline void put_ssbond(std::string& out, const pdb_ssbond& b) {
  for (int v : {b.serial, b.res_num1, b.res_num2}) put_value(out, v);
  for (char c : {b.chain1, b.chain2, b.ins1, b.ins2}) out += c;
}

}  // namespace tree_bytes_detail

// Lays the tree out in one fixed order, with the counts ahead of the arrays they measure, so a
// chain that gains or loses an element changes the bytes even where the data after it is alike. A
// null tree returns early and leaves the unread list out.
inline std::string tree_bytes(const pdb_entry* e, const std::vector<pdb_unread>& unread) {
  using namespace tree_bytes_detail;
  std::string out;
  if (e == nullptr) return "(no tree)";
  put(out, e->classification, sizeof e->classification);
  put(out, e->dep_date, sizeof e->dep_date);
  put(out, e->id_code, sizeof e->id_code);
  put_text(out, e->compound);
  put_text(out, e->source);
  put(out, e->experiment, sizeof e->experiment);
  put_value(out, e->resolution);
  put_value(out, e->nchains);
  for (int i = 0; i < e->nchains; ++i) {
    const pdb_chain& c = e->chains[i];
    for (int v : {c.natoms, c.nsecstr, c.nhbonds, c.nssbonds, c.nres, c.model}) put_value(out, v);
    out += c.chain_id;
    out += c.type;
    put_text(out, c.sequence);
    put_text(out, c.name);
    // Atoms and hydrogen bonds are appended as whole arrays of structs, so here every byte counts,
    // unlike the records written by put_secstr and put_ssbond.
    put(out, c.atoms, sizeof(pdb_atom) * static_cast<std::size_t>(c.natoms));
    for (int k = 0; k < c.nsecstr; ++k) put_secstr(out, c.secstr[k]);
    put(out, c.hbonds, sizeof(pdb_hbond) * static_cast<std::size_t>(c.nhbonds));
    for (int k = 0; k < c.nssbonds; ++k) put_ssbond(out, c.ssbonds[k]);
  }
  put_value(out, e->nhbonds);
  put(out, e->hbonds, sizeof(pdb_hbond) * static_cast<std::size_t>(e->nhbonds));
  put_value(out, e->nssbonds);
  for (int k = 0; k < e->nssbonds; ++k) put_ssbond(out, e->ssbonds[k]);
  // No count is written for this list: it comes last and each entry adds four ints, so the length
  // of the result already shows how many there are.
  for (const pdb_unread& u : unread)
    for (int v : {u.chain, u.atom, u.line, u.fields}) put_value(out, v);
  return out;
}

}  // namespace test_support

#endif
