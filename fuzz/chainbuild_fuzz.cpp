// Fuzz target for the backbone module: reads the input as a C-alpha trace
// with tryatomgfile, then writes the rebuilt chain with trycaordfile.
//
// The process-ending atomg and caord share their reading and writing with
// these variants; the variants are fuzzed so that an unreadable number ends
// one input instead of the whole run.  Checked besides the sanitizers: the
// status is one of the documented codes, nres stays within the store, and
// a built chain holds only finite positions (the module promises never to
// store a NaN or an infinity from a trace).
#include <cmath>
#include <cstdio>
#include <string>

#include <protkit/chainbuild.h>

#include "fuzz_support.h"

namespace {

bool finite3(const float (&v)[3]) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void check_built_chain() {
  if (cas.nres < 0 || cas.nres > CHAINBUILD_MAXRES)
    fuzz::fail("cas.nres is " + std::to_string(cas.nres) + " after a build");
  for (int r = 0; r < cas.nres; ++r) {
    const bool finite = finite3(cas.xca[r]) && finite3(atoms.xcb[r]) && finite3(atoms.xn[r]) &&
                        finite3(atoms.xc[r]) && finite3(atoms.xo[r]) && finite3(atoms.xh[r]);
    if (!finite)
      fuzz::fail("residue " + std::to_string(r + 1) + " holds a position that is not finite");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool muted = (fuzz::mute_stdout(), true);
  (void)muted;
  const std::string input = fuzz::write_scratch_file("trace.pdb", fuzz::as_text(data, size));
  std::FILE* in = std::fopen(input.c_str(), "rb");
  if (in == nullptr) fuzz::fail("cannot open " + input);
  char report[256];
  const int status = tryatomgfile(in, "trace.pdb", report, sizeof report);
  std::fclose(in);

  switch (status) {
    case CHAINBUILD_OK:
    case CHAINBUILD_NEXTCHAIN:
    case CHAINBUILD_TRUNCATED: {
      check_built_chain();
      std::FILE* out = std::tmpfile();
      if (out == nullptr) fuzz::fail("cannot create a temporary file");
      if (trycaordfile(out, report, sizeof report) != CHAINBUILD_OK)
        fuzz::fail(std::string("trycaordfile failed: ") + report);
      std::fclose(out);
      break;
    }
    case CHAINBUILD_TOOSHORT:
      if (cas.nres < 0 || cas.nres >= 3)
        fuzz::fail("too short a trace left cas.nres at " + std::to_string(cas.nres));
      break;
    case CHAINBUILD_EREAD:
    case CHAINBUILD_ENUMBER:
      if (cas.nres != 0) fuzz::fail("a refused trace left cas.nres at " + std::to_string(cas.nres));
      break;
    default:
      fuzz::fail("tryatomgfile returned " + std::to_string(status));
  }
  return 0;
}
