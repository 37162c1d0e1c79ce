// Long outputs formatted by several threads and written in their order:
// each part of the items is formatted into a buffer of its own, and the
// buffers go out one after the other, so the bytes are those one thread
// would write.
#ifndef PROTKIT_CLI_ORDERED_OUTPUT_H
#define PROTKIT_CLI_ORDERED_OUTPUT_H

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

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

// Writes the texts of items [0, n) to `out` in order: format(i, text)
// appends the text of item i. With a pool of several threads parts of the
// items are formatted at once.
void write_ordered(std::FILE* out, std::size_t n, WorkerPool* pool,
                   const std::function<void(std::size_t, std::string&)>& format);

// printf at the end of a string.
void appendf(std::string& to, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace protkit::cli

#endif
