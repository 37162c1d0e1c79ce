// A file's text in memory: mapped when it is a large regular file, read
// otherwise (see file_text.h).
#include "file_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace protkit::structfile {

bool FileText::load(const char* path, std::size_t map_from) {
  release();
  if (path == nullptr) {
    error_ = EINVAL;
    return false;
  }
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  const bool loaded = load(fd, true, map_from);
  ::close(fd);
  return loaded;
}

bool FileText::load(int fd, bool map, std::size_t map_from) {
  release();
  error_ = 0;
  std::size_t expected = 0;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    expected = static_cast<std::size_t>(info.st_size);
    if (map && expected >= map_from) {
      // The pages are loaded at once: the readers go through all of them,
      // and one call costs less than a page fault for every few pages.
      void* at = mmap(nullptr, expected, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (at != MAP_FAILED) {
        data_ = static_cast<const char*>(at);
        size_ = expected;
        mapped_ = true;
        return true;
      }
      // Some file systems map nothing (sysfs, some FUSE ones): read instead.
    }
  }
  return read_all(fd, expected);
}

bool FileText::read_all(int fd, std::size_t expected) {
  // One byte more than a regular file's size, so that its end is seen
  // without growing the buffer; a file that has grown meanwhile still reads
  // whole.
  std::size_t capacity = expected > 0 ? expected + 1 : std::size_t{1} << 16;
  buffer_.reset(new char[capacity]);
  std::size_t size = 0;
  for (;;) {
    if (size == capacity) {
      std::unique_ptr<char[]> bigger(new char[capacity * 2]);
      std::memcpy(bigger.get(), buffer_.get(), size);
      buffer_ = std::move(bigger);
      capacity *= 2;
    }
    const ssize_t got = ::read(fd, buffer_.get() + size, capacity - size);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      buffer_.reset();
      return false;
    }
    size += static_cast<std::size_t>(got);
  }
  data_ = buffer_.get();
  size_ = size;
  return true;
}

void FileText::release() {
  if (mapped_) munmap(const_cast<char*>(data_), size_);
  buffer_.reset();
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace protkit::structfile
