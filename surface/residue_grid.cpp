#include "residue_grid.h"

#include <algorithm>
#include <cmath>

#include "cpu_features.h"

#if defined(PROTKIT_X86_KERNELS)
#include <immintrin.h>
#endif

namespace protkit::surface {
namespace {

// A little wider than a residue's box with the probe added, so that most
// boxes fall into one or two cells per axis.
constexpr double kFirstCell = 10.0;

}  // namespace

int scan_overlapping(const ResidueModel& model, const double low[3], const double high[3],
                     int* out) {
  const ModelResidue* chain = model.residues;
  int count = 0;
  for (int r = 1; r <= model.nresidues; ++r)
    if (chain[r].flag != '!' && box_overlaps(chain[r], low, high)) out[++count] = r;
  return count;
}

int scan_overlapping(const ResidueModel& model, const double low[3], const double high[3],
                     std::vector<int>& out) {
  const size_t room = static_cast<size_t>(model.nresidues) + 1;
  if (out.size() < room) out.resize(room);
  return scan_overlapping(model, low, high, out.data());
}

ResidueGrid::ResidueGrid(const ResidueModel& model) : model_(model) {
  const int lchain = model.nresidues;
  const ModelResidue* chain = model.residues;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  std::vector<double> half[3];
  int filed = 0;
  for (int i = 1; i <= lchain; ++i) {
    const ModelResidue& r = chain[i];
    if (r.flag == '!') continue;
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(r.boxlow[k]) || !std::isfinite(r.boxhigh[k])) return;
      const double centre = 0.5 * r.boxlow[k] + 0.5 * r.boxhigh[k];
      lo[k] = filed == 0 ? centre : std::min(lo[k], centre);
      hi[k] = filed == 0 ? centre : std::max(hi[k], centre);
      half[k].push_back(0.5 * (r.boxhigh[k] - r.boxlow[k]));
    }
    ++filed;
  }
  if (filed == 0) return;
  // A spread too wide to be a number leaves no cell size that would do:
  // such a model is scanned residue by residue.
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(hi[k] - lo[k]) || !std::isfinite(half[k].back())) return;

  // Boxes up to twice the typical half-width (the median's) set the reach
  // of a query; wider ones go to the list every query tests.
  double limit_half[3];
  for (int k = 0; k < 3; ++k) {
    std::vector<double> h = half[k];
    std::nth_element(h.begin(), h.begin() + h.size() / 2, h.end());
    limit_half[k] = 2.0 * h[h.size() / 2];
  }

  // Coarser cells when the structure is spread out, so the grid stays in
  // proportion to the number of residues.
  const double limit = std::max(64.0, 2.0 * filed);
  cell_ = kFirstCell;
  for (;;) {
    double cells = 1;
    for (int k = 0; k < 3; ++k) cells *= std::floor((hi[k] - lo[k]) / cell_) + 1;
    if (cells <= limit) break;
    cell_ *= 2;
  }
  for (int k = 0; k < 3; ++k) {
    origin_[k] = lo[k];
    dims_[k] = static_cast<int>(std::floor((hi[k] - lo[k]) / cell_)) + 1;
  }

  const size_t ncells = static_cast<size_t>(dims_[0]) * dims_[1] * dims_[2];
  std::vector<size_t> home(static_cast<size_t>(lchain) + 1, ncells);  // ncells: not filed
  std::vector<int> count(ncells + 1, 0);
  for (int i = 1; i <= lchain; ++i) {
    const ModelResidue& r = chain[i];
    if (r.flag == '!') continue;
    bool wide = false;
    for (int k = 0; k < 3; ++k) wide |= 0.5 * (r.boxhigh[k] - r.boxlow[k]) > limit_half[k];
    if (wide) {
      wide_.push_back(i);
      continue;
    }
    size_t c = 0;
    for (int k = 0; k < 3; ++k) {
      reach_[k] = std::max(reach_[k], 0.5 * (r.boxhigh[k] - r.boxlow[k]));
      const double centre = 0.5 * r.boxlow[k] + 0.5 * r.boxhigh[k];
      const double at = std::floor((centre - origin_[k]) / cell_);
      c = c * dims_[k] + static_cast<size_t>(std::clamp(at, 0.0, dims_[k] - 1.0));
    }
    home[i] = c;
    ++count[c + 1];
  }
  for (size_t c = 0; c < ncells; ++c) count[c + 1] += count[c];
  start_ = count;
  members_.resize(static_cast<size_t>(count[ncells]));
  for (int i = 1; i <= lchain; ++i)
    if (home[i] < ncells) members_[count[home[i]]++] = i;
  for (int a = 0; a < 3; ++a) {
    member_low_[a].resize(members_.size());
    member_high_[a].resize(members_.size());
    for (size_t m = 0; m < members_.size(); ++m) {
      member_low_[a][m] = chain[members_[m]].boxlow[a];
      member_high_[a][m] = chain[members_[m]].boxhigh[a];
    }
  }
  usable_ = true;
}

