// Heap storage for structure trees, with a failure switch for tests.
#include "heap.h"

#include <cstdlib>
#include <new>

namespace protkit::structfile {
namespace {

long fail_after = -1;

void count_allocation() {
  if (fail_after < 0) return;
  if (fail_after == 0) throw std::bad_alloc();
  --fail_after;
}

}  // namespace

void fail_tree_allocations_after(long count) { fail_after = count; }

void* tree_malloc(std::size_t size) {
  count_allocation();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* tree_calloc(std::size_t count, std::size_t size) {
  count_allocation();
  void* p = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

char* heap_text(std::string_view text) {
  char* out = static_cast<char*>(tree_malloc(text.size() + 1));
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

}  // namespace protkit::structfile
