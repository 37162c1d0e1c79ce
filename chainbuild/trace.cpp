// atomg and its variants: read a C-alpha trace, keep its first chain in
// `cas` and drive the placement routines so that `atoms` holds the rebuilt
// main chain.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "chainbuild.h"
#include "columns.h"
#include "names.h"

namespace {

using chainbuild::Line;

constexpr float kOne = 1.0f;         // unit length of the perpendicular shifts
constexpr float kBetaBond = 1.538f;  // C-alpha to C-beta

const char kStandardInput[] = "standard input";

bool is_trace_line(const Line& line) noexcept {
  return line.columns(1, 4) == "ATOM" && line.columns(14, 16) == "CA ";
}

// Places two atoms on the line from `ca` toward the origin, `near` and `far`
// from it. A C-alpha at the origin has no such line: the atoms then go on
// the line pointing away from its chain neighbour, or along -x when the
// neighbour sits at the same place.
void place_toward_origin(const float ca[3], const float neighbour[3], double near, double far,
                         float near_out[3], float far_out[3]) {
  const double d = dist3(ca);
  if (d > 0.0) {
    for (int k = 0; k < 3; ++k) {
      near_out[k] = float(ca[k] * ((d - near) / d));
      far_out[k] = float(ca[k] * ((d - far) / d));
    }
    return;
  }
  float away[3];
  for (int k = 0; k < 3; ++k) away[k] = ca[k] - neighbour[k];
  double len = dist3(away);
  if (!(len > 0.0)) {
    away[0] = -1.0f;
    away[1] = away[2] = 0.0f;
    len = 1.0;
  }
  for (int k = 0; k < 3; ++k) {
    near_out[k] = float(ca[k] + near * away[k] / len);
    far_out[k] = float(ca[k] + far * away[k] / len);
  }
}

// Residue r (counted from 1) has just been stored; r >= 3. Places the
// peptide between r-2 and r-1 and the final C-beta of r-2.
void place_inner(int r) {
  const int i = r - 1;
  if (r == 3) {
    // The first N and H wait until now so that a trace too short to build
    // leaves `atoms` untouched, and a first C-alpha at the origin can use
    // its neighbour.
    place_toward_origin(cas.xca[0], cas.xca[1], 1.5, 2.5, atoms.xn[0], atoms.xh[0]);
  }
  addmain(cas.xca[i - 2], cas.xca[i - 1], cas.xca[i], atoms.xc[i - 2], atoms.xn[i - 1],
          atoms.xo[i - 2], atoms.xh[i - 1], atoms.xcb[i - 1], kOne, cas.resnam[i - 1]);
  addcb(atoms.xn[i - 2], cas.xca[i - 2], atoms.xc[i - 2], atoms.xcb[i - 2], kBetaBond);
}

// The end of the chain: the last peptide and the last two residues.
void place_last(int n) {
  const int i = n - 1;
  addmaic(cas.xca[i - 2], cas.xca[i - 1], cas.xca[i], atoms.xc[i - 1], atoms.xn[i], atoms.xo[i - 1],
          atoms.xh[i], atoms.xcb[i - 1], kOne);
  addcb(atoms.xn[i - 1], cas.xca[i - 1], atoms.xc[i - 1], atoms.xcb[i - 1], kBetaBond);
  place_toward_origin(cas.xca[i], cas.xca[i - 1], 1.5, 2.0, atoms.xc[i], atoms.xo[i]);
  addcb(atoms.xn[i], cas.xca[i], atoms.xc[i], atoms.xcb[i], kBetaBond);
}

struct NumberField {
  int first, last;
  const char* what;
};

// Reads the residue number and coordinates of a trace line, reporting the
// first field that holds no number.
bool read_numbers(const Line& line, const char* label, long line_no, std::int32_t& resnum,
                  float xyz[3], char* report, std::size_t size) {
  static const NumberField fields[] = {
      {23, 26, "residue number"}, {31, 38, "x"}, {39, 46, "y"}, {47, 54, "z"}};
  for (int f = 0; f < 4; ++f) {
    const auto text = line.columns(fields[f].first, fields[f].last);
    const bool ok = f == 0 ? chainbuild::read_integer(text, resnum)
                           : chainbuild::read_coordinate(text, xyz[f - 1]);
    if (!ok) {
      char quoted[32];
      chainbuild::quote_field(text.data(), text.size(), quoted, sizeof quoted);
      chainbuild::put_report(report, size,
                             "%s line %ld: columns %d-%d (%s) hold no valid number: %s", label,
                             line_no, fields[f].first, fields[f].last, fields[f].what, quoted);
      return false;
    }
  }
  return true;
}

// The segment identifier of columns 73-76, blanks dropped; "" when none, or
// when 77-80 hold a line number (an old stamp, whose 73-76 is the entry's
// code). The structure readers take segments by the same rule.
std::string_view segment_of(const Line& line, char (&out)[5]) noexcept {
  bool digit = false, number = true;
  for (int c = 77; c <= 80; ++c) {
    const char b = line.column(c);
    if (b >= '0' && b <= '9')
      digit = true;
    else if (b != ' ' && !(b >= '\t' && b <= '\r'))
      number = false;
  }
  std::size_t k = 0;
  if (!(digit && number))
    for (int c = 73; c <= 76; ++c) {
      const auto b = static_cast<unsigned char>(line.column(c));
      if (b > 0x20 && b < 0x7f) out[k++] = static_cast<char>(b);
    }
  out[k] = '\0';
  return std::string_view(out, k);
}

int read_trace(std::FILE* in, const char* label, char* report, std::size_t size,
               bool& chain_changed) noexcept {
  chain_changed = false;
  if (label == nullptr) label = kStandardInput;
  cas.nres = 0;

  int status = CHAINBUILD_OK;
  bool have_chain = false;
  char chain = ' ';
  char segment[5] = {};  // of the chain's first line
  long line_no = 0;
  Line line;
  while (chainbuild::read_line(in, line)) {
    ++line_no;
    if (!is_trace_line(line)) continue;
    const char this_chain = line.column(22);
    char segment_text[5];
    const std::string_view this_segment = segment_of(line, segment_text);
    if (!have_chain) {
      chain = this_chain;
      std::memcpy(segment, segment_text, sizeof segment);
      have_chain = true;
    } else if (this_chain == ' ' && chain == ' ' && this_segment != segment) {
      // Blank chains told apart by their segments are chains of their own.
      chain_changed = true;
      status = CHAINBUILD_NEXTCHAIN;
      chainbuild::put_report(report, size,
                             "%s line %ld: segment '%s' begins after segment '%s'; only the first "
                             "chain was rebuilt",
                             label, line_no, segment_text, segment);
      break;
    } else if (this_chain != chain) {
      chain_changed = true;
      status = CHAINBUILD_NEXTCHAIN;
      chainbuild::put_report(
          report, size,
          "%s line %ld: chain '%c' begins after chain '%c'; only the first chain "
          "was rebuilt",
          label, line_no, this_chain, chain);
      break;
    }
    if (cas.nres == CHAINBUILD_MAXRES) {
      // The stores end here; the rest of the chain is left out rather than
      // written past them.
      status = CHAINBUILD_TRUNCATED;
      chainbuild::put_report(report, size,
                             "%s line %ld: more than %d C-alpha atoms in the chain; only the first "
                             "%d were rebuilt",
                             label, line_no, CHAINBUILD_MAXRES, CHAINBUILD_MAXRES);
      break;
    }
    std::int32_t resnum = 0;
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    if (!read_numbers(line, label, line_no, resnum, xyz, report, size)) {
      cas.nres = 0;
      return CHAINBUILD_ENUMBER;
    }

    const int i = cas.nres++;
    cas.rmat[i][0] = cas.rmat[i][4] = cas.rmat[i][8] = 1.0f;
    std::memcpy(cas.resnam[i], line.text + 17, 3);
    cas.resnum[i] = resnum;
    cas.inscod[i] = line.column(27);
    for (int k = 0; k < 3; ++k) cas.xca[i][k] = xyz[k];
    if (cas.nres >= 3) place_inner(cas.nres);
  }
  if (std::ferror(in)) {
    const int err = errno;
    cas.nres = 0;
    chainbuild::put_report(report, size, "%s line %ld: read error: %s", label, line_no + 1,
                           std::strerror(err));
    return CHAINBUILD_EREAD;
  }

  const int n = cas.nres;
  if (n < 3) {
    chainbuild::put_report(report, size,
                           "%s: %d C-alpha atom%s in the chain; at least 3 are needed, nothing was "
                           "rebuilt",
                           label, n, n == 1 ? "" : "s");
    return CHAINBUILD_TOOSHORT;
  }
  place_last(n);
  return status;
}

int read_named_trace(const char* name, char* report, std::size_t size,
                     bool& chain_changed) noexcept {
  chain_changed = false;
  const chainbuild::FileName fn = chainbuild::parse_name(name);
  if (fn.standard_stream) return read_trace(stdin, kStandardInput, report, size, chain_changed);
  std::FILE* in = std::fopen(fn.path, "r");
  if (in == nullptr) {
    const int err = errno;
    chainbuild::put_report(report, size, "cannot open trace file \"%s\": %s", fn.path,
                           std::strerror(err));
    return CHAINBUILD_EOPEN;
  }
  const int status = read_trace(in, fn.path, report, size, chain_changed);
  std::fclose(in);
  return status;
}

}  // namespace

