// Heap storage for the parts of a structure tree.
//
// Every array and text handed to a caller comes from malloc/calloc, so that
// callers can release or grow it with the C heap functions.  The helpers
// throw std::bad_alloc when the heap is exhausted; get_pdb catches it at its
// entry, reports "Out of memory" and releases what was built.
#ifndef PROTKIT_STRUCTFILE_HEAP_H
#define PROTKIT_STRUCTFILE_HEAP_H

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "structfile.h"

namespace protkit::structfile {

void* tree_malloc(std::size_t size);
void* tree_calloc(std::size_t count, std::size_t size);

// Makes the tree allocations after the next `count` ones fail (a negative
// count switches failing off).  Tests use it to walk every failure path;
// it is not part of the public interface.
void fail_tree_allocations_after(long count);

// A heap copy of the records, or null for none.
template <class T>
T* heap_copy(const std::vector<T>& items) {
  if (items.empty()) return nullptr;
  T* out = static_cast<T*>(tree_malloc(items.size() * sizeof(T)));
  std::memcpy(out, items.data(), items.size() * sizeof(T));
  return out;
}

// A zero-terminated heap copy of a text.
char* heap_text(std::string_view text);

// The one-letter sequence of a chain's atoms (room for nres + 1 characters).
char* atom_seq(const pdb_atom* atoms, int natoms, int nres);

}  // namespace protkit::structfile

#endif
