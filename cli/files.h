// The files of the protkit front end: checking an input before a library
// reader gets it, writing an output whole or not at all, and making sure
// standard output took everything.  Failures come back as errno values, so
// that messages can give the system's reason (see fail_file in command.h).
#ifndef PROTKIT_CLI_FILES_H
#define PROTKIT_CLI_FILES_H

#include <cstdio>
#include <string>

namespace protkit::cli {

// protkit_input_problem (<protkit/errors.h>) for a C++ text: 0 when `path`
// is there, is not a directory and, for a regular file, opens for reading;
// else the errno value that says why not.  Made before a library reader,
// this check gives the system's reason.  Pipes and devices are not opened.
int input_problem(const std::string& path);

// An output file that appears complete or not at all.
//
// The text goes to a new temporary file in the target's folder, which
// commit() renames onto the target; until then the target keeps its old
// contents, and two runs writing one path never mix theirs.  Only the
// temporary file is ever removed (when the output is abandoned), never the
// target.  A target that exists but is not a regular file (a device such as
// /dev/null, a pipe) cannot be replaced and is written directly, without
// being truncated.  A name that stands for an open descriptor (/dev/stdout,
// /dev/stderr, /dev/fd/N) is written through that descriptor, appending
// where it appends, after what standard output holds.  A
// symbolic link to a file stays a link: the file it names is replaced.
// An existing file keeps its permission bits; one that may be written in a
// folder that may not is written in place.  SIGINT, SIGTERM and SIGHUP
// remove the temporary file before they end the process
// (temporary_files.h).
class OutputFile {
 public:
  explicit OutputFile(std::string target) : target_(std::move(target)) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file (or opens the device); 0 or an errno value.
  int open();
  // The stream to write to, once open() succeeded (null when it cannot be
  // opened; errno says why). For a target named *.gz it compresses.
  std::FILE* stream();
  // The path a library writer that takes a path should write to.
  const std::string& write_path() const { return temp_.empty() ? target_ : temp_; }
  // Flushes the stream (if still open), puts the text on the disk and
  // renames it into place; 0 or an errno value.  After a failure the
  // temporary file is gone and the target untouched.
  int commit();

 private:
  int close_stream();
  std::string target_;
  std::string destination_;  // the target, or the file a link names
  std::string temp_;         // empty when writing directly (or done)
  std::FILE* stream_ = nullptr;
  bool deferred_ = false;  // a compressing stream not opened yet
  int guard_ = -1;         // temp_'s slot for removal on a signal
};

// Pushes out what the C and C++ streams hold for standard output; 0, or
// the errno value of the write that failed (EIO when it is not known).
int flush_standard_output();

}  // namespace protkit::cli

#endif
