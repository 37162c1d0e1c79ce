// protkit rebuild: main-chain atoms and C-beta from a C-alpha trace.
//
//   protkit rebuild [TRACE.pdb] [-o OUT.pdb]
//
// Reads the C-alpha atoms of the first chain (of a trace, or of a full
// structure) and writes N, CA, O, C, CB (and CG, CD for prolines) as ATOM
// records. Standard input and output when no file is named, or for "-".
// A second chain, or a chain longer than the stores hold, is reported on
// standard error as a warning and the first chain is still written. Of a
// file with several models only the first is read, and standard error says
// so ("protkit: using model 1 of 10").
#include <protkit/chainbuild.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "command.h"
#include "trace_model.h"

namespace {

struct RebuildOptions {
  std::string input;
  std::string output;
};

bool names_standard_stream(const std::string& path) { return path.empty() || path == "-"; }

// The whole of a stream; false on a read error.
bool read_all(std::FILE* in, std::string& text) {
  char buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  return std::ferror(in) == 0;
}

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
  // The trace reader takes the C-alpha lines of every model one after the
  // other; it is handed the first model only.
  std::string text;
  if (!read_all(in, text)) {
    const int read_errno = errno;
    if (in != stdin) std::fclose(in);
    fail_work("cannot read " + label + ": " + std::strerror(read_errno));
    return;
  }
  const protkit::cli::ModelCut cut = protkit::cli::keep_first_model(text);
  if (cut.models > 1) std::fprintf(stderr, "protkit: using model %d of %d\n", cut.first, cut.models);
  // An empty text needs no stream of its own: the input stands at its end.
  std::FILE* trace = text.empty() ? in : fmemopen(text.data(), text.size(), "r");
  if (trace == nullptr) {
    const int open_errno = errno;
    if (in != stdin) std::fclose(in);
    fail_work("cannot read " + label + ": " + std::strerror(open_errno));
    return;
  }
  const int read_status = tryatomgfile(trace, label.c_str(), report, sizeof report);
  if (trace != in) std::fclose(trace);
  if (in != stdin) std::fclose(in);
  if (read_status < 0) {
    fail_work(report);
    return;
  }
  if (read_status > 0) std::fprintf(stderr, "protkit: warning: %s\n", report);

  std::FILE* out = stdout;
  if (!names_standard_stream(opts.output)) {
    out = std::fopen(opts.output.c_str(), "w");
    if (out == nullptr) {
      fail_work("cannot create " + opts.output + ": " + std::strerror(errno));
      return;
    }
  }
  const std::string target = names_standard_stream(opts.output) ? "standard output" : opts.output;
  const int write_status = trycaordfile(out, nullptr, 0);
  int write_errno = errno;
  bool ok = write_status == CHAINBUILD_OK;
  if (out != stdout && std::fclose(out) != 0 && ok) {
    write_errno = errno;
    ok = false;
  }
  if (!ok) fail_work("cannot write " + target + ": " + std::strerror(write_errno));
}

void setup_rebuild(CLI::App& root) {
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

}  // namespace

PROTKIT_COMMAND(70, setup_rebuild);
