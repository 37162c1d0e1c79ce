// Drawing the per-residue bar charts with cairo: one surface type for SVG,
// one for PNG, the same drawing code for both.
#include "plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cairo_on_demand.h"
#include "files.h"

namespace protkit::cli::plot {
namespace {

// The layout, in pixels.
constexpr double kLeft = 80, kRight = 20;
// The bars share this width evenly, so it fixes the width of one bar (bar_width) and, with kLeft,
// the x of bars, ticks and segments.
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kTop = 40;  // the figure title above the panels
constexpr double kPanelHeight = 210;
constexpr double kTrackTop = 26, kTrackHeight = 10;  // helices and strands
constexpr double kBarsTop = 42, kBarsHeight = 130;   // the bars, axis at the bottom
// The bars end at 42 + 130 = 172, which leaves 3 pixels above the marks for the residue ticks.
constexpr double kMarkTop = 175, kMarkHeight = 8;    // marks under the axis
constexpr double kLegendHeight = 34;

// An empty panel gets the full width, which avoids a division by zero.
double bar_width(const Panel& p) {
  return p.bars.empty() ? kPlotWidth : kPlotWidth / static_cast<double>(p.bars.size());
}

double panel_top(std::size_t panel) { return kTop + kPanelHeight * static_cast<double>(panel); }

// 1, 2, 2.5 or 5 times a power of ten: the tick step that gives about
// `ticks` steps up to `top`.
double nice_step(double top, int ticks) {
  // `top` must be positive for the logarithm. With top 87 and 5 ticks, raw is 17.4 and power 10;
  // 10 is too small, so the step is 20.
  const double raw = top / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  // Reached when rounding in log10 or pow leaves raw slightly above ten times the power.
  return 10.0 * power;
}

// The top of the value axis: the largest value (at least y_min_top), rounded up to a tick.
double axis_top(const Figure& f) {
  double top = f.y_min_top;
  for (const auto& p : f.panels)
    for (const auto& b : p.bars)
      if (std::isfinite(b.value)) top = std::max(top, b.value);
  // Written as a negation so that NaN is caught as well as zero and negative tops; nice_step and
  // the later division by the axis top need a positive number.
  if (!(top > 0)) top = 1.0;
  const double step = nice_step(top, 5);
  // The small subtraction keeps a top that already lies on a tick from being pushed one step
  // higher by rounding. A top of 87 with step 20 gives 4.35, rounded up to 5 steps, so 100.
  return std::ceil(top / step - 1e-9) * step;
}

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void text_at(cairo_t* cr, double x, double y, const std::string& s, double align = 0.0) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_move_to(cr, x - align * e.x_advance, y);
  cairo_show_text(cr, s.c_str());
}

void fill_rect(cairo_t* cr, Rect r) {
  cairo_rectangle(cr, r.x, r.y, r.w, r.h);
  cairo_fill(cr);
}

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Ticks at residue numbers divisible by a step that leaves about a dozen.
int residue_step(std::size_t bars) {
  // The division drops the remainder. For 150 bars, step 10 gives 15, which is too many, and step
  // 20 gives 7, so 20 is taken.
  for (int step : {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000})
    if (bars / static_cast<std::size_t>(step) <= 12) return step;
  return 100000;
}

void draw_panel(cairo_t* cr, const Figure& f, std::size_t index, double top_value) {
  const Panel& p = f.panels[index];
  const double y0 = panel_top(index);
  const double bars_bottom = y0 + kBarsTop + kBarsHeight;

  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_size(cr, 13);
  text_at(cr, kLeft, y0 + 18, p.title);

  // Grid lines and value ticks.
  cairo_set_font_size(cr, 11);
  cairo_set_line_width(cr, 1);
  // axis_top rounds up to at most five steps, so the same step comes out here: 87 became 100, and
  // 100 / 5 is 20 again. That puts the last grid line at the top of the axis.
  const double step = nice_step(top_value, 5);
  // The tolerance keeps the top tick when the repeated additions end slightly above top_value.
  for (double v = 0; v <= top_value + 1e-9; v += step) {
    // A line one pixel wide is centred on its coordinate, so the half pixel makes it cover one row
    // of pixels instead of blurring over two.
    const double y = std::round(bars_bottom - v / top_value * kBarsHeight) + 0.5;
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, kLeft, y);
    cairo_line_to(cr, kLeft + kPlotWidth, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    text_at(cr, kLeft - 6, y + 4, number_text(v), 1.0);
  }

  // Helices and strands.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const double w = bar_width(p);
  for (const auto& s : p.segments) {
    // In a panel without bars this skips the segments, so the size() - 1 below cannot wrap around.
    if (s.first >= p.bars.size() || s.last < s.first) continue;
    const std::size_t last = std::min(s.last, p.bars.size() - 1);
    set_colour(cr, s.helix ? kHelixColour : kStrandColour);
    // A strand is 6 pixels high against 10 for a helix, and is moved down by 2 to sit in the
    // middle of the track.
    const double h = s.helix ? kTrackHeight : kTrackHeight * 0.6;
    fill_rect(cr,
              {kLeft + w * static_cast<double>(s.first), y0 + kTrackTop + (kTrackHeight - h) / 2,
               w * static_cast<double>(last - s.first + 1), h});
  }

  // The bars, each filled on its own, and the marks.
  for (std::size_t i = 0; i < p.bars.size(); ++i) {
    const Bar& b = p.bars[i];
    // Drawn before the value is tested, so a marked residue without a bar still shows its mark.
    if (b.marked) {
      set_colour(cr, kMarkColour);
      fill_rect(cr, mark_rect(f, index, i));
    }
    if (!std::isfinite(b.value) || b.value <= 0) continue;
    Rect r = bar_rect(f, index, i);
    // y grows downwards, so the bar is shortened from above to keep its foot on the axis. A value
    // of 25 under a top of 100 gives 32.5 of the 130 pixels, starting 97.5 lower.
    const double h = std::min(b.value / top_value, 1.0) * r.h;
    r.y += r.h - h;
    r.h = h;
    set_colour(cr, b.marked ? kMarkColour : kBarColour);
    fill_rect(cr, r);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);

  // The axes and the residue numbers.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, kLeft - 0.5, y0 + kBarsTop);
  cairo_line_to(cr, kLeft - 0.5, bars_bottom + 0.5);
  cairo_line_to(cr, kLeft + kPlotWidth, bars_bottom + 0.5);
  cairo_stroke(cr);
  const int every = residue_step(p.bars.size());
  for (std::size_t i = 0; i < p.bars.size(); ++i) {
    const Bar& b = p.bars[i];
    // Residues with an insertion code can repeat a number, so they get no tick or label.
    if (b.resnum % every != 0 || (b.icode != ' ' && b.icode != '\0')) continue;
    const double x = kLeft + w * (static_cast<double>(i) + 0.5);
    cairo_move_to(cr, x, bars_bottom);
    cairo_line_to(cr, x, bars_bottom + 3);
    cairo_stroke(cr);
    text_at(cr, x, y0 + kMarkTop + kMarkHeight + 14, std::to_string(b.resnum), 0.5);
  }
}

// `x` is moved past the label and a gap of 24 pixels, ready for the next swatch in the row.
void draw_swatch(cairo_t* cr, double& x, double y, Colour c, const std::string& label) {
  set_colour(cr, c);
  cairo_rectangle(cr, x, y - 10, 14, 10);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  text_at(cr, x + 20, y, label);
  cairo_text_extents_t e;
  cairo_text_extents(cr, label.c_str(), &e);
  x += 20 + e.x_advance + 24;
}

void draw(cairo_t* cr, const Figure& f) {
  // The background has to come first, because painting covers whatever is already on the surface.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_size(cr, 15);
  text_at(cr, kLeft, 24, f.title);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

  // One axis top for the whole figure, so that bar heights can be compared between panels.
  const double top_value = axis_top(f);
  for (std::size_t i = 0; i < f.panels.size(); ++i) draw_panel(cr, f, i, top_value);

  // The value axis label, turned to run up the left side of each panel.
  cairo_set_font_size(cr, 12);
  for (std::size_t i = 0; i < f.panels.size(); ++i) {
    cairo_save(cr);
    cairo_text_extents_t e;
    cairo_text_extents(cr, f.y_label.c_str(), &e);
    // The turned text runs upwards from its starting point, so it starts half its length below the
    // middle of the bars. The save and restore around it keep the rotation from reaching the next
    // label and the legend.
    cairo_move_to(cr, 22, panel_top(i) + kBarsTop + kBarsHeight / 2 + e.x_advance / 2);
    cairo_rotate(cr, -M_PI / 2);
    cairo_show_text(cr, f.y_label.c_str());
    cairo_restore(cr);
  }

  double x = kLeft;
  const double y = figure_height(f) - 12;
  cairo_set_font_size(cr, 12);
  bool helix = false, strand = false;
  for (const auto& p : f.panels)
    for (const auto& s : p.segments) (s.helix ? helix : strand) = true;
  if (helix) draw_swatch(cr, x, y, kHelixColour, "helix");
  if (strand) draw_swatch(cr, x, y, kStrandColour, "strand");
  if (!f.mark_label.empty()) draw_swatch(cr, x, y, kMarkColour, f.mark_label);
}

// Where cairo's output goes, and the errno of the first write that failed.
struct Sink {
  // Borrowed from the OutputFile, which closes it.
  std::FILE* stream;
  int error;
};

cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<Sink*>(closure);
  // Cleared so that an old errno value is not taken for the reason of this write's failure.
  errno = 0;
  if (std::fwrite(data, 1, length, sink->stream) == length) return CAIRO_STATUS_SUCCESS;
  if (sink->error == 0) sink->error = errno != 0 ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Draws onto a new surface of the format and sends it to the sink; 0 or an errno value.
int render(const Figure& f, const std::string& format, Sink& sink) {
  const int height = figure_height(f);
  std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
      format == "svg" ? cairo_svg_surface_create_for_stream(write_to, &sink, kWidth, height)
                      : cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return ENOMEM;
  {
    // The inner block releases the context before the surface is finished or written out.
    std::unique_ptr<cairo_t, ContextRelease> cr(cairo_create(surface.get()));
    draw(cr.get(), f);
    // An error stays in the context once it has happened, so one check after the drawing covers
    // the calls before it.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return sink.error != 0 ? sink.error : EIO;
  }
  cairo_status_t status;
  if (format == "svg") {
    // Finishing sends the rest of the SVG through write_to, so the status is read after it, and
    // the sink must still be there.
    cairo_surface_finish(surface.get());
    status = cairo_surface_status(surface.get());
  } else {
    status = cairo_surface_write_to_png_stream(surface.get(), write_to, &sink);
  }
  if (status != CAIRO_STATUS_SUCCESS) return sink.error != 0 ? sink.error : EIO;
  return sink.error;
}

}  // namespace

