// The figures of the front end's --plot: drawn into PNG and SVG files and
// read back, the PNG pixel by pixel with cairo.
#include "plot.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "scratch.h"

namespace {

using protkit::cli::plot::Colour;
namespace plot = protkit::cli::plot;

// Two chains of ten residues; residue 3 of the first is marked, residues
// 5-8 of the first form a helix and 2-4 of the second a strand.
plot::Figure known_figure() {
  plot::Figure f;
  f.title = "known case";
  f.y_label = "area";
  f.mark_label = "interface";
  for (int p = 0; p < 2; ++p) {
    plot::Panel panel{p == 0 ? "chain A" : "chain B", {}, {}};
    for (int i = 0; i < 10; ++i)
      panel.bars.push_back({i + 1, ' ', 10.0 * (i + 1), p == 0 && i == 2});
    panel.bars[6].value = std::nan("");  // no bar
    f.panels.push_back(panel);
  }
  f.panels[0].segments.push_back({4, 7, true});
  f.panels[1].segments.push_back({1, 3, false});
  return f;
}

struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// The colour of the pixel at (x, y) of an RGB24 image.
Colour pixel(cairo_surface_t* s, double x, double y) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const auto* row = reinterpret_cast<const std::uint32_t*>(data + stride * static_cast<int>(y));
  const std::uint32_t v = row[static_cast<int>(x)];
  return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

void expect_colour(Colour got, Colour want, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(got.r, want.r, 0.006);
  EXPECT_NEAR(got.g, want.g, 0.006);
  EXPECT_NEAR(got.b, want.b, 0.006);
}

TEST(Plot, KnownCasePixelByPixel) {
  const plot::Figure f = known_figure();
  const std::string path = test_support::scratch_path("known.png");
  ASSERT_EQ(plot::write_figure(f, path), 0);
  std::unique_ptr<cairo_surface_t, SurfaceRelease> image(
      cairo_image_surface_create_from_png(path.c_str()));
  ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(image.get()), plot::kWidth);
  ASSERT_EQ(cairo_image_surface_get_height(image.get()), plot::figure_height(f));
  cairo_surface_flush(image.get());
  const Colour white{1, 1, 1};
  auto centre_low = [&](std::size_t panel, std::size_t bar) {
    const plot::Rect r = plot::bar_rect(f, panel, bar);
    return pixel(image.get(), r.x + r.w / 2, r.y + r.h - 2);  // just above the axis
  };
  // The bars: residue 3 of chain A in the mark colour, the others in the bar colour.
  expect_colour(centre_low(0, 2), plot::kMarkColour, "marked bar");
  expect_colour(centre_low(0, 3), plot::kBarColour, "bar");
  expect_colour(centre_low(1, 2), plot::kBarColour, "same residue, other chain");
  expect_colour(centre_low(0, 6), white, "no value, no bar");
  // The marks under the axis.
  const plot::Rect mark = plot::mark_rect(f, 0, 2);
  expect_colour(pixel(image.get(), mark.x + mark.w / 2, mark.y + mark.h / 2), plot::kMarkColour,
                "mark");
  const plot::Rect none = plot::mark_rect(f, 0, 3);
  expect_colour(pixel(image.get(), none.x + none.w / 2, none.y + none.h / 2), white, "no mark");
  // The largest bar reaches the top of the axis (100 on a nice axis of 100).
  const plot::Rect top = plot::bar_rect(f, 1, 9);
  expect_colour(pixel(image.get(), top.x + top.w / 2, top.y + 2), plot::kBarColour, "full bar");
  const plot::Rect half = plot::bar_rect(f, 1, 4);  // 50: the upper half is empty
  expect_colour(pixel(image.get(), half.x + half.w / 2, half.y + half.h * 0.25), white, "half bar");
  // The track of helices and strands above the bars.
  const plot::Rect helix = plot::bar_rect(f, 0, 5);
  expect_colour(pixel(image.get(), helix.x + helix.w / 2, helix.y - 11), plot::kHelixColour,
                "helix");
  const plot::Rect strand = plot::bar_rect(f, 1, 2);
  expect_colour(pixel(image.get(), strand.x + strand.w / 2, strand.y - 11), plot::kStrandColour,
                "strand");
  expect_colour(pixel(image.get(), helix.x - helix.w * 3, helix.y - 11), white, "no helix");
}

TEST(Plot, SvgAndRefusals) {
  const plot::Figure f = known_figure();
  const std::string path = test_support::scratch_path("known.SVG");
  ASSERT_EQ(plot::write_figure(f, path), 0);
  const std::string svg = test_support::read_file(path);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  // Nine bars in the bar colour in chain A (one marked, one without value), nine in chain B.
  int bars = 0;
  for (std::size_t at = 0; (at = svg.find("fill:rgb(27%,47%,67%)", at)) != std::string::npos; ++at)
    ++bars;
  EXPECT_EQ(bars, 8 + 9);
  EXPECT_EQ(plot::format_of("a/b.Png"), "png");
  EXPECT_EQ(plot::format_of("a.svg/b"), "");
  EXPECT_EQ(plot::format_of("plot"), "");
  EXPECT_EQ(plot::write_figure(f, "plot.jpg"), EINVAL);
  EXPECT_EQ(plot::write_figure(f, "/no/such/dir/plot.png"), ENOENT);
  plot::Figure tall;
  tall.panels.resize(plot::kMaxPanels + 1);
  EXPECT_EQ(plot::write_figure(tall, test_support::scratch_path("tall.png")), EFBIG);
  tall.panels.pop_back();
  EXPECT_EQ(plot::write_figure(tall, test_support::scratch_path("tall.png")), 0);
  // A figure without panels still draws (an empty frame).
  EXPECT_EQ(plot::write_figure(plot::Figure{}, test_support::scratch_path("empty.png")), 0);
}

}  // namespace