// The cells whose centres might belong to a box overlapping low..high: the
// box widened by the reach and by a margin far above the rounding of a
// box centre.
bool ResidueGrid::cell_range(const double low[3], const double high[3], int from[3],
                             int to[3]) const {
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(low[k]) || !std::isfinite(high[k])) return false;
    const double margin = 1e-9 * (std::fabs(low[k]) + std::fabs(high[k]) + reach_[k] + 1.0);
    auto index = [&](double v) {
      const double c = std::floor((v - origin_[k]) / cell_);
      return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(dims_[k] - 1)));
    };
    from[k] = index(low[k] - reach_[k] - margin);
    to[k] = index(high[k] + reach_[k] + margin);
  }
  return true;
}

namespace {

// The members from..to-1 whose boxes overlap low..high strictly on every
// axis, appended to out: one at a time, or eight at a time.
using MemberTest = void (*)(const int* members, const double* const lo[3],
                            const double* const hi[3], int from, int to, const double low[3],
                            const double high[3], std::vector<int>& out);

// The six comparisons are taken together, not one after the other: whether
// a member of a row passes is hard to foresee, and each branch would be a
// chance to mispredict.
void members_plain(const int* members, const double* const lo[3], const double* const hi[3],
                   int from, int to, const double low[3], const double high[3],
                   std::vector<int>& out) {
  for (int m = from; m < to; ++m)
    if ((hi[0][m] > low[0]) & (hi[1][m] > low[1]) & (hi[2][m] > low[2]) & (high[0] > lo[0][m]) &
        (high[1] > lo[1][m]) & (high[2] > lo[2][m]))
      out.push_back(members[m]);
}

#if defined(PROTKIT_X86_KERNELS)
// Four at a time with AVX2; the members past `to` in the last group are
// left out by the lane count, and their boxes are not read.
__attribute__((target("avx2"))) void members_avx2(const int* members, const double* const lo[3],
                                                  const double* const hi[3], int from, int to,
                                                  const double low[3], const double high[3],
                                                  std::vector<int>& out) {
  const __m256d low4[3] = {_mm256_set1_pd(low[0]), _mm256_set1_pd(low[1]),
                           _mm256_set1_pd(low[2])};
  const __m256d high4[3] = {_mm256_set1_pd(high[0]), _mm256_set1_pd(high[1]),
                            _mm256_set1_pd(high[2])};
  int m = from;
  for (; m + 4 <= to; m += 4) {
    __m256d in = _mm256_cmp_pd(_mm256_loadu_pd(hi[0] + m), low4[0], _CMP_GT_OQ);
    for (int a = 0; a < 3; ++a) {
      if (a > 0)
        in = _mm256_and_pd(in, _mm256_cmp_pd(_mm256_loadu_pd(hi[a] + m), low4[a], _CMP_GT_OQ));
      in = _mm256_and_pd(in, _mm256_cmp_pd(high4[a], _mm256_loadu_pd(lo[a] + m), _CMP_GT_OQ));
    }
    for (unsigned bits = static_cast<unsigned>(_mm256_movemask_pd(in)); bits != 0;
         bits &= bits - 1)
      out.push_back(members[m + __builtin_ctz(bits)]);
  }
  members_plain(members, lo, hi, m, to, low, high, out);
}
#endif

#if defined(PROTKIT_X86_KERNELS)
__attribute__((target("avx512f"))) void members_avx512(const int* members,
                                                       const double* const lo[3],
                                                       const double* const hi[3], int from, int to,
                                                       const double low[3], const double high[3],
                                                       std::vector<int>& out) {
  for (int m = from; m < to; m += 8) {
    __mmask8 in = to - m >= 8 ? 0xff : static_cast<__mmask8>((1u << (to - m)) - 1);
    for (int a = 0; a < 3; ++a) {
      in = _mm512_mask_cmp_pd_mask(in, _mm512_maskz_loadu_pd(in, hi[a] + m), _mm512_set1_pd(low[a]),
                                   _CMP_GT_OQ);
      in = _mm512_mask_cmp_pd_mask(in, _mm512_set1_pd(high[a]),
                                   _mm512_maskz_loadu_pd(in, lo[a] + m), _CMP_GT_OQ);
    }
    for (unsigned bits = in; bits != 0; bits &= bits - 1)
      out.push_back(members[m + __builtin_ctz(bits)]);
  }
}
#endif

// The widest version this CPU runs (cpu_features.h).
MemberTest member_test_for_cpu() {
#if defined(PROTKIT_X86_KERNELS)
  if (cpu_features().avx512f) return members_avx512;
  if (cpu_features().avx2) return members_avx2;
#endif
  return members_plain;
}

}  // namespace

