// The whole text of a file in memory, for the readers to search.
//
// A regular file is mapped (read-only, private, its pages loaded up front),
// which spares the kernel zeroing a fresh buffer and copying every page
// into it; the text then is exactly the file's bytes, with nothing behind
// them, so no reader may look past its end.  Pipes, terminals, /dev/stdin
// and files that cannot be mapped are read into a buffer that grows as the
// data comes.
#ifndef PROTKIT_STRUCTFILE_FILE_TEXT_H
#define PROTKIT_STRUCTFILE_FILE_TEXT_H

#include <cstddef>
#include <memory>
#include <string_view>

namespace protkit::structfile {

class FileText {
 public:
  FileText() = default;
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  ~FileText() { release(); }

  // Opens and loads `path`; false when it cannot be opened or read (a
  // directory, for one).  Throws std::bad_alloc when a buffer cannot be had.
  bool load(const char* path);
  // Reads the file from a descriptor that stays the caller's, mapping it
  // only when `map` is set and it is a regular file.
  bool load(int fd, bool map);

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
