// Outside libraries that the protkit program loads the first time a
// subcommand needs them instead of at every start (cairo_on_demand.cpp,
// parasail_on_demand.cpp): mapping and relocating a large library costs
// more than most short runs take. Such a file defines each function the
// program calls, with the library's own declaration, forwarding to the
// library's copy (PROTKIT_FORWARD).
#ifndef PROTKIT_CLI_LIBRARY_ON_DEMAND_H
#define PROTKIT_CLI_LIBRARY_ON_DEMAND_H

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace protkit::cli::on_demand {

struct Library {
  const char* name;    // as the message names it: "cairo"
  const char* soname;  // what dlopen looks for: "libcairo.so.2"
  void* handle;
};

// Prints "protkit: error: cannot load WHAT from SONAME: REASON" and ends
// the program with exit status 1.
[[noreturn]] inline void cannot_load(const char* what, const char* soname) {
  const char* reason = dlerror();
  std::fprintf(stderr, "protkit: error: cannot load %s from %s: %s\n", what, soname,
               reason != nullptr ? reason : "unknown reason");
  std::exit(1);
}

// The library, loaded (or the program ended).
inline Library open(const char* name, const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) cannot_load(name, soname);
  return {name, soname, handle};
}

// The library's function `name` (or the program ended).
template <typename F>
F* routine(const Library& library, const char* name) {
  void* f = dlsym(library.handle, name);
  if (f == nullptr) cannot_load(name, library.soname);
  return reinterpret_cast<F*>(f);
}

}  // namespace protkit::cli::on_demand

// Defines the library's function `name`: the real one is looked up at the
// first call and called with `arguments`. `library` is a function that
// returns the loaded on_demand::Library.
#define PROTKIT_FORWARD(library, result, name, parameters, arguments)         \
  result name parameters {                                                    \
    static auto* const real =                                                 \
        ::protkit::cli::on_demand::routine<decltype(name)>(library(), #name); \
    return real arguments;                                                    \
  }

#endif
