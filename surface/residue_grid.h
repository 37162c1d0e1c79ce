// A cell grid over the residue boxes, so that the residues whose boxes
// overlap a box are found without a pass over all residues. It hands back
// exactly the residues that a pass would find, in ascending order, so that
// the calculator sees the same atoms in the same order either way.
#ifndef PROTKIT_SURFACE_RESIDUE_GRID_H
#define PROTKIT_SURFACE_RESIDUE_GRID_H

#include <cstdint>
#include <vector>

#include <protkit/residue_model.h>

namespace protkit::surface {

// Whether residue r's box overlaps the box low..high strictly on every axis.
inline bool box_overlaps(const ModelResidue& r, const double low[3], const double high[3]) {
  return r.boxhigh[0] > low[0] && r.boxhigh[1] > low[1] && r.boxhigh[2] > low[2] &&
         high[0] > r.boxlow[0] && high[1] > r.boxlow[1] && high[2] > r.boxlow[2];
}

// The plain pass: residues 1..nresidues not flagged '!' whose boxes overlap
// low..high, in ascending order, into out[1..count] (out has room for
// nresidues + 1 entries); returns count.
__attribute__((visibility("hidden"))) int scan_overlapping(const ResidueModel& model,
                                                           const double low[3],
                                                           const double high[3], int* out);
// The same, out growing to nresidues + 1 entries.
__attribute__((visibility("hidden"))) int scan_overlapping(const ResidueModel& model,
                                                           const double low[3],
                                                           const double high[3],
                                                           std::vector<int>& out);

// Each residue is filed once, in the cell of its box's centre; a query
// looks at the cells within reach of its box (its box widened by the
// largest half-width of a filed box) and tests each residue there exactly.
// Residues much wider than the rest are kept apart and always tested, so
// that one odd residue does not widen every query.
class __attribute__((visibility("hidden"))) ResidueGrid {
 public:
  // Files residues 1..nresidues of the model that are not flagged '!', by
  // their boxes as they are now; the model must outlive the grid. Without a
  // usable grid (no residues, coordinates that are not finite, or boxes
  // spread wider than the largest double) every query scans all residues.
  explicit ResidueGrid(const ResidueModel& model);

  // Scratch space of one querying thread.
  struct Scratch {
    std::vector<int> candidates;
    std::vector<std::uint64_t> marks;  // a bit per residue, all clear between queries
  };

  // Writes the residues whose boxes overlap low..high strictly on every axis
  // to out[1..count], growing out as needed; returns count.
  int overlapping(const double low[3], const double high[3], Scratch& scratch,
                  std::vector<int>& out) const;

 private:
  bool cell_range(const double low[3], const double high[3], int from[3], int to[3]) const;

  const ResidueModel& model_;
  bool usable_ = false;
  double origin_[3] = {0, 0, 0};
  double cell_ = 1;
  int dims_[3] = {1, 1, 1};
  double reach_[3] = {0, 0, 0};  // the largest half-width of a filed box, per axis
  std::vector<int> start_;       // per cell: first entry in members_
  std::vector<int> members_;     // residue numbers, cell by cell
  std::vector<double> member_low_[3], member_high_[3];  // their boxes, in the same order
  std::vector<int> wide_;  // residues tested by every query, by their boxes in the model
  // Appends the members from..to-1 whose boxes overlap low..high.
  void test_members(int from, int to, const double low[3], const double high[3],
                    std::vector<int>& out) const;
};

}  // namespace protkit::surface

#endif
