// A stdio stream into memory, for the front ends (the program and the
// Python module): what a worker formats is held there until it is its turn
// to be written, and a library's report is held until it is handed on.
#ifndef PROTKIT_COMMON_MEMORY_STREAM_H
#define PROTKIT_COMMON_MEMORY_STREAM_H

#include <cstdio>
#include <cstdlib>
#include <string>

namespace protkit {

class MemoryStream {
 public:
  MemoryStream() : stream_(open_memstream(&data_, &size_)) {}
  ~MemoryStream() {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(data_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  // Null when no stream could be had.
  std::FILE* stream() const { return stream_; }
  // Closes the stream; its text, or false when it could not be had (the
  // stream could not keep all of it, so a text is never handed on cut short).
  bool take(std::string& text) {
    if (!close()) return false;
    if (data_ != nullptr) text.assign(data_, size_);
    return true;
  }
  // Closes the stream and writes its text to `out`; false when the text
  // could not be had.
  bool write_to(std::FILE* out) {
    if (!close()) return false;
    if (size_ > 0) std::fwrite(data_, 1, size_, out);
    return true;
  }

 private:
  bool close() {
    const bool ok = stream_ != nullptr && std::fclose(stream_) == 0;
    stream_ = nullptr;
    return ok;
  }
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

}  // namespace protkit

#endif
