// What every subcommand file shares: CLI11, and the way a subcommand reports
// that its work failed.
//
// A subcommand's setup function (declared in subcommands.h) adds a CLI11
// subcommand to the root application, binds its options and sets a callback
// that does the work. The callback reports a failure of the work by calling
// fail_work(message); a usage problem is a CLI::ValidationError thrown from
// the callback (exit status 2).
#ifndef PROTKIT_CLI_COMMAND_H
#define PROTKIT_CLI_COMMAND_H

#include <CLI/CLI.hpp>
#include <string>

#include "subcommands.h"

namespace protkit::cli {

// Prints "protkit: error: MESSAGE" on standard error and makes the program
// end with exit status 1.
void fail_work(const std::string& message);

// Prints "protkit: cannot VERB WHAT: REASON" on standard error, REASON being
// the system's text for the errno value `error`, and makes the program end
// with exit status 1.  For files that cannot be read or written, as in
// "protkit: cannot read x.pdb: No such file or directory".
void fail_file(const std::string& verb, const std::string& what, int error);

// An outside library loaded on demand (base/library_on_demand.h) that
// cannot be loaded ends the run there: from that moment nothing more is
// written to standard output or error, as when the process ended at the
// failed call, until report_load_failure names the library. run() sets
// this up; tests that call the subcommands' parts directly call it.
void end_at_load_failure();

// When an outside library loaded on demand could not be loaded, prints
// "protkit: error: cannot load WHAT from SONAME: REASON" on standard error
// (once per process) and returns true: that failure is the reason for
// whatever failed after it. fail_work, fail_file and FileWork report it in
// place of their own message; run() then ends with exit status 1. Safe on
// any thread.
bool report_load_failure();

// Makes the program end with exit status 1, the reason having been given
// already (by the work on a file, see file_work.h).
void set_work_failed();

// The exit status the subcommand has set (0 when nothing failed).
int work_status();

}  // namespace protkit::cli

#endif
