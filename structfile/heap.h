// Heap storage for the parts of a structure tree.
//
// Every array and text handed to a caller comes from malloc/calloc, so that
// callers can release or grow it with the C heap functions.  The helpers
// throw std::bad_alloc when the heap is exhausted; get_pdb catches it at its
// entry, reports "Out of memory" and releases what was built.
#ifndef PROTKIT_STRUCTFILE_HEAP_H
#define PROTKIT_STRUCTFILE_HEAP_H

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "structfile.h"

namespace protkit::structfile {

void* tree_malloc(std::size_t size);
void* tree_calloc(std::size_t count, std::size_t size);
// realloc that throws and leaves the old block alone on failure.
void* tree_realloc(void* block, std::size_t size);

#ifdef PROTKIT_STRUCTFILE_FAULTS
// Makes the tree allocations after the next `count` ones fail (a negative
// count switches failing off).  Only the test build of heap.cpp has it: the
// tests use it to walk every failure path, and the library carries no
// counter at all.
void fail_tree_allocations_after(long count);
#endif

// A heap copy of the records, or null for none.
template <class T>
T* heap_copy(const std::vector<T>& items) {
  if (items.empty()) return nullptr;
  T* out = static_cast<T*>(tree_malloc(items.size() * sizeof(T)));
  std::memcpy(out, items.data(), items.size() * sizeof(T));
  return out;
}

// The atoms of a chain while it is read: heap storage that grows by
// doubling and becomes the chain's array, shrunk to fit, when it closes.
class AtomArray {
 public:
  AtomArray() = default;
  AtomArray(AtomArray&& other) noexcept
      : data_(other.data_), size_(other.size_), room_(other.room_) {
    other.data_ = nullptr;
    other.size_ = other.room_ = 0;
  }
  AtomArray(const AtomArray&) = delete;
  AtomArray& operator=(const AtomArray&) = delete;
  AtomArray& operator=(AtomArray&&) = delete;
  ~AtomArray() { std::free(data_); }

  void push_back(const pdb_atom& atom) {
    if (size_ == room_) grow();
    data_[size_++] = atom;
  }
  // A zeroed record behind the last one, which keep_slot adds to the array;
  // without keep_slot the next next_slot hands it out again.
  pdb_atom& next_slot() {
    if (size_ == room_) grow();
    std::memset(&data_[size_], 0, sizeof(pdb_atom));  // padding included, as the record was before
    return data_[size_];
  }
  void keep_slot() { ++size_; }
  // `n` more atoms behind the last one, left for the caller to fill
  // whole; their first.
  pdb_atom* extend(std::size_t n) {
    reserve(size_ + n);
    size_ += n;
    return data_ + (size_ - n);
  }
  // Room for `room` atoms up front, so that a chain whose size is known
  // roughly is not copied over and over while it grows.
  void reserve(std::size_t room);
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const pdb_atom* data() const { return data_; }
  pdb_atom* data() { return data_; }
  // Keeps the first `size` atoms (no more than there are).
  void truncate(std::size_t size) { size_ = size < size_ ? size : size_; }
  const pdb_atom& front() const { return data_[0]; }
  const pdb_atom& back() const { return data_[size_ - 1]; }
  // Hands the array over, shrunk to fit; null when there are no atoms.
  pdb_atom* release();

 private:
  void grow();
  pdb_atom* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t room_ = 0;
};

// A zero-terminated heap copy of a text.
char* heap_text(std::string_view text);

// The one-letter sequence of a chain's atoms (room for nres + 1 characters).
char* atom_seq(const pdb_atom* atoms, int natoms, int nres);

}  // namespace protkit::structfile

#endif
