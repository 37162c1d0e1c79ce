// Long outputs formatted by several threads and written in their order: the
// first part of the items goes straight to the output, each later part into
// a memory stream of its own, and those follow one after the other, so the
// bytes are those one thread would write.
#ifndef PROTKIT_CLI_ORDERED_OUTPUT_H
#define PROTKIT_CLI_ORDERED_OUTPUT_H

#include <cstddef>
#include <cstdio>
#include <functional>

#include "worker_pool.h"

namespace protkit::cli {

// How many parts for_parts cuts n items into: one per thread of the pool
// (one without a pool), none shorter than min_part unless there is just one.
std::size_t part_count(std::size_t n, const WorkerPool* pool, std::size_t min_part);

// Runs work(part, from, to) over [0, n) cut into part_count consecutive
// parts, by the threads of the pool (the calling thread alone without one).
// An exception of any part is thrown here once all parts are done.
void for_parts(std::size_t n, WorkerPool* pool, std::size_t min_part,
               const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

// Writes the texts of items [0, n) to `out` in order: format(i, stream)
// writes the text of item i to `stream`. With a pool of several threads
// parts of the items are formatted at once. Throws std::bad_alloc when a
// part's text cannot be held.
void write_ordered(std::FILE* out, std::size_t n, WorkerPool* pool,
                   const std::function<void(std::size_t, std::FILE*)>& format);

}  // namespace protkit::cli

#endif
