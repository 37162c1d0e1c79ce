// Which vector instructions this CPU and its operating system allow, asked
// once, the first time a surface computation needs to know (not at program
// start, where asking the CPU costs every run, and dearly under a
// hypervisor). Private to the surface libraries.
//
// Every kernel has a portable version in plain C++ that gives the same bits
// as its vector versions; on processors other than x86-64 it is the only
// one. PROTKIT_KERNELS=portable in the environment makes an x86-64 process
// take the portable versions too, so that the tests can hold them to the
// same figures there. The variable is read once, with the CPU's answer; any
// other value, or none, lets the widest vectors the CPU runs be used.
#ifndef PROTKIT_SURFACE_CPU_FEATURES_H
#define PROTKIT_SURFACE_CPU_FEATURES_H

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#define PROTKIT_X86_KERNELS 1
#endif

namespace protkit::surface {

struct CpuFeatures {
  bool sse2 = false;
  bool avx2 = false;
  bool avx512f = false;
};

inline bool portable_kernels_forced() {
  const char* choice = std::getenv("PROTKIT_KERNELS");
  return choice != nullptr && std::strcmp(choice, "portable") == 0;
}

inline CpuFeatures ask_cpu() {
  CpuFeatures f;
#if defined(PROTKIT_X86_KERNELS)
  if (portable_kernels_forced()) return f;
  f.sse2 = true;  // every x86-64 has it
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
  const bool osxsave = (c >> 27) & 1u, avx = (c >> 28) & 1u;
  if (!osxsave || !avx) return f;
  unsigned lo, hi;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  const bool ymm = (lo & 0x6u) == 0x6u;    // SSE and AVX state saved
  const bool zmm = (lo & 0xe6u) == 0xe6u;  // and the AVX-512 state too
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return f;
  f.avx2 = ymm && ((b >> 5) & 1u);
  f.avx512f = zmm && ((b >> 16) & 1u);
#endif
  return f;
}

inline const CpuFeatures& cpu_features() {
  static const CpuFeatures features = ask_cpu();
  return features;
}

}  // namespace protkit::surface

#endif
