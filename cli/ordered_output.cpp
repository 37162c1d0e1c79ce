// Parts of a long output formatted by separate threads, written in order.
#include "ordered_output.h"

#include "memory_stream.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace protkit::cli {

std::size_t part_count(std::size_t n, const WorkerPool* pool, std::size_t min_part) {
  const std::size_t most = pool != nullptr ? static_cast<std::size_t>(pool->threads()) : 1;
  return std::min(most, std::max<std::size_t>(1, n / std::max<std::size_t>(1, min_part)));
}

void for_parts(std::size_t n, WorkerPool* pool, std::size_t min_part,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  if (pool == nullptr || pool->threads() == 1) return work(0, 0, n);
  // Through the pool even for one part: a last run lets its helpers stop
  // meanwhile.
  const std::size_t parts = part_count(n, pool, min_part);
  pool->run(parts, [&](std::size_t p) { work(p, n * p / parts, n * (p + 1) / parts); });
}

void write_ordered(std::FILE* out, std::size_t n, WorkerPool* pool,
                   const std::function<void(std::size_t, std::FILE*)>& format) {
  // Fewer rows cost more to hand to a thread than they take to format.
  constexpr std::size_t kMinPart = 256;
  const std::size_t parts = part_count(n, pool, kMinPart);
  std::vector<std::unique_ptr<MemoryStream>> later;
  for (std::size_t p = 1; p < parts; ++p) {
    later.push_back(std::make_unique<MemoryStream>());
    if (later.back()->stream() == nullptr) throw std::bad_alloc();
  }
  for_parts(n, pool, kMinPart, [&](std::size_t part, std::size_t from, std::size_t to) {
    std::FILE* stream = part == 0 ? out : later[part - 1]->stream();
    for (std::size_t i = from; i < to; ++i) format(i, stream);
  });
  for (auto& text : later)
    if (!text->write_to(out)) throw std::bad_alloc();
}

}  // namespace protkit::cli