int figure_height(const Figure& f) {
  // A figure without panels is as high as one with a single panel. Two panels give 40 + 420 + 34 =
  // 494.
  return static_cast<int>(
      kTop + kPanelHeight * static_cast<double>(std::max<std::size_t>(f.panels.size(), 1)) +
      kLegendHeight);
}

Rect bar_rect(const Figure& f, std::size_t panel, std::size_t bar) {
  const double w = bar_width(f.panels[panel]);
  // Wide bars get a gap between them; narrow ones touch, so none vanishes.
  const double drawn = w >= 4 ? w * 0.8 : w;
  return {kLeft + w * static_cast<double>(bar) + (w - drawn) / 2, panel_top(panel) + kBarsTop,
          drawn, kBarsHeight};
}

Rect mark_rect(const Figure& f, std::size_t panel, std::size_t bar) {
  const Rect r = bar_rect(f, panel, bar);
  return {r.x, panel_top(panel) + kMarkTop, r.w, kMarkHeight};
}

std::string format_of(const std::string& path) {
  const auto dot = path.find_last_of('.');
  // A slash after the last dot means that the dot belongs to a folder, as in "run.d/plot", and the
  // name has no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "svg" || ext == "png" ? ext : std::string();
}

int write_figure(const Figure& figure, const std::string& path) {
  const std::string format = format_of(path);
  // The format, the panel count and the library are checked before the output is opened, so these
  // failures leave the target as it was.
  if (format.empty()) return EINVAL;
  if (figure.panels.size() > kMaxPanels) return EFBIG;
  if (load_cairo() != nullptr) return ELIBACC;
  OutputFile out(path);
  if (const int error = out.open(); error != 0) return error;
  Sink sink{out.stream(), 0};
  // Returning without commit() leaves it to the destructor of `out` to close the stream and remove
  // the temporary file.
  if (const int error = render(figure, format, sink); error != 0) return error;
  // Text still held in the stream's buffer can fail here, so this result counts as much as the
  // sink's.
  return out.commit();
}

}  // namespace protkit::cli::plot
