// Parts of a long output formatted by separate threads, written in order.
#include "ordered_output.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

namespace protkit::cli {

std::size_t part_count(std::size_t n, const WorkerPool* pool, std::size_t min_part) {
  const std::size_t most = pool != nullptr ? static_cast<std::size_t>(pool->threads()) : 1;
  return std::min(most, std::max<std::size_t>(1, n / std::max<std::size_t>(1, min_part)));
}

void for_parts(std::size_t n, WorkerPool* pool, std::size_t min_part,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  const std::size_t parts = part_count(n, pool, min_part);
  if (parts == 1) return work(0, 0, n);
  pool->run(parts, [&](std::size_t p) { work(p, n * p / parts, n * (p + 1) / parts); });
}

void write_ordered(std::FILE* out, std::size_t n, WorkerPool* pool,
                   const std::function<void(std::size_t, std::string&)>& format) {
  // Fewer rows cost more to hand to a thread than they take to format.
  constexpr std::size_t kMinPart = 256;
  std::vector<std::string> texts(part_count(n, pool, kMinPart));
  if (texts.size() == 1) {
    // One thread: the text goes out as it grows, in pieces of this size.
    constexpr std::size_t kPiece = 1 << 16;
    std::string& text = texts[0];
    for (std::size_t i = 0; i < n; ++i) {
      format(i, text);
      if (text.size() >= kPiece) {
        std::fwrite(text.data(), 1, text.size(), out);
        text.clear();
      }
    }
    std::fwrite(text.data(), 1, text.size(), out);
    return;
  }
  for_parts(n, pool, kMinPart, [&](std::size_t part, std::size_t from, std::size_t to) {
    std::string& text = texts[part];
    for (std::size_t i = from; i < to; ++i) format(i, text);
  });
  for (const std::string& text : texts) std::fwrite(text.data(), 1, text.size(), out);
}

void appendf(std::string& to, const char* format, ...) {
  const std::size_t at = to.size();
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  to.resize(at + 128);
  const int length = std::vsnprintf(to.data() + at, 129, format, args);
  va_end(args);
  if (length < 0) {
    to.resize(at);
  } else if (static_cast<std::size_t>(length) <= 128) {
    to.resize(at + static_cast<std::size_t>(length));
  } else {
    to.resize(at + static_cast<std::size_t>(length));
    std::vsnprintf(to.data() + at, static_cast<std::size_t>(length) + 1, format, again);
  }
  va_end(again);
}

}  // namespace protkit::cli
