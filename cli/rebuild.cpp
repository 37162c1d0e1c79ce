// protkit rebuild: main-chain atoms and C-beta from a C-alpha trace.
//
//   protkit rebuild [TRACE.pdb] [-o OUT.pdb]
//
// Reads the C-alpha atoms of the first chain (of a trace, or of a full
// structure) and writes N, CA, O, C, CB (and CG, CD for prolines) as ATOM
// records. Standard input and output when no file is named, or for "-".
// A second chain, or a chain longer than the stores hold, is reported on
// standard error as a warning and the first chain is still written.
#include <protkit/chainbuild.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "command.h"
#include "files.h"

namespace {

struct RebuildOptions {
  std::string input;
  std::string output;
};

bool names_standard_stream(const std::string& path) { return path.empty() || path == "-"; }

void run_rebuild(const RebuildOptions& opts) {
  using protkit::cli::fail_work;
  char report[512] = "";

  std::FILE* in = stdin;
  const std::string label = names_standard_stream(opts.input) ? "standard input" : opts.input;
  if (!names_standard_stream(opts.input)) {
    in = std::fopen(opts.input.c_str(), "r");
    if (in == nullptr) {
      fail_work("cannot open " + opts.input + ": " + std::strerror(errno));
      return;
    }
  }
  const int read_status = tryatomgfile(in, label.c_str(), report, sizeof report);
  if (in != stdin) std::fclose(in);
  if (read_status < 0) {
    fail_work(report);
    return;
  }
  if (read_status > 0) std::fprintf(stderr, "protkit: warning: %s\n", report);

  if (names_standard_stream(opts.output)) {
    if (trycaordfile(stdout, nullptr, 0) != CHAINBUILD_OK) {
      protkit::cli::fail_file("write", "standard output", errno != 0 ? errno : EIO);
      // Reported here with its reason: the last check of standard output
      // (in main) must not report it again.
      std::clearerr(stdout);
    }
    return;
  }
  // The file appears complete or not at all (see files.h).
  protkit::cli::OutputFile out(opts.output);
  if (const int error = out.open(); error != 0)
    return protkit::cli::fail_file("write", opts.output, error);
  errno = 0;
  if (trycaordfile(out.stream(), nullptr, 0) != CHAINBUILD_OK)
    return protkit::cli::fail_file("write", opts.output, errno != 0 ? errno : EIO);
  if (const int error = out.commit(); error != 0)
    protkit::cli::fail_file("write", opts.output, error);
}

}  // namespace

void protkit::cli::setup_rebuild(CLI::App& root) {
  auto opts = std::make_shared<RebuildOptions>();
  CLI::App* sub = root.add_subcommand(
      "rebuild", "Rebuild main-chain atoms and C-beta from a C-alpha trace (first chain only)");
  sub->add_option("TRACE", opts->input,
                  "PDB file whose ATOM records with atom name CA form the trace "
                  "(standard input when absent or -)");
  sub->add_option("-o,--output", opts->output,
                  "Write the ATOM records here (standard output when absent or -)");
  sub->callback([opts] { run_rebuild(*opts); });
}
