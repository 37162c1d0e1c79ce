// Compressed output: zlib's gzip file functions behind a stdio stream
// (glibc's fopencookie), so that writers that print to a FILE need not know
// whether the file is compressed; and the descriptors that names such as
// /dev/stdout stand for.
#include "compressed_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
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

// The descriptor number that `text` (up to `end`) spells, or -1.  Plain C
// text handling here: this file is compiled into the front end as well as
// the library, and must define nothing but its own functions.
int descriptor_number(const char* text, const char* end) {
  if (text == end || end - text > 9) return -1;  // no descriptor has more digits
  int n = 0;
  for (const char* c = text; c != end; ++c) {
    if (*c < '0' || *c > '9') return -1;
    n = n * 10 + (*c - '0');
  }
  return n;
}

// True when `folder` is this process's descriptor folder: /proc/PID/fd or
// /proc/PID/task/TID/fd once its links are resolved (/proc/self/fd,
// /dev/fd, /proc/thread-self/fd all end up there).
bool is_descriptor_folder(const char* folder) {
  char* real = realpath(folder, nullptr);
  if (real == nullptr) return false;
  char own[32];
  const int n = std::snprintf(own, sizeof own, "/proc/%ld/", static_cast<long>(getpid()));
  bool yes = false;
  if (n > 0 && std::strncmp(real, own, static_cast<std::size_t>(n)) == 0) {
    const char* rest = real + n;
    if (std::strncmp(rest, "task/", 5) == 0) {
      const char* tid = rest + 5;
      const char* slash = std::strchr(tid, '/');
      if (slash != nullptr && descriptor_number(tid, slash) >= 0) rest = slash + 1;
    }
    yes = std::strcmp(rest, "fd") == 0;
  }
  std::free(real);
  return yes;
}

// The descriptor `name` (a heap text, released here) stands for, following
// `hops` more links at most.
int descriptor_of(char* name, int hops) {
  char* slash = std::strrchr(name, '/');
  const char* base = slash != nullptr ? slash + 1 : name;
  int fd = descriptor_number(base, base + std::strlen(base));
  if (fd >= 0) {
    // The folder part alone: "." for a bare name, "/" for one at the root.
    const auto length = static_cast<std::size_t>(slash == nullptr ? 1 : slash == name ? 1 : slash - name);
    char* folder = strndup(slash == nullptr ? "." : name, length);
    if (folder == nullptr || !is_descriptor_folder(folder)) fd = -1;
    std::free(folder);
  }
  if (fd >= 0 || hops == 0) {
    std::free(name);
    return fd;
  }
  struct stat link {};
  char* target = nullptr;
  if (lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
    const std::size_t folder = slash != nullptr ? static_cast<std::size_t>(slash - name) + 1 : 0;
    target = static_cast<char*>(std::malloc(folder + PATH_MAX + 1));
    if (target != nullptr) {
      const ssize_t n = readlink(name, target + folder, PATH_MAX);
      if (n <= 0 || n >= PATH_MAX) {
        std::free(target);
        target = nullptr;
      } else if (target[folder] == '/') {
        // An absolute link: the target alone.
        std::memmove(target, target + folder, static_cast<std::size_t>(n));
        target[n] = '\0';
      } else {
        // A relative one, from the link's folder.
        std::memcpy(target, name, folder);
        target[folder + static_cast<std::size_t>(n)] = '\0';
      }
    }
  }
  std::free(name);
  return target != nullptr ? descriptor_of(target, hops - 1) : -1;
}

// Opens a stream on `fd`, which it then owns: compressing for `gzip`.
std::FILE* stream_on(int fd, bool gzip) {
  if (!gzip) {
    std::FILE* file = fdopen(fd, "w");
    if (file == nullptr) ::close(fd);
    return file;
  }
  gzFile gz = gzdopen(fd, "wb");
  if (gz == nullptr) {
    ::close(fd);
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

}  // namespace

int named_descriptor(const char* path) {
  if (path == nullptr) return -1;
  // Links are followed by hand, as far as the kernel would follow them,
  // because the last step (/proc/self/fd/1 to the file standard output
  // has open) must not be taken: it leads to the file, not the descriptor.
  char* name = strdup(path);
  return name != nullptr ? descriptor_of(name, 40) : -1;
}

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
  const bool gzip = names_gzip_file(path);
  if (const int named = named_descriptor(path); named >= 0) {
    // What standard output holds goes first, as it was written first.
    if (named == STDOUT_FILENO) std::fflush(stdout);
    if (named == STDERR_FILENO) std::fflush(stderr);
    const int fd = fcntl(named, F_DUPFD_CLOEXEC, 3);
    return fd < 0 ? nullptr : stream_on(fd, gzip);
  }
  // No O_TRUNC: a device or a pipe is written as it is, only a regular
  // file is emptied.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  return stream_on(fd, gzip);
}

}  // namespace protkit::structfile
