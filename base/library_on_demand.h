// Outside libraries that the protkit program loads the first time they are
// called instead of at every start: mapping and relocating a large library
// costs more than most short runs take. A forwarder file (beside the
// library it serves: numeric/lapack_on_demand.cpp, ...) defines each
// function the program calls, with the library's own declaration,
// forwarding to the library's copy (PROTKIT_FORWARD).
//
// When the library or one of its functions cannot be found, nothing ends
// the process: the forwarder returns the function's own failure value (a
// null pointer, an error status) to its caller, and the first such failure
// is kept for the program, which reports it (failure()) and ends as it
// sees fit. Forwarders may be called from several threads at once.
#ifndef PROTKIT_BASE_LIBRARY_ON_DEMAND_H
#define PROTKIT_BASE_LIBRARY_ON_DEMAND_H

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace protkit::on_demand {

struct Library {
  const char* name;    // as the message names it: "cairo"
  const char* soname;  // what dlopen looks for: "libcairo.so.2"
  void* handle;        // null when it could not be loaded
};

namespace detail {

struct Failure {
  std::mutex lock;
  std::string message;
  std::atomic<bool> set{false};
  std::atomic<void (*)()> hook{nullptr};
};

// One record for the whole program (an inline function's static is one
// object however many files include this header).
inline Failure& failure_record() {
  static Failure record;
  return record;
}

// Keeps "cannot load WHAT from SONAME: REASON" unless a failure is kept
// already, and then calls the program's hook (on_failure).
inline void record_failure(const char* what, const char* soname) {
  const char* reason = dlerror();
  Failure& f = failure_record();
  {
    std::lock_guard<std::mutex> guard(f.lock);
    if (f.set.load()) return;
    f.message = std::string("cannot load ") + what + " from " + soname + ": " +
                (reason != nullptr ? reason : "unknown reason");
    f.set.store(true);
  }
  if (void (*hook)() = f.hook.load(); hook != nullptr) hook();
}

}  // namespace detail

// The first library or function that could not be loaded, as the words of
// a message ("cannot load cairo from libcairo.so.2: REASON"); null when
// every load has succeeded.
inline const char* failure() {
  detail::Failure& f = detail::failure_record();
  if (!f.set.load()) return nullptr;
  std::lock_guard<std::mutex> guard(f.lock);
  return f.message.c_str();
}

// Makes `hook` be called once, on the thread of the call that failed, right
// after the first failure is kept: for the program to stop writing, say,
// before the failed call's callers report what they made of it.
inline void on_failure(void (*hook)()) { detail::failure_record().hook.store(hook); }

// The library, loaded (handle null when it cannot be, the failure kept).
inline Library open(const char* name, const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) detail::record_failure(name, soname);
  return {name, soname, handle};
}

// The library's function `name`, or null (the failure kept).
template <typename F>
F* routine(const Library& library, const char* name) {
  if (library.handle == nullptr) return nullptr;
  void* f = dlsym(library.handle, name);
  if (f == nullptr) detail::record_failure(name, library.soname);
  return reinterpret_cast<F*>(f);
}

}  // namespace protkit::on_demand

// Defines the library's function `name`: the real one is looked up at the
// first call and called with `arguments`; when it cannot be loaded, the
// function returns `failed` (a statement: `return nullptr;`, `*info = -1;
// return;`). `library` is a function that returns the loaded
// on_demand::Library.
#define PROTKIT_FORWARD(library, result, name, parameters, arguments, failed)                  \
  result name parameters {                                                                     \
    static auto* const real = ::protkit::on_demand::routine<decltype(name)>(library(), #name); \
    if (real == nullptr) {                                                                     \
      failed                                                                                   \
    }                                                                                          \
    return real arguments;                                                                     \
  }

#endif
