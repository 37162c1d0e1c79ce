// Residue name codes: three-letter PDB names to one-letter codes and back.
#include "structfile.h"

#include <cstring>

extern "C" int aa_code31(const char* name) {
  // 34 names run together; entry i (characters 3i..3i+2) maps to Letters1[i].
  // Entry 23 ends in the digit zero ("PR0"), an old spelling of proline.
  static const char Names3[] =
      "ALAALBARGASNASPASXCYSCYHCSHCSSCYXGLNGLUGLXGLYHISILEILULEULYSMETPHEPROPR0PRZHYPSERTHRTRPTRYTY"
      "RVALUNKXXX";
  static const char Letters1[] = "AARNDBCCCCCQEZGHIILKMFPPPPSTWWYVUX";
  if (name == nullptr) return 'X';
  const std::size_t len = std::strlen(name);
  if (len < 3) return 'X';
  if (len == 3) {
    // The common case, without a text comparison per entry.
    for (std::size_t k = 0; k < sizeof Names3 - 1; k += 3) {
      if (Names3[k] == name[0] && Names3[k + 1] == name[1] && Names3[k + 2] == name[2])
        return Letters1[k / 3];
    }
    return 'X';
  }
  // Matches only at entry boundaries; a name longer than 3 characters must be
  // spelled out by the entries that follow (strncmp stops at the table's end).
  for (std::size_t k = 0; k + 3 <= sizeof Names3 - 1; k += 3) {
    if (std::strncmp(Names3 + k, name, len) == 0) return Letters1[k / 3];
  }
  return 'X';
}

extern "C" const char* aa_code13(int code) {
  // One name per capital letter; "JJJ" and "OOO" stand for the two letters
  // that name no residue.
  static const char* const Aacode[26] = {
      "ALA", "ASX", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS", "ILE", "JJJ", "LYS", "LEU", "MET",
      "ASN", "OOO", "PRO", "GLN", "ARG", "SER", "THR", "UNK", "VAL", "TRP", "XXX", "TYR", "GLX"};
  const auto c = static_cast<signed char>(static_cast<unsigned char>(code & 0xff));
  if (c < 'A' || c > 'Z') return "XXX";
  return Aacode[c - 'A'];
}
