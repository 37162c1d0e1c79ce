// Per-residue bar charts of the protkit front end (sasa --plot, superpose
// --plot), drawn with cairo as SVG or PNG.
//
// A figure is a column of panels, one per chain: a bar per residue along
// the sequence, a track of helices and strands above the bars, marks under
// the axis for residues singled out (interface residues, say), axes with
// residue numbers and a legend.
#ifndef PROTKIT_CLI_PLOT_H
#define PROTKIT_CLI_PLOT_H

#include <cstddef>
#include <string>
#include <vector>

namespace protkit::cli::plot {

struct Bar {
  int resnum;
  char icode;
  double value;  // NaN: no bar (a residue type without a largest area, say)
  bool marked;   // drawn in the mark colour, with a mark under the axis
};

// Residues first .. last (indices into the panel's bars) form a helix or strand.
struct Segment {
  std::size_t first, last;
  bool helix;  // false: strand
};

struct Panel {
  std::string title;
  std::vector<Bar> bars;
  std::vector<Segment> segments;
};

struct Figure {
  std::string title;
  std::string y_label;
  std::string mark_label;  // legend text of the marks; empty: no marks in the legend
  double y_min_top = 0;    // the axis reaches at least this high
  std::vector<Panel> panels;
};

// The colours, red/green/blue from 0 to 1, and the size of the figure.
struct Colour {
  double r, g, b;
};
inline constexpr Colour kBarColour{0.27, 0.47, 0.67};
inline constexpr Colour kMarkColour{0.85, 0.35, 0.0};
inline constexpr Colour kHelixColour{0.80, 0.20, 0.50};
inline constexpr Colour kStrandColour{0.95, 0.75, 0.10};
inline constexpr int kWidth = 1000;
int figure_height(const Figure& figure);
// cairo draws images of at most 32767 pixels a side: room for 150 panels.
inline constexpr std::size_t kMaxPanels = 150;

// Where the bar and the mark of residue `bar` of panel `panel` are drawn, in
// pixels from the top left corner (the bar's full column height for a value
// of the axis top).
struct Rect {
  double x, y, w, h;
};
Rect bar_rect(const Figure& figure, std::size_t panel, std::size_t bar);
Rect mark_rect(const Figure& figure, std::size_t panel, std::size_t bar);

// "svg" or "png" from the path's extension (any case), or "" for neither.
std::string format_of(const std::string& path);

// Draws the figure into `path` (SVG or PNG by its extension), written whole
// or not at all (OutputFile). Returns 0 or an errno value (EIO when cairo
// failed without one, EFBIG for more than kMaxPanels panels). Loads cairo
// first (cairo_on_demand.h): without it, ELIBACC before the file is opened,
// and the failure to report is on_demand::failure().
int write_figure(const Figure& figure, const std::string& path);

}  // namespace protkit::cli::plot

#endif
