// Compressed output: zlib's gzip file functions behind a stdio stream
// (glibc's fopencookie), so that writers that print to a FILE need not know
// whether the file is compressed.
#include "compressed_output.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace protkit::structfile {
namespace {

ssize_t gz_write(void* cookie, const char* buffer, std::size_t size) {
  auto* gz = static_cast<gzFile>(cookie);
  std::size_t done = 0;
  while (done < size) {
    const auto step = static_cast<unsigned>(std::min<std::size_t>(size - done, 1u << 30));
    const int n = gzwrite(gz, buffer + done, step);
    if (n <= 0) {
      if (errno == 0) errno = EIO;
      return 0;  // stdio marks the stream as failed
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int gz_close(void* cookie) { return gzclose(static_cast<gzFile>(cookie)) == Z_OK ? 0 : EOF; }

}  // namespace

bool names_gzip_file(const char* path) {
  const std::size_t n = path != nullptr ? std::strlen(path) : 0;
  return n >= 3 && std::strcmp(path + n - 3, ".gz") == 0;
}

std::FILE* open_output_file(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  if (!names_gzip_file(path)) return std::fopen(path, "w");
  gzFile gz = gzopen(path, "wb");
  if (gz == nullptr) {
    if (errno == 0) errno = ENOMEM;
    return nullptr;
  }
  gzbuffer(gz, 1u << 17);
  cookie_io_functions_t io{};
  io.write = gz_write;
  io.close = gz_close;
  std::FILE* file = fopencookie(gz, "w", io);
  if (file == nullptr) gzclose(gz);
  return file;
}

}  // namespace protkit::structfile
