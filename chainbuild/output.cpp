// caord and its variants: the rebuilt chain as 66-character ATOM records.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "atom_card.h"

#include "chainbuild.h"
#include "names.h"

namespace {

// Records keep every column in place: a number that does not fit its
// field is written as asterisks (atom_card.h, Fit::stars).
struct Writer {
  std::FILE* out;
  std::string line;

  // One record; the atom name is the PDB name such as "CA" (columns 13-16
  // then read " CA ").
  bool record(long serial, const char* atom_name, int residue, const float xyz[3]) noexcept {
    try {
      protkit::pdbcard::AtomCard card;
      card.serial = serial;
      card.name = atom_name;
      card.res_name = std::string_view(cas.resnam[residue], 3);
      card.res_num = cas.resnum[residue];
      card.x = xyz[0];
      card.y = xyz[1];
      card.z = xyz[2];
      card.occupancy = 1.0;
      card.b_factor = 9.99;
      line.clear();
      protkit::pdbcard::append_atom_card(line, card, protkit::pdbcard::Fit::stars);
      line += '\n';
    } catch (const std::exception&) {
      errno = ENOMEM;
      return false;
    }
    return std::fwrite(line.data(), 1, line.size(), out) == line.size();
  }
};

bool same_name(const char name[3], const char* what) noexcept {
  return name[0] == what[0] && name[1] == what[1] && name[2] == what[2];
}

bool write_residue(Writer& w, int s, long& serial) noexcept {
  bool ok = w.record(serial + 1, "N", s, atoms.xn[s]) &&
            w.record(serial + 2, "CA", s, cas.xca[s]) &&
            w.record(serial + 3, "O", s, atoms.xo[s]) && w.record(serial + 4, "C", s, atoms.xc[s]);
  serial += 4;
  if (!ok || same_name(cas.resnam[s], "GLY")) return ok;
  ok = w.record(++serial, "CB", s, atoms.xcb[s]);
  if (!ok || !same_name(cas.resnam[s], "PRO")) return ok;
  float cg[3];
  addcg(cas.xca[s], atoms.xcb[s], atoms.xn[s], atoms.xh[s], cg);
  ok = w.record(serial + 1, "CG", s, cg) && w.record(serial + 2, "CD", s, atoms.xh[s]);
  serial += 2;
  return ok;
}

int write_chain(std::FILE* out, const char* label, char* report, std::size_t size) noexcept {
  // nres comes from a store that outside code may have written; it never
  // leads the loop outside the arrays.
  int n = cas.nres;
  if (n < 0) n = 0;
  if (n > CHAINBUILD_MAXRES) n = CHAINBUILD_MAXRES;
  long serial = 0;
  bool ok = true;
  Writer w{out, {}};
  for (int s = 0; s < n && ok; ++s) ok = write_residue(w, s, serial);
  if (std::fflush(out) != 0) ok = false;
  if (!ok || std::ferror(out)) {
    const int err = errno;
    chainbuild::put_report(report, size, "cannot write %s: %s", label, std::strerror(err));
    return CHAINBUILD_EWRITE;
  }
  return CHAINBUILD_OK;
}

int write_named_chain(const char* name, char* report, std::size_t size) noexcept {
  const chainbuild::FileName fn = chainbuild::parse_name(name);
  if (fn.standard_stream) return write_chain(stdout, "standard output", report, size);
  std::FILE* out = std::fopen(fn.path, "w");
  if (out == nullptr) {
    const int err = errno;
    chainbuild::put_report(report, size, "cannot create \"%s\": %s", fn.path, std::strerror(err));
    return CHAINBUILD_EOPEN;
  }
  int status = write_chain(out, fn.path, report, size);
  if (std::fclose(out) != 0 && status == CHAINBUILD_OK) {
    const int err = errno;
    chainbuild::put_report(report, size, "cannot write %s: %s", fn.path, std::strerror(err));
    status = CHAINBUILD_EWRITE;
  }
  return status;
}

}  // namespace

extern "C" {

int trycaordfile(FILE* out, char* report, size_t size) {
  if (out == nullptr) {
    chainbuild::put_report(report, size, "no output stream given");
    return CHAINBUILD_EWRITE;
  }
  return write_chain(out, "the output", report, size);
}

int trycaord(const char* name, char* report, size_t size) {
  return write_named_chain(name, report, size);
}

void caord(const char* name) {
  char report[512] = "";
  if (write_named_chain(name, report, sizeof report) != CHAINBUILD_OK) {
    // A chain that cannot be written ends the program: the module's contract.
    std::fprintf(stderr, "? caord(): %s\n", report);
    std::exit(EXIT_FAILURE);
  }
}

}  // extern "C"
