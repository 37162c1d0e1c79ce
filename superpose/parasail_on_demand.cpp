// parasail for the protkit program, loaded the first time superpose pairs
// residues by aligning their sequences rather than at every start: its
// thousands of kernels make it the largest library the program would load,
// and most runs align nothing. Only the protkit program carries this (in
// its copy of the superpose library); the library links parasail as usual.
#include <parasail.h>

#include "library_on_demand.h"

#ifndef PROTKIT_PARASAIL_SONAME
#define PROTKIT_PARASAIL_SONAME "libparasail.so.8"
#endif

namespace {

const protkit::on_demand::Library& parasail() {
  static const auto library = protkit::on_demand::open("parasail", PROTKIT_PARASAIL_SONAME);
  return library;
}

}  // namespace

extern "C" {

PROTKIT_FORWARD(parasail, parasail_result_t*, parasail_nw_trace_striped_sat,
                (const char* const s1, const int s1Len, const char* const s2, const int s2Len,
                 const int open, const int gap, const parasail_matrix_t* matrix),
                (s1, s1Len, s2, s2Len, open, gap, matrix), return nullptr;)
PROTKIT_FORWARD(parasail, parasail_result_t*, parasail_nw_trace,
                (const char* const s1, const int s1Len, const char* const s2, const int s2Len,
                 const int open, const int gap, const parasail_matrix_t* matrix),
                (s1, s1Len, s2, s2Len, open, gap, matrix), return nullptr;)
PROTKIT_FORWARD(parasail, parasail_traceback_t*, parasail_result_get_traceback,
                (parasail_result_t * result, const char* seqA, int lena, const char* seqB, int lenb,
                 const parasail_matrix_t* matrix, char match, char pos, char neg),
                (result, seqA, lena, seqB, lenb, matrix, match, pos, neg), return nullptr;)
PROTKIT_FORWARD(parasail, int, parasail_result_get_score, (const parasail_result_t* const result),
                (result), return 0;)
PROTKIT_FORWARD(parasail, void, parasail_traceback_free, (parasail_traceback_t * traceback),
                (traceback), return;)
PROTKIT_FORWARD(parasail, void, parasail_result_free, (parasail_result_t * result), (result),
                return;)

}  // extern "C"
