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

bool names_ending(const char* path, const char* ending) {
  const std::size_t n = path != nullptr ? std::strlen(path) : 0;
  const std::size_t m = std::strlen(ending);
  if (n < m) return false;
  // ASCII case only: a locale must not change which format a name asks for.
  for (std::size_t i = 0; i < m; ++i) {
    char c = path[n - m + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

bool names_gzip_file(const char* path) { return names_ending(path, ".gz"); }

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
