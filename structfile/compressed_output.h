// Output files whose name ends in ".gz" (any case) are written gzip-compressed; every
// other name gets a plain file, as fopen(path, "w") opens it.
//
// A name that stands for a descriptor the process has open (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link to one of them) is
// written through that descriptor: opening the name anew would truncate
// what it points to and write from its start, losing what was written
// there before (`>> log`) and what standard output still holds.  Devices
// and pipes are opened without truncating; only a regular file is emptied.
#ifndef PROTKIT_STRUCTFILE_COMPRESSED_OUTPUT_H
#define PROTKIT_STRUCTFILE_COMPRESSED_OUTPUT_H

#include <cstdio>

namespace protkit::structfile {

// True when `path` ends in `ending` (lower case), whatever the case of the
// path's letters: "out.cif.GZ" ends in ".gz" and ".cif.gz".
bool names_ending(const char* path, const char* ending);

// True when `path` ends in ".gz", in any case.
bool names_gzip_file(const char* path);

// The descriptor `path` stands for (1 for /dev/stdout, N for /dev/fd/N,
// also through symbolic links), or -1 when it names no descriptor.
int named_descriptor(const char* path);

// A stream for writing `path` (a regular file is created or emptied),
// compressing behind the stdio functions when the name ends in ".gz".  For
// a descriptor's name the stream writes through a duplicate of it (at its
// offset, appending where it appends), standard output being flushed
// first.  Null when the file cannot be opened (errno tells why).  Write
// errors show in ferror, and fclose fails when the compressed stream cannot
// be finished or the file not closed.
std::FILE* open_output_file(const char* path);

}  // namespace protkit::structfile

#endif
