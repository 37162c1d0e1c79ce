// The rank check that lets the superposition bindings raise a rank failure
// as a ValueError before the library would print it on the C stderr.
#ifndef PROTKIT_PYTHON_SUPERPOSE_RANK_H
#define PROTKIT_PYTHON_SUPERPOSE_RANK_H

#include <cstddef>
#include <string>

namespace protkit::python {

// The rank best_rot finds for the centred sets x and y (n rows of 3, weights
// w), through the same sums, the same decomposition and the same tolerance.
// -1 when the correlation holds values that are not finite numbers. Raises
// Error when the decomposition fails. Needs no GIL.
int correlation_rank(double** x, double** y, const double* w, unsigned n);

// The rank supermac finds for the n pairs of points a and b (3n doubles
// each, weights 1), on centred copies. Needs no GIL.
int pair_rank(const double* a, const double* b, std::size_t n);

// Raises the ValueError of a rank failure (rank below 3 for the n `what`,
// such as "point pairs"; below 0 for a correlation that is not finite),
// before the library would print it; does nothing for rank 3.
void check_rank(int rank, std::size_t n, const std::string& what);

}  // namespace protkit::python

#endif
