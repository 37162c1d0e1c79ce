// protkit_input_problem: whether a path can be read, asked before reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors.h"

extern "C" int protkit_input_problem(const char* path) {
  if (path == nullptr || *path == '\0') return ENOENT;
  struct stat info {};
  // errno after a failed call, or EIO when the call left no reason.
  if (::stat(path, &info) != 0) return errno != 0 ? errno : EIO;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return 0;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno != 0 ? errno : EIO;
  ::close(fd);
  return 0;
}
