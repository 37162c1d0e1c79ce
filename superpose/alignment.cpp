// Global alignment of two one-letter sequences through parasail, turned into
// the pairs of positions that the superposition fits.
#include "superpose_align.h"

#include <parasail.h>
#include <parasail/matrices/blosum62.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "heap_copy.h"

// Aligns two whole sequences end to end and reports the score, the paired positions and three
// printable rows. Letters are first mapped to ones the BLOSUM62 table scores, the mapped copies
// are aligned into gapped rows, and one walk over the columns turns those rows back into the
// caller's letters while collecting pairs and counts. The arrays in the result belong to the
// caller, who releases them with free_sequence_alignment.
extern "C" const alignment_params alignment_default_params = {10, 1};

namespace {

using protkit::heap_copy;

constexpr char kAlphabet[] = "ARNDCQEGHILKMFPSTWYVBZX";

// The sequence as parasail aligns it: letters it has no score for become 'X'.
std::string scorable(const char* s, int n) {
  // The length is explicit, so the input needs no terminating zero. Replacing one letter by one
  // keeps every index valid in both the copy and the original.
  std::string out(s, static_cast<std::size_t>(n));
  // strchr also finds the terminator of kAlphabet, so a zero byte needs its own test. Lowercase
  // letters and '-' become 'X' too, which leaves '-' in the aligned rows to mean a gap only.
  for (char& c : out)
    if (c == '\0' || std::strchr(kAlphabet, c) == nullptr) c = 'X';
  return out;
}

// The table is flat, size entries to a row; mapper turns a letter into its row or column number.
int substitution(char x, char y) {
  const parasail_matrix_t& m = parasail_blosum62;
  return m.matrix[m.mapper[static_cast<unsigned char>(x)] * m.size +
                  m.mapper[static_cast<unsigned char>(y)]];
}

// Frees on every way out, including the throws in gapped_rows.
struct ResultRelease {
  parasail_result_t* result = nullptr;
  parasail_traceback_t* trace = nullptr;
  ~ResultRelease() {
    if (trace != nullptr) parasail_traceback_free(trace);
    if (result != nullptr) parasail_result_free(result);
  }
};

// The two gapped rows, from parasail, or all gaps when a sequence is empty.
void gapped_rows(const std::string& a, const std::string& b, const alignment_params& p,
                 std::string& row_a, std::string& row_b, int& score) {
  if (a.empty() || b.empty()) {
    row_a = a + std::string(b.size(), '-');
    row_b = std::string(a.size(), '-') + b;
    const std::size_t gap = a.size() + b.size();
    // The first gap position costs gap_open and each further one gap_extend: 5 letters against
    // none at 10 and 1 score -(10 + 4) = -14. Testing for 0 first keeps the unsigned gap - 1 from
    // wrapping.
    score = gap == 0 ? 0 : -(p.gap_open + static_cast<int>(gap - 1) * p.gap_extend);
    return;
  }
  ResultRelease r;
  r.result = parasail_nw_trace_striped_sat(a.data(), static_cast<int>(a.size()), b.data(),
                                           static_cast<int>(b.size()), p.gap_open, p.gap_extend,
                                           &parasail_blosum62);
  if (r.result == nullptr) throw std::bad_alloc();
  // Debian's arm64 parasail, built without vectors, hands back the striped
  // call's score without its trace table. The plain version keeps the table
  // and makes the same choices among equal paths, so gives the same rows.
  if ((r.result->flag & PARASAIL_FLAG_TRACE) == 0) {
    parasail_result_free(r.result);
    r.result = parasail_nw_trace(a.data(), static_cast<int>(a.size()), b.data(),
                                 static_cast<int>(b.size()), p.gap_open, p.gap_extend,
                                 &parasail_blosum62);
    if (r.result == nullptr || (r.result->flag & PARASAIL_FLAG_TRACE) == 0) throw std::bad_alloc();
  }
  r.trace =
      parasail_result_get_traceback(r.result, a.data(), static_cast<int>(a.size()), b.data(),
                                    static_cast<int>(b.size()), &parasail_blosum62, '|', ':', '.');
  if (r.trace == nullptr || r.trace->query == nullptr || r.trace->ref == nullptr)
    throw std::bad_alloc();
  // Copied into the strings here, since the traceback's text is freed when r goes out of scope.
  row_a = r.trace->query;
  row_b = r.trace->ref;
  score = parasail_result_get_score(r.result);
}

void fill(const char* a, int len_a, const char* b, int len_b, const alignment_params& p,
          sequence_alignment& out) {
  const std::string sa = scorable(a, len_a), sb = scorable(b, len_b);
  std::string row_a, row_b;
  gapped_rows(sa, sb, p, row_a, row_b, out.score);
  std::string marks(row_a.size(), ' ');
  std::vector<int> pos_a, pos_b;
  // Next unread positions in a and b, each advanced only by a column holding its letter. Rows
  // "ACD" and "A-D" give pos_a {0, 2} and pos_b {0, 1}.
  int i = 0, j = 0;
  for (std::size_t c = 0; c < row_a.size(); ++c) {
    const bool in_a = row_a[c] != '-', in_b = row_b[c] != '-';
    if (in_a && in_b) {
      pos_a.push_back(i);
      pos_b.push_back(j);
      // Compares the original letters, so two equal letters outside the alphabet count as
      // identical though they were scored as 'X' against 'X'.
      if (a[i] == b[j]) {
        marks[c] = '|';
        ++out.identical;
        ++out.similar;
      } else if (substitution(sa[i], sb[j]) > 0) {
        marks[c] = ':';
        ++out.similar;
      } else {
        marks[c] = '.';
      }
    }
    // The rows show the letters as they were given.
    if (in_a) row_a[c] = a[i++];
    if (in_b) row_b[c] = b[j++];
  }
  out.npairs = static_cast<int>(pos_a.size());
  out.length = static_cast<int>(row_a.size());
  out.pos_a = heap_copy(pos_a);
  out.pos_b = heap_copy(pos_b);
  out.row_a = heap_copy(row_a);
  out.marks = heap_copy(marks);
  out.row_b = heap_copy(row_b);
}

}  // namespace

extern "C" {

int align_sequences(const char* a, int len_a, const char* b, int len_b,
                    const alignment_params* params, sequence_alignment* out) {
  const alignment_params& p = params != nullptr ? *params : alignment_default_params;
  // Cleared before the checks, so a failed call leaves null arrays and zero counts. Arrays still
  // held from an earlier call are not freed here.
  if (out != nullptr) *out = sequence_alignment{};
  if (out == nullptr || len_a < 0 || len_b < 0 || (a == nullptr && len_a > 0) ||
      (b == nullptr && len_b > 0) || p.gap_open < 0 || p.gap_extend < 0) {
    std::fputs("? align_sequences(): Invalid arguments\n", stderr);
    return -1;
  }
  try {
    fill(a, len_a, b, len_b, p, *out);
    return 0;
  } catch (const std::bad_alloc&) {
    // Releases whatever fill had already stored; pointers not yet set are null, which free
    // accepts.
    free_sequence_alignment(out);
    std::fputs("? align_sequences(): Out of memory\n", stderr);
    return -1;
  }
}

void free_sequence_alignment(sequence_alignment* al) {
  if (al == nullptr) return;
  std::free(al->pos_a);
  std::free(al->pos_b);
  std::free(al->row_a);
  std::free(al->marks);
  std::free(al->row_b);
  *al = sequence_alignment{};
}

}  // extern "C"
