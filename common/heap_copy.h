// Heap copies of what the libraries' calls hand to their callers (the
// superpose pairings, the surface job's results): arrays and texts from
// malloc, as the C callers release them with free. Both throw
// std::bad_alloc when the heap is exhausted.
#ifndef PROTKIT_COMMON_HEAP_COPY_H
#define PROTKIT_COMMON_HEAP_COPY_H

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace protkit {

// A copy of the items, or NULL for none.
template <typename T>
T* heap_copy(const std::vector<T>& v) {
  if (v.empty()) return nullptr;
  T* out = static_cast<T*>(std::malloc(v.size() * sizeof(T)));
  if (out == nullptr) throw std::bad_alloc();
  std::memcpy(out, v.data(), v.size() * sizeof(T));
  return out;
}

// A NUL-terminated copy of the text ("" stays a string of its own).
inline char* heap_copy(const std::string& s) {
  char* out = static_cast<char*>(std::malloc(s.size() + 1));
  if (out == nullptr) throw std::bad_alloc();
  std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

}  // namespace protkit

#endif
