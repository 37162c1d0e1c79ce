// protkit rebuild: main-chain atoms and C-beta from a C-alpha trace.
//
//   protkit rebuild [TRACE.pdb] [-o OUT.pdb]
//
// Reads the C-alpha atoms of the first chain (of a trace, or of a full
// structure) and writes N, CA, O, C, CB (and CG, CD for prolines) as ATOM
// records in the current PDB layout (element in columns 77-78, TER, END),
// or, with --plain, the ATOM records alone as caord writes them. Standard
// input and output when no file is named, or for "-".
// A second chain, or a chain longer than the stores hold, is reported on
// standard error as a warning and the first chain is still written. Of a
// file with several models only the first is read, and standard error says
// so ("protkit: using model 1 of 10").
#include <protkit/chainbuild.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "command.h"
#include "files.h"
#include "rebuild_layout.h"
#include "trace_model.h"
#include "compressed_input.h"

namespace {

struct RebuildOptions {
  std::string input;
  std::string output;
  bool plain = false;  // caord's records alone
};

// caord's records, in the current layout unless `plain`, to `out`; caord's
// result (CHAINBUILD_OK when written).
int write_records(std::FILE* out, bool plain) {
  if (plain) return trycaordfile(out, nullptr, 0);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&text, &size);
  if (memory == nullptr) return CHAINBUILD_EWRITE;
  const int status = trycaordfile(memory, nullptr, 0);
  const bool closed = std::fclose(memory) == 0;
  if (status != CHAINBUILD_OK || !closed) {
    std::free(text);
    return status != CHAINBUILD_OK ? status : CHAINBUILD_EWRITE;
  }
  std::string records;
  try {
    records = protkit::cli::current_layout(std::string_view(text, size));
  } catch (...) {
    std::free(text);
    errno = ENOMEM;
    return CHAINBUILD_EWRITE;
  }
  std::free(text);
  if (std::fwrite(records.data(), 1, records.size(), out) != records.size() || std::fflush(out) != 0)
    return CHAINBUILD_EWRITE;
  return CHAINBUILD_OK;
}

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
  // other; it is handed the first model only, from the text read whole (and
  // decompressed in memory when it is gzip-compressed).
  std::string text;
  if (!read_all(in, text)) {
    const int read_errno = errno;
    if (in != stdin) std::fclose(in);
    fail_work("cannot read " + label + ": " + std::strerror(read_errno));
    return;
  }
  if (protkit::structfile::is_gzip(text)) {
    protkit::structfile::Inflated inflated;
    std::string reason;
    std::size_t trailing = 0;
    if (!protkit::structfile::inflate_gzip(text, inflated, reason, trailing)) {
      if (in != stdin) std::fclose(in);
      fail_work("cannot read " + label + ": " + reason);
      return;
    }
    text.assign(inflated.buffer.get(), inflated.size);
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

  if (names_standard_stream(opts.output)) {
    if (write_records(stdout, opts.plain) != CHAINBUILD_OK) {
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
  if (out.stream() == nullptr)
    return protkit::cli::fail_file("write", opts.output, errno != 0 ? errno : EIO);
  errno = 0;
  if (write_records(out.stream(), opts.plain) != CHAINBUILD_OK)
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
                  "Write the records here (standard output when absent or -)");
  sub->add_flag("--plain", opts->plain,
                "Write the ATOM records alone, as the chainbuild library writes them (no element, TER or END)");
  sub->callback([opts] { run_rebuild(*opts); });
}
