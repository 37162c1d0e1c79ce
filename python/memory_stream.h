// A stdio stream into memory for the library calls that write a report or
// listing: the bindings hand its text to Python afterwards.
#ifndef PROTKIT_PYTHON_MEMORY_STREAM_H
#define PROTKIT_PYTHON_MEMORY_STREAM_H

#include <stdio.h>
#include <stdlib.h>

#include <new>
#include <string>

namespace protkit::python {

class MemoryStream {
 public:
  // Throws std::bad_alloc when no stream can be had.
  MemoryStream() : stream_(open_memstream(&text_, &size_)) {
    if (stream_ == nullptr) throw std::bad_alloc();
  }
  ~MemoryStream() {
    if (stream_ != nullptr) fclose(stream_);
    free(text_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  FILE* stream() const { return stream_; }

  // Closes the stream and returns its text (call once). Throws
  // std::bad_alloc when the stream could not keep all of it, so that a
  // report is never handed on cut short.
  std::string take() {
    const bool kept = fclose(stream_) == 0;
    stream_ = nullptr;
    if (!kept) throw std::bad_alloc();
    return std::string(text_ != nullptr ? text_ : "", size_);
  }

 private:
  char* text_ = nullptr;
  size_t size_ = 0;
  FILE* stream_;
};

}  // namespace protkit::python

#endif
