// TM-score and GDT of one superposition, from the distances of its pairs.
#include "superpose_scores.h"

#include <cmath>
#include <cstdio>

namespace {

// No pairs at all is valid input and may come with null distances; length must be at least 1
// because the scores divide by it.
bool valid(const double* distances, int n, int length) {
  return length >= 1 && n >= 0 && (distances != nullptr || n == 0);
}

// The fraction of the n distances that are at most `cutoff`, over length.
double within(const double* d, int n, int length, double cutoff) {
  int count = 0;
  for (int k = 0; k < n; ++k)
    if (d[k] <= cutoff) ++count;
  // Divides by length, not n, so residues without a partner lower the score.
  return static_cast<double>(count) / length;
}

}  // namespace

extern "C" {

double tm_score_d0(int length) {
  if (length < 1) return -1.0;
  // At 21 the formula below gives about 0.45, already under the 0.5 floor, and for shorter lengths
  // it falls further. At 100 it gives about 3.65.
  if (length <= 21) return 0.5;
  const double d0 = 1.24 * std::cbrt(length - 15.0) - 1.8;
  return d0 < 0.5 ? 0.5 : d0;
}

double tm_score(const double* distances, int n, int length) {
  if (!valid(distances, n, length)) {
    std::fputs("? tm_score(): Invalid arguments\n", stderr);
    return -1.0;
  }
  const double d0 = tm_score_d0(length);
  double sum = 0.0;
  for (int k = 0; k < n; ++k) {
    const double r = distances[k] / d0;
    // A pair at distance 0 adds 1, one at d0 adds 0.5.
    sum += 1.0 / (1.0 + r * r);
  }
  return sum / length;
}

int gdt_scores(const double* distances, int n, int length, double* gdt_ts, double* gdt_ha) {
  if (!valid(distances, n, length)) {
    std::fputs("? gdt_scores(): Invalid arguments\n", stderr);
    return -1;
  }
  const double p05 = within(distances, n, length, 0.5), p1 = within(distances, n, length, 1.0),
               p2 = within(distances, n, length, 2.0), p4 = within(distances, n, length, 4.0),
               p8 = within(distances, n, length, 8.0);
  // The cutoffs are nested: a pair at 1.5 counts in p2, p4 and p8, adding 3/4 to the GDT-TS sum
  // and 2/4 to GDT-HA before the division by length.
  if (gdt_ts != nullptr) *gdt_ts = (p1 + p2 + p4 + p8) / 4.0;
  if (gdt_ha != nullptr) *gdt_ha = (p05 + p1 + p2 + p4) / 4.0;
  return 0;
}

}  // extern "C"
