// caord and its variants: the rebuilt chain as 66-character ATOM records.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chainbuild.h"
#include "names.h"

namespace {

constexpr std::size_t kRecordWidth = 66;

// Right-justifies `text` in a field of `width` columns, or fills the field
// with asterisks when it does not fit, so no column ever shifts.
void put_field(char* dst, int width, const char* text, int len) noexcept {
  if (len < 0 || len > width) {
    std::memset(dst, '*', static_cast<std::size_t>(width));
    return;
  }
  std::memset(dst, ' ', static_cast<std::size_t>(width - len));
  std::memcpy(dst + (width - len), text, static_cast<std::size_t>(len));
}

void put_integer(char* dst, int width, long value) noexcept {
  char text[32];
  put_field(dst, width, text, std::snprintf(text, sizeof text, "%ld", value));
}

void put_coordinate(char* dst, float value) noexcept {
  char text[64];
  // A value that is not a number has no place in a numeric column either.
  const int len = std::isfinite(value) ? std::snprintf(text, sizeof text, "%.3f", double(value)) : -1;
  put_field(dst, 8, text, len);
}

// One record: atom name field of 6 characters such as "  CA  ".
bool write_record(std::FILE* out, long serial, const char* atom_name, int residue,
                  const float xyz[3]) noexcept {
  char rec[kRecordWidth + 1];
  std::memset(rec, ' ', sizeof rec);
  std::memcpy(rec, "ATOM", 4);
  put_integer(rec + 4, 7, serial);
  std::memcpy(rec + 11, atom_name, 6);
  std::memcpy(rec + 17, cas.resnam[residue], 3);
  put_integer(rec + 22, 4, cas.resnum[residue]);
  for (int k = 0; k < 3; ++k) put_coordinate(rec + 30 + 8 * k, xyz[k]);
  std::memcpy(rec + 54, "  1.00  9.99", 12);
  rec[kRecordWidth] = '\n';
  return std::fwrite(rec, 1, sizeof rec, out) == sizeof rec;
}

bool same_name(const char name[3], const char* what) noexcept {
  return name[0] == what[0] && name[1] == what[1] && name[2] == what[2];
}

bool write_residue(std::FILE* out, int s, long& serial) noexcept {
  bool ok = write_record(out, serial + 1, "  N   ", s, atoms.xn[s]) &&
            write_record(out, serial + 2, "  CA  ", s, cas.xca[s]) &&
            write_record(out, serial + 3, "  O   ", s, atoms.xo[s]) &&
            write_record(out, serial + 4, "  C   ", s, atoms.xc[s]);
  serial += 4;
  if (!ok || same_name(cas.resnam[s], "GLY")) return ok;
  ok = write_record(out, ++serial, "  CB  ", s, atoms.xcb[s]);
  if (!ok || !same_name(cas.resnam[s], "PRO")) return ok;
  float cg[3];
  addcg(cas.xca[s], atoms.xcb[s], atoms.xn[s], atoms.xh[s], cg);
  ok = write_record(out, serial + 1, "  CG  ", s, cg) &&
       write_record(out, serial + 2, "  CD  ", s, atoms.xh[s]);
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
  for (int s = 0; s < n && ok; ++s) ok = write_residue(out, s, serial);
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
