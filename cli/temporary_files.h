// Temporary output files (see OutputFile in files.h) removed when the
// process is interrupted: SIGINT (Ctrl-C), SIGTERM (kill, a cluster's job
// limit) and SIGHUP (a closed terminal) would otherwise end it with a
// hidden ".NAME.protkit-PID-N.tmp" file left beside the target.
//
// The handler only unlinks the registered names and then ends the process
// by the same signal, its default action restored, so the exit status
// still tells the signal.  Everything it touches is async-signal-safe:
// lock-free atomic slots holding texts made before, unlink, sigaction and
// raise.  A signal that the process was started with ignored (nohup, a
// background job of a script) stays ignored.
#ifndef PROTKIT_CLI_TEMPORARY_FILES_H
#define PROTKIT_CLI_TEMPORARY_FILES_H

#include <string>

namespace protkit::cli {

// Registers `path` for removal on those signals; returns the slot to
// release, or -1 when no slot is free (the file is then not removed on a
// signal, which is all that is lost).  Installs the handlers on first use.
int guard_temporary(const std::string& path);

// The file is renamed or removed: no longer to be removed on a signal.
// -1 does nothing.
void release_temporary(int slot);

// Holds back the signals that remove temporary files while it lives, so
// that a file created and then guarded cannot be left behind by a signal
// that comes between the two; a signal held back is delivered at the end.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  unsigned char before_[128];  // the thread's signal mask before (a sigset_t)
};

}  // namespace protkit::cli

#endif
