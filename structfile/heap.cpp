// Heap storage for structure trees, with a failure switch in the test build.
#include "heap.h"

#include <cstdlib>
#include <new>

namespace protkit::structfile {
namespace {

#ifdef PROTKIT_STRUCTFILE_FAULTS
// Negative means off. With 2, two allocations succeed and the third throws.
long fail_after = -1;

void count_allocation() {
  if (fail_after < 0) return;
  // The count stays at 0, so later allocations fail too until it is set again.
  if (fail_after == 0) throw std::bad_alloc();
  --fail_after;
}
#else
void count_allocation() {}
#endif

}  // namespace

#ifdef PROTKIT_STRUCTFILE_FAULTS
void fail_tree_allocations_after(long count) { fail_after = count; }
#endif

void* tree_malloc(std::size_t size) {
  count_allocation();
  // malloc may answer a size of 0 with null, which would be taken for an exhausted heap.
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

void* tree_realloc(void* block, std::size_t size) {
  count_allocation();
  void* p = std::realloc(block, size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void AtomArray::grow() {
  const std::size_t room = room_ == 0 ? 256 : room_ * 2;
  // If this throws, data_ and room_ are unchanged and the destructor still frees the old block.
  data_ = static_cast<pdb_atom*>(tree_realloc(data_, room * sizeof(pdb_atom)));
  room_ = room;
}

// Grows to exactly `room`, without doubling, so many small extend calls can each move the array.
void AtomArray::reserve(std::size_t room) {
  if (room <= room_) return;
  data_ = static_cast<pdb_atom*>(tree_realloc(data_, room * sizeof(pdb_atom)));
  room_ = room;
}

// The caller must free the result. The array is left empty and can be filled again. Plain realloc
// is used for shrinking because tree_realloc would throw.
pdb_atom* AtomArray::release() {
  pdb_atom* out = data_;
  if (size_ == 0) {
    std::free(out);
    out = nullptr;
  } else if (size_ < room_) {
    // Shrinking cannot really fail; keep the larger block if it does.
    if (void* fit = std::realloc(out, size_ * sizeof(pdb_atom))) out = static_cast<pdb_atom*>(fit);
  }
  data_ = nullptr;
  size_ = room_ = 0;
  return out;
}

char* heap_text(std::string_view text) {
  char* out = static_cast<char*>(tree_malloc(text.size() + 1));
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

}  // namespace protkit::structfile
