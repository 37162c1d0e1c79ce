// What the writers of whole files share.
#ifndef PROTKIT_STRUCTFILE_WRITER_H
#define PROTKIT_STRUCTFILE_WRITER_H

#include <cstdio>
#include <functional>

#include "structfile.h"

namespace protkit::structfile {

// Opens `path` (compressing for ".gz"), lets `write` fill it and closes
// it: 0 written, 1 nothing to write (pdb NULL or without chains, no file
// made), -1 not opened, -2 not written; the failures are reported as
// "? WHO: Cannot open PATH" and "? WHO: Cannot write PATH" unless `quiet`,
// and recorded for protkit_last_error always (errno keeps the reason).
int write_file(const char* path, const pdb_entry* pdb, const char* who,
               const std::function<void(std::FILE*, const pdb_entry&)>& write, bool quiet = false);

// The mmCIF text of put_mmcif.
void write_mmcif(std::FILE* file, const pdb_entry& e);

}  // namespace protkit::structfile

#endif
