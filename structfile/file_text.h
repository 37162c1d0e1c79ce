// The whole text of a file in memory, for the readers to search.
//
// A regular file of less than kMapFrom bytes is read into a buffer from
// the heap.  Mapping it would spare a copy, but every mmap and munmap takes
// the process's lock on its address space for writing, which stalls the
// page faults of all its other threads: a batch of small files on many
// workers then spends its time waiting on that lock.  A heap buffer of a
// size that was freed before is reused by malloc without a system call.
// Larger files are mapped (read-only, private, their pages loaded up
// front): their copy would cost more memory and time (a fresh buffer takes
// a page fault for every page it is read into), and reading them takes
// long enough that the lock is held a small part of the time.  A caller
// that will share the text among threads maps smaller files too (load's
// `map_from`): such a read is one large file at a time.  Either way the text
// is exactly the file's bytes, with nothing behind them that a reader may
// rely on, so no reader may look past its end.  Pipes, terminals,
// /dev/stdin and files that cannot be mapped are read into a buffer that
// grows as the data comes.
#ifndef PROTKIT_STRUCTFILE_FILE_TEXT_H
#define PROTKIT_STRUCTFILE_FILE_TEXT_H

#include <cstddef>
#include <memory>
#include <string_view>

namespace protkit::structfile {

class FileText {
 public:
  // Regular files of this size and more are mapped: reading a structure of
  // 1 MiB (some 12,000 atom lines) takes milliseconds, long against one
  // mmap call, and a copy would fault in some 250 fresh pages.
  static constexpr std::size_t kMapFrom = std::size_t{1} << 20;

  FileText() = default;
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  ~FileText() { release(); }

  // Opens and loads `path`; false when it cannot be opened or read (a
  // directory, for one).  Throws std::bad_alloc when a buffer cannot be had.
  // Regular files of `map_from` bytes or more are mapped.
  bool load(const char* path, std::size_t map_from = kMapFrom);
  // Reads the file from a descriptor that stays the caller's, mapping it
  // only when `map` is set and it is a regular file of `map_from` bytes or
  // more.
  bool load(int fd, bool map, std::size_t map_from = kMapFrom);

  std::string_view view() const { return {data_, size_}; }
  // The errno value of the call that made the last load fail.
  int error() const { return error_; }
  bool mapped() const { return mapped_; }
  // Gives the memory back early (the text of a compressed file is not
  // needed once it is inflated).
  void release();

 private:
  bool read_all(int fd, std::size_t expected);

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace protkit::structfile

#endif
