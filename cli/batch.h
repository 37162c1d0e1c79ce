// Many input files in one run: the options that name them (any number of
// files, or --list FILE with one path per line, "-" for standard input) and
// the driver that works on them with --jobs workers in one process.
//
// Each file's work (a FileWork with memory streams of its own, file_work.h)
// runs on some worker; the driver writes the results in input order, so
// the output never depends on the number of workers. Results done ahead of
// their turn wait in memory up to a bound on their bytes (64 MiB, see
// BatchOptions), so that a large file holds no
// worker up while memory stays bounded by the structures being worked on,
// not by the length of the list. A file that fails is named on
// standard error with its reason and gives no output; the others go on
// (or, with --fail-fast, none after it). The run ends with a summary line
// on standard error, "protkit: 4998 structures, 2 failed", and exit status
// 1 when any failed.
#ifndef PROTKIT_CLI_BATCH_H
#define PROTKIT_CLI_BATCH_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "file_work.h"

namespace CLI {
class App;
}

namespace protkit::cli {

struct BatchOptions {
  std::vector<std::string> files;  // the files named on the command line
  std::string list;                // --list: a file of paths, "-" standard input
  int jobs = 1;                    // --jobs: 0 means every core
  bool fail_fast = false;
  bool quiet = false;  // no progress line
  // The most bytes of results done ahead of their turn that may wait to be
  // written before the workers wait too (the file whose turn it is is
  // worked on all the same).
  std::size_t pending_bytes = std::size_t{64} << 20;
};

// Adds --list, --jobs, --fail-fast and --quiet to `sub`; the subcommand
// binds its own positional files to options.files.
void add_batch_options(CLI::App& sub, BatchOptions& options);

// A batch: more than one file named, or a list. One file named on its own
// is the subcommand's single-file run, unchanged.
bool is_batch(const BatchOptions& options);

// The files named and then those of the list, in order; empty lines of the
// list are skipped and a line's final carriage return is dropped. False
// after "protkit: cannot read LIST: REASON" (exit status 1), and after
// "protkit: error: LIST: no files" (exit status 1) when no file is named
// and the list holds none.
bool batch_paths(const BatchOptions& options, std::vector<std::string>& paths);

// The work on one file: writes its output to work.out and its messages to
// work.messages, and marks work.failed. Runs on several threads at once.
using FileJob = std::function<void(const std::string& path, FileWork& work)>;

// Turns one file's output into its part of the batch's stream (a CSV
// header dropped, a heading added, ...). Called in input order on one
// thread, only for files that did not fail; `index` counts them from 0.
using StreamPart =
    std::function<void(std::size_t index, const std::string& path, std::string& text)>;

// Works on every path and writes the parts to standard output in input
// order, the files' messages to standard error in the same order (each
// file's messages together, before its output). Messages of the libraries
// ("! ...", "? ..."), which cannot name the file, get " (FILE)" added.
// Draws a progress line on standard error when it is a terminal (unless
// --quiet). Returns the exit status: 0, or 1 when a file failed or
// standard output could not take the output.
// The stream may be another than standard output: `out`, named `out_name`
// in messages. With more than one worker it sets glibc's malloc, for the
// rest of the process, to keep 16 MiB on top of each thread's heap and to
// map buffers of their own only from 32 MiB (see batch.cpp).
int run_batch(const std::vector<std::string>& paths, const BatchOptions& options,
              const FileJob& job, const StreamPart& part, std::FILE* out = stdout,
              const std::string& out_name = "standard output");

// What a subcommand's callback does with its files: the work on the one
// file named, straight to standard output and standard error as it always
// was (no FILE: CLI::RequiredError for `name`), or run_batch over every
// path. Sets the exit status.
void run_files(const BatchOptions& options, const char* name, const FileJob& job,
               const StreamPart& part);

// The number of workers --jobs asks for: `jobs`, or every core for 0.
int worker_count(int jobs);

// Lets the heaps of a process's threads grow and shrink in large steps, so
// that their growth takes the address-space lock seldom and freed buffers
// are reused rather than unmapped (see batch.cpp).
void prepare_heap_for_workers();

}  // namespace protkit::cli

#endif
