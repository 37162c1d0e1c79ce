// Output files whose name ends in ".gz" (any case) are written gzip-compressed; every
// other name gets a plain file, as fopen(path, "w") opens it.
#ifndef PROTKIT_STRUCTFILE_COMPRESSED_OUTPUT_H
#define PROTKIT_STRUCTFILE_COMPRESSED_OUTPUT_H

#include <cstdio>

namespace protkit::structfile {

// True when `path` ends in `ending` (lower case), whatever the case of the
// path's letters: "out.cif.GZ" ends in ".gz" and ".cif.gz".
bool names_ending(const char* path, const char* ending);

// True when `path` ends in ".gz", in any case.
bool names_gzip_file(const char* path);

// A stream for writing `path` (created or emptied), compressing behind the
// stdio functions when the name ends in ".gz".  Null when the file cannot be
// opened (errno tells why).  Write errors show in ferror, and fclose fails
// when the compressed stream cannot be finished or the file not closed.
std::FILE* open_output_file(const char* path);

}  // namespace protkit::structfile

#endif