void ResidueGrid::test_members(int from, int to, const double low[3], const double high[3],
                               std::vector<int>& out) const {
  static const MemberTest test = member_test_for_cpu();
  const double* const lo[3] = {member_low_[0].data(), member_low_[1].data(), member_low_[2].data()};
  const double* const hi[3] = {member_high_[0].data(), member_high_[1].data(),
                               member_high_[2].data()};
  test(members_.data(), lo, hi, from, to, low, high, out);
}

namespace {

// The candidates (each residue at most once) in ascending order into
// out[1..count]; returns count. A query finds a few dozen residues, often
// close in number: marking them in a bitmap and reading its words back is
// cheaper than sorting them, unless they spread over far more words than
// there are candidates.
int in_order(ResidueGrid::Scratch& scratch, std::vector<int>& out) {
  std::vector<int>& found = scratch.candidates;
  int count = 0;
  if (found.empty()) return 0;
  const auto [low, high] = std::minmax_element(found.begin(), found.end());
  const size_t first = static_cast<size_t>(*low) / 64, last = static_cast<size_t>(*high) / 64;
  if (last - first > 4 * found.size()) {
    std::sort(found.begin(), found.end());
    for (int r : found) out[++count] = r;
    return count;
  }
  std::vector<std::uint64_t>& marks = scratch.marks;
  if (marks.size() <= last) marks.resize(last + 1, 0);
  for (int r : found) marks[static_cast<size_t>(r) / 64] |= std::uint64_t{1} << (r % 64);
  for (size_t w = first; w <= last; ++w) {
    for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
      out[++count] = static_cast<int>(64 * w) + __builtin_ctzll(bits);
    marks[w] = 0;
  }
  return count;
}

}  // namespace

int ResidueGrid::overlapping(const double low[3], const double high[3], Scratch& scratch,
                             std::vector<int>& out) const {
  int from[3], to[3];
  if (!usable_ || !cell_range(low, high, from, to)) return scan_overlapping(model_, low, high, out);
  const int lchain = model_.nresidues;
  if (out.size() < static_cast<size_t>(lchain) + 1) out.resize(static_cast<size_t>(lchain) + 1);
  scratch.candidates.clear();
  for (int x = from[0]; x <= to[0]; ++x)
    for (int y = from[1]; y <= to[1]; ++y) {
      // The cells of one row along z are consecutive in members_.
      const size_t row = (static_cast<size_t>(x) * dims_[1] + y) * dims_[2];
      test_members(start_[row + from[2]], start_[row + to[2] + 1], low, high, scratch.candidates);
    }
  for (int r : wide_)
    if (box_overlaps(model_.residues[r], low, high)) scratch.candidates.push_back(r);
  return in_order(scratch, out);
}

}  // namespace protkit::surface