extern "C" {

int tryatomgfile(FILE* in, const char* label, char* report, size_t size) {
  bool chain_changed;
  if (in == nullptr) {
    chainbuild::put_report(report, size, "no input stream given");
    return CHAINBUILD_EREAD;
  }
  return read_trace(in, label, report, size, chain_changed);
}

int tryatomg(const char* name, char* report, size_t size) {
  bool chain_changed;
  return read_named_trace(name, report, size, chain_changed);
}

void atomg(const char* name) {
  char report[512] = "";
  bool chain_changed;
  const int status = read_named_trace(name, report, sizeof report, chain_changed);
  if (chain_changed) std::fputs(" *NB* next chain\n", stdout);
  switch (status) {
    case CHAINBUILD_OK:
    case CHAINBUILD_NEXTCHAIN:
      return;
    case CHAINBUILD_TRUNCATED:
      std::fprintf(stderr, "! atomg(): %s\n", report);
      return;
    case CHAINBUILD_TOOSHORT:
      std::fprintf(stderr, "? atomg(): %s\n", report);
      return;
    default:
      // Unreadable input ends the program: that is this module's contract.
      std::fprintf(stderr, "? atomg(): %s\n", report);
      std::fflush(stdout);
      std::exit(EXIT_FAILURE);
  }
}

}  // extern "C"
