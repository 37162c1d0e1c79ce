// cairo for the protkit front end, loaded the first time a figure is drawn
// rather than at every start: cairo and what it links (pixman, fontconfig,
// freetype, png, the X11 client libraries) cost the dynamic loader more at
// start-up than most short runs take, and only --plot draws. Each cairo
// function that plot.cpp calls is defined here and forwards to the system's
// library (base/library_on_demand.h); plot.cpp loads it (load_cairo) before
// it opens a figure's file, so a missing cairo leaves no file behind.
#include "cairo_on_demand.h"

#include <cairo-svg.h>
#include <cairo.h>

#include "library_on_demand.h"

#ifndef PROTKIT_CAIRO_SONAME
#define PROTKIT_CAIRO_SONAME "libcairo.so.2"
#endif

namespace {

const protkit::on_demand::Library& cairo() {
  static const auto library = protkit::on_demand::open("cairo", PROTKIT_CAIRO_SONAME);
  return library;
}

}  // namespace

const char* protkit::cli::plot::load_cairo() {
  return cairo().handle != nullptr ? nullptr : protkit::on_demand::failure();
}

extern "C" {

PROTKIT_FORWARD(cairo, cairo_t*, cairo_create, (cairo_surface_t * target), (target),
                return nullptr;)
PROTKIT_FORWARD(cairo, void, cairo_destroy, (cairo_t * cr), (cr), return;)
PROTKIT_FORWARD(cairo, cairo_status_t, cairo_status, (cairo_t * cr), (cr),
                return CAIRO_STATUS_NO_MEMORY;)
PROTKIT_FORWARD(cairo, void, cairo_save, (cairo_t * cr), (cr), return;)
PROTKIT_FORWARD(cairo, void, cairo_restore, (cairo_t * cr), (cr), return;)
PROTKIT_FORWARD(cairo, void, cairo_paint, (cairo_t * cr), (cr), return;)
PROTKIT_FORWARD(cairo, void, cairo_fill, (cairo_t * cr), (cr), return;)
PROTKIT_FORWARD(cairo, void, cairo_stroke, (cairo_t * cr), (cr), return;)
PROTKIT_FORWARD(cairo, void, cairo_move_to, (cairo_t * cr, double x, double y), (cr, x, y), return;)
PROTKIT_FORWARD(cairo, void, cairo_line_to, (cairo_t * cr, double x, double y), (cr, x, y), return;)
PROTKIT_FORWARD(cairo, void, cairo_rectangle,
                (cairo_t * cr, double x, double y, double w, double h), (cr, x, y, w, h), return;)
PROTKIT_FORWARD(cairo, void, cairo_rotate, (cairo_t * cr, double angle), (cr, angle), return;)
PROTKIT_FORWARD(cairo, void, cairo_set_source_rgb,
                (cairo_t * cr, double red, double green, double blue), (cr, red, green, blue),
                return;)
PROTKIT_FORWARD(cairo, void, cairo_set_line_width, (cairo_t * cr, double width), (cr, width),
                return;)
PROTKIT_FORWARD(cairo, void, cairo_set_antialias, (cairo_t * cr, cairo_antialias_t antialias),
                (cr, antialias), return;)
PROTKIT_FORWARD(cairo, void, cairo_select_font_face,
                (cairo_t * cr, const char* family, cairo_font_slant_t slant,
                 cairo_font_weight_t weight),
                (cr, family, slant, weight), return;)
PROTKIT_FORWARD(cairo, void, cairo_set_font_size, (cairo_t * cr, double size), (cr, size), return;)
PROTKIT_FORWARD(cairo, void, cairo_show_text, (cairo_t * cr, const char* utf8), (cr, utf8), return;)
PROTKIT_FORWARD(cairo, void, cairo_text_extents,
                (cairo_t * cr, const char* utf8, cairo_text_extents_t* extents),
                (cr, utf8, extents), return;)
PROTKIT_FORWARD(cairo, cairo_surface_t*, cairo_image_surface_create,
                (cairo_format_t format, int width, int height), (format, width, height),
                return nullptr;)
PROTKIT_FORWARD(cairo, cairo_surface_t*, cairo_svg_surface_create_for_stream,
                (cairo_write_func_t write_func, void* closure, double width_in_points,
                 double height_in_points),
                (write_func, closure, width_in_points, height_in_points), return nullptr;)
PROTKIT_FORWARD(cairo, cairo_status_t, cairo_surface_write_to_png_stream,
                (cairo_surface_t * surface, cairo_write_func_t write_func, void* closure),
                (surface, write_func, closure), return CAIRO_STATUS_NO_MEMORY;)
PROTKIT_FORWARD(cairo, cairo_status_t, cairo_surface_status, (cairo_surface_t * surface), (surface),
                return CAIRO_STATUS_NO_MEMORY;)
PROTKIT_FORWARD(cairo, void, cairo_surface_finish, (cairo_surface_t * surface), (surface), return;)
PROTKIT_FORWARD(cairo, void, cairo_surface_destroy, (cairo_surface_t * surface), (surface), return;)

}  // extern "C"
