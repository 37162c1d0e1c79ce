// The rank check that lets the superposition bindings raise a rank failure
// as a ValueError before the library would print it on the C stderr.
#ifndef PROTKIT_PYTHON_SUPERPOSE_RANK_H
#define PROTKIT_PYTHON_SUPERPOSE_RANK_H

#include <cstddef>

namespace protkit::python {

// The rank best_rot finds for the centred sets x and y (n rows of 3, weights
// w), through the same sums, the same decomposition and the same tolerance.
// -1 when the correlation holds values that are not finite numbers. Raises
// Error when the decomposition fails. Needs no GIL.
int correlation_rank(double** x, double** y, const double* w, unsigned n);

// The rank supermac finds for the n pairs of points a and b (3n doubles
// each, weights 1), on centred copies. Needs no GIL.
int pair_rank(const double* a, const double* b, std::size_t n);

}  // namespace protkit::python

#endif
