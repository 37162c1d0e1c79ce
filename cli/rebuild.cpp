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
#include <string_view>

#include "command.h"
#include "compressed_input.h"
#include "compressed_output.h"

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
  // A gzip-compressed trace is read from its text, decompressed in memory.
  protkit::structfile::Inflated text;
  if (!names_standard_stream(opts.input)) {
    in = std::fopen(opts.input.c_str(), "r");
    if (in == nullptr) {
      fail_work("cannot open " + opts.input + ": " + std::strerror(errno));
      return;
    }
    unsigned char magic[2] = {0, 0};
    const std::size_t got = std::fread(magic, 1, 2, in);
    if (got == 2 && protkit::structfile::is_gzip(std::string_view(reinterpret_cast<char*>(magic), 2))) {
      std::string packed(reinterpret_cast<char*>(magic), 2);
      char buffer[1 << 16];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) packed.append(buffer, n);
      std::fclose(in);
      std::string reason;
      std::size_t trailing = 0;
      if (!protkit::structfile::inflate_gzip(packed, text, reason, trailing)) {
        fail_work("cannot read " + opts.input + ": " + reason);
        return;
      }
      in = text.size > 0 ? fmemopen(text.buffer.get(), text.size, "r") : std::fopen("/dev/null", "r");
      if (in == nullptr) {
        fail_work("cannot read " + opts.input + ": " + std::strerror(errno));
        return;
      }
    } else {
      std::rewind(in);
    }
  }
  const int read_status = tryatomgfile(in, label.c_str(), report, sizeof report);
  if (in != stdin) std::fclose(in);
  if (read_status < 0) {
    fail_work(report);
    return;
  }
  if (read_status > 0) std::fprintf(stderr, "protkit: warning: %s\n", report);

  std::FILE* out = stdout;
  if (!names_standard_stream(opts.output)) {
    out = protkit::structfile::open_output_file(opts.output.c_str());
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
