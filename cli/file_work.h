// The work on one input file: where its output and its messages go, and
// whether it failed.
//
// With one input a subcommand writes straight to standard output and
// standard error, as it always did. A batch (batch.h) hands each file
// memory streams of its own, so that workers share no stream and each
// file's text comes out whole, in its turn. The work reports its failure
// here instead of in the process-wide exit status (command.h), so that one
// file's failure is that file's alone.
#ifndef PROTKIT_CLI_FILE_WORK_H
#define PROTKIT_CLI_FILE_WORK_H

#include <cstdio>
#include <string>

namespace protkit::cli {

// The system's text for the errno value `error` (strerror's, safe to call
// from several threads at once).
std::string error_text(int error);

struct FileWork {
  std::FILE* out = stdout;
  std::FILE* messages = stderr;
  bool failed = false;
  // Whether the work may draw a progress bar of its own on standard error
  // (a single structure; a batch draws one line for all of them).
  bool progress = true;
  // In a batch, the file's path: messages that name no file end in
  // " (FILE)" (see named()). Empty for a single input.
  std::string file;

  // Writes "protkit: error: MESSAGE" to `messages`; the work has failed.
  void fail(const std::string& message);
  // Writes "protkit: cannot VERB WHAT: REASON" to `messages`, REASON being
  // the system's text for the errno value `error`; the work has failed.
  void fail_file(const std::string& verb, const std::string& what, int error);
  // " (FILE)" in a batch, "" for a single input: for messages that do not
  // name their file.
  std::string named() const { return file.empty() ? std::string() : " (" + file + ")"; }
};

}  // namespace protkit::cli

#endif
