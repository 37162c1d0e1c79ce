// protkit rebuild: main-chain atoms and C-beta from a C-alpha trace.
//
//   protkit rebuild [TRACE.pdb] [-o OUT.pdb]
//
// Reads the C-alpha atoms of the first chain (of a trace, or of a full
// structure, PDB or mmCIF) and writes N, CA, O, C, CB (and CG, CD for prolines) as ATOM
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
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batch.h"
#include "batch_formats.h"
#include "command.h"
#include "file_work.h"
#include "files.h"
#include "memory_stream.h"
#include "rebuild_layout.h"
#include "structure_flags.h"
#include "trace_model.h"
#include "compressed_input.h"

namespace {

struct RebuildOptions {
  std::string input;  // the one trace of a single run
  std::string output;
  protkit::cli::BatchOptions batch;
  bool plain = false;  // caord's records alone
  unsigned long long max_inflated = 0;  // 0: the reader's default bound
};

// caord's records, in the current layout unless `plain`, to `out`; caord's
// result (CHAINBUILD_OK when written).  Without `end` the text stops before
// its END record, for a chain that is one model of a longer stream.
int write_records(std::FILE* out, bool plain, bool end = true) {
  if (plain) return trycaordfile(out, nullptr, 0);
  protkit::MemoryStream memory;
  if (memory.stream() == nullptr) return CHAINBUILD_EWRITE;
  const int status = trycaordfile(memory.stream(), nullptr, 0);
  if (status != CHAINBUILD_OK) return status;
  std::string records;
  try {
    std::string text;
    if (!memory.take(text)) return CHAINBUILD_EWRITE;
    records = protkit::cli::current_layout(text);
    if (!end && records.size() >= 4 && records.compare(records.size() - 4, 4, "END\n") == 0)
      records.resize(records.size() - 4);
  } catch (...) {
    errno = ENOMEM;
    return CHAINBUILD_EWRITE;
  }
  if (std::fwrite(records.data(), 1, records.size(), out) != records.size() ||
      std::fflush(out) != 0)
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

// Reads the trace `input` (standard input for "" or "-") and builds its
// chain into the backbone stores: false after saying why (to w). The
// stores are process-wide: with `stores` given, the chain is built and its
// records written to w.out while it is held (the file itself is read
// before it is taken), so that no other worker's chain comes between.
bool build_chain(const std::string& input, protkit::cli::FileWork& w, std::mutex* stores,
                 unsigned long long max_inflated, bool plain = false) {
  char report[512] = "";

  std::FILE* in = stdin;
  const std::string label = names_standard_stream(input) ? "standard input" : input;
  if (!names_standard_stream(input)) {
    in = std::fopen(input.c_str(), "r");
    if (in == nullptr) {
      w.fail("cannot open " + input + ": " + protkit::cli::error_text(errno));
      return false;
    }
  }
  // The trace reader takes the C-alpha lines of every model one after the
  // other; it is handed the first model only, from the text read whole (and
  // decompressed in memory when it is gzip-compressed).
  std::string text;
  if (!read_all(in, text)) {
    const int read_errno = errno;
    if (in != stdin) std::fclose(in);
    w.fail("cannot read " + label + ": " + protkit::cli::error_text(read_errno));
    return false;
  }
  if (protkit::structfile::is_gzip(text)) {
    protkit::structfile::Inflated inflated;
    std::string reason;
    std::size_t trailing = 0;
    if (!protkit::structfile::inflate_gzip(
            text, inflated, reason, trailing,
            protkit::structfile::inflate_limit(text.size(), max_inflated))) {
      if (in != stdin) std::fclose(in);
      w.fail("cannot read " + label + ": " + reason);
      return false;
    }
    if (trailing > 0)
      std::fprintf(w.messages, "protkit: %s: %zu bytes behind the compressed data ignored\n",
                   label.c_str(), trailing);
    text.assign(inflated.buffer.get(), inflated.size);
  }
  // An mmCIF file gives its C-alpha atoms as the lines of a PDB trace.
  const protkit::cli::MmcifTrace mmcif = protkit::cli::mmcif_trace(text, label);
  if (!mmcif.error.empty()) {
    if (in != stdin) std::fclose(in);
    w.fail(mmcif.error);
    return false;
  }
  const protkit::cli::ModelCut cut =
      mmcif.mmcif ? mmcif.cut : protkit::cli::keep_first_model(text);
  if (cut.models > 1)
    std::fprintf(w.messages, "protkit: using model %d of %d%s\n", cut.first, cut.models,
                 w.named().c_str());
  // An empty text needs no stream of its own: the input stands at its end.
  std::FILE* trace = text.empty() ? in : fmemopen(text.data(), text.size(), "r");
  if (trace == nullptr) {
    const int open_errno = errno;
    if (in != stdin) std::fclose(in);
    w.fail("cannot read " + label + ": " + protkit::cli::error_text(open_errno));
    return false;
  }
  int read_status;
  bool written = true;
  {
    std::unique_lock<std::mutex> lock;
    if (stores != nullptr) lock = std::unique_lock(*stores);
    read_status = tryatomgfile(trace, label.c_str(), report, sizeof report);
    if (stores != nullptr && read_status >= 0)
      written = write_records(w.out, plain, false) == CHAINBUILD_OK;
  }
  if (trace != in) std::fclose(trace);
  if (in != stdin) std::fclose(in);
  if (read_status < 0) {
    w.fail(report);
    return false;
  }
  if (read_status > 0) std::fprintf(w.messages, "protkit: warning: %s\n", report);
  if (!mmcif.warning.empty())
    std::fprintf(w.messages, "protkit: warning: %s\n", mmcif.warning.c_str());
  if (!written) {
    w.fail("no memory left for the records of " + label);
    return false;
  }
  return true;
}

void run_rebuild(const RebuildOptions& opts) {
  protkit::cli::FileWork w;
  if (!build_chain(opts.input, w, nullptr, opts.max_inflated))
    return protkit::cli::set_work_failed();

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

// Many traces: each rebuilt chain one model of the stream (batch_formats.h),
// into standard output or, whole, into the output file. The backbone
// stores are process-wide: the workers read their files at once, but build
// and write their chains one at a time.
void run_batch_rebuild(const RebuildOptions& opts) {
  std::vector<std::string> paths;
  if (!protkit::cli::batch_paths(opts.batch, paths)) return;
  int standard_inputs = 0;
  for (const auto& p : paths) standard_inputs += names_standard_stream(p) ? 1 : 0;
  if (standard_inputs > (opts.batch.list == "-" ? 0 : 1))
    throw CLI::ValidationError("TRACE", "standard input can be read only once");
  std::mutex stores;
  const protkit::cli::FileJob job = [&stores, &opts](const std::string& path,
                                                     protkit::cli::FileWork& w) {
    build_chain(path, w, &stores, opts.max_inflated, opts.plain);
  };
  if (names_standard_stream(opts.output)) {
    if (protkit::cli::run_batch(paths, opts.batch, job, protkit::cli::pdb_models()) != 0)
      protkit::cli::set_work_failed();
    return;
  }
  protkit::cli::OutputFile out(opts.output);
  if (const int error = out.open(); error != 0)
    return protkit::cli::fail_file("write", opts.output, error);
  if (out.stream() == nullptr)
    return protkit::cli::fail_file("write", opts.output, errno != 0 ? errno : EIO);
  const int status = protkit::cli::run_batch(paths, opts.batch, job, protkit::cli::pdb_models(),
                                             out.stream(), opts.output);
  // A write that failed has been reported; the file is not put in place.
  if (std::ferror(out.stream())) return protkit::cli::set_work_failed();
  if (const int error = out.commit(); error != 0)
    return protkit::cli::fail_file("write", opts.output, error);
  if (status != 0) protkit::cli::set_work_failed();
}

}  // namespace

void protkit::cli::setup_rebuild(CLI::App& root) {
  auto opts = std::make_shared<RebuildOptions>();
  CLI::App* sub = root.add_subcommand(
      "rebuild", "Rebuild main-chain atoms and C-beta from a C-alpha trace (first chain only)");
  sub->add_option("TRACE", opts->batch.files,
                  "PDB files whose ATOM records with atom name CA form the trace "
                  "(standard input when absent or -)");
  sub->add_option("-o,--output", opts->output,
                  "Write the records here (standard output when absent or -)");
  sub->add_flag("--plain", opts->plain,
                "Write the ATOM records alone, as the chainbuild library writes them (no element, "
                "TER or END)");
  protkit::cli::add_inflate_option(*sub, opts->max_inflated);
  protkit::cli::add_batch_options(*sub, opts->batch);
  sub->footer(
      "Several TRACEs or --list: one stream in input order, each rebuilt chain as one\n"
      "model (\"MODEL n\" to \"ENDMDL\", its records ending with TER) after a line\n"
      "\"REMARK   1 FILE: TRACE\"; a file\n"
      "that fails is named on standard error, and a summary line follows (exit 1 when\n"
      "any file failed). The chains are built one at a time whatever --jobs.");
  sub->callback([opts] {
    if (protkit::cli::is_batch(opts->batch)) return run_batch_rebuild(*opts);
    RebuildOptions one = *opts;
    if (!one.batch.files.empty()) one.input = one.batch.files.front();
    run_rebuild(one);
  });
}
