// Which vector instructions this CPU and its operating system allow, asked
// once, the first time a surface computation needs to know (not at program
// start, where asking the CPU costs every run, and dearly under a
// hypervisor). Private to the surface libraries.
#ifndef PROTKIT_SURFACE_CPU_FEATURES_H
#define PROTKIT_SURFACE_CPU_FEATURES_H

#include <cpuid.h>

namespace protkit::surface {

struct CpuFeatures {
  bool avx2 = false;
  bool avx512f = false;
};

inline CpuFeatures ask_cpu() {
  CpuFeatures f;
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
  return f;
}

inline const CpuFeatures& cpu_features() {
  static const CpuFeatures features = ask_cpu();
  return features;
}

}  // namespace protkit::surface

#endif
