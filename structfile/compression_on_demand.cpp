// zlib and libdeflate for the protkit program, loaded the first time a
// compressed file is read or written rather than at every start (two fewer
// libraries for the loader to find, map and relocate; most files are
// plain). The functions the gzip streams (compressed_input.cpp,
// compressed_output.cpp) call are defined here and forward to the system's
// libraries; when one cannot be loaded, each returns its own failure (a
// null stream, Z_VERSION_ERROR) and the program reports the load failure
// (base/library_on_demand.h). Only the protkit program carries this; the
// library links both as usual.
#include <libdeflate.h>
#include <zlib.h>

#include "library_on_demand.h"

#ifndef PROTKIT_ZLIB_SONAME
#define PROTKIT_ZLIB_SONAME "libz.so.1"
#endif
#ifndef PROTKIT_LIBDEFLATE_SONAME
#define PROTKIT_LIBDEFLATE_SONAME "libdeflate.so.0"
#endif

namespace {

const protkit::on_demand::Library& zlib() {
  static const auto library = protkit::on_demand::open("zlib", PROTKIT_ZLIB_SONAME);
  return library;
}

const protkit::on_demand::Library& libdeflate() {
  static const auto library = protkit::on_demand::open("libdeflate", PROTKIT_LIBDEFLATE_SONAME);
  return library;
}

}  // namespace

extern "C" {

PROTKIT_FORWARD(zlib, int, inflateInit2_,
                (z_streamp strm, int windowBits, const char* version, int stream_size),
                (strm, windowBits, version, stream_size), return Z_VERSION_ERROR;)
PROTKIT_FORWARD(zlib, int, inflate, (z_streamp strm, int flush), (strm, flush),
                return Z_STREAM_ERROR;)
PROTKIT_FORWARD(zlib, int, inflateReset, (z_streamp strm), (strm), return Z_STREAM_ERROR;)
PROTKIT_FORWARD(zlib, int, inflateEnd, (z_streamp strm), (strm), return Z_STREAM_ERROR;)
PROTKIT_FORWARD(zlib, gzFile, gzdopen, (int fd, const char* mode), (fd, mode), return nullptr;)
PROTKIT_FORWARD(zlib, int, gzbuffer, (gzFile file, unsigned size), (file, size), return -1;)
PROTKIT_FORWARD(zlib, int, gzwrite, (gzFile file, voidpc buf, unsigned len), (file, buf, len),
                return 0;)
PROTKIT_FORWARD(zlib, int, gzclose, (gzFile file), (file), return Z_STREAM_ERROR;)

PROTKIT_FORWARD(libdeflate, libdeflate_decompressor*, libdeflate_alloc_decompressor, (void), (),
                return nullptr;)
PROTKIT_FORWARD(libdeflate, void, libdeflate_free_decompressor,
                (libdeflate_decompressor * decompressor), (decompressor), return;)
PROTKIT_FORWARD(libdeflate, libdeflate_result, libdeflate_gzip_decompress_ex,
                (libdeflate_decompressor * decompressor, const void* in, size_t in_nbytes,
                 void* out, size_t out_nbytes_avail, size_t* actual_in_nbytes_ret,
                 size_t* actual_out_nbytes_ret),
                (decompressor, in, in_nbytes, out, out_nbytes_avail, actual_in_nbytes_ret,
                 actual_out_nbytes_ret),
                return LIBDEFLATE_BAD_DATA;)

}  // extern "C"
