// cairo for the protkit front end, loaded the first time a figure is drawn
// rather than at every start: cairo and what it links (pixman, fontconfig,
// freetype, png, the X11 client libraries) cost the dynamic loader more at
// start-up than most short runs take, and only --plot draws. Each cairo
// function that plot.cpp calls is defined here, with cairo's own
// declaration, and forwards to the system's library.
#include "cairo_on_demand.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#ifndef PROTKIT_CAIRO_SONAME
#define PROTKIT_CAIRO_SONAME "libcairo.so.2"
#endif

namespace {

[[noreturn]] void cannot_load(const char* what) {
  const char* reason = dlerror();
  std::fprintf(stderr, "protkit: error: cannot load %s from %s: %s\n", what, PROTKIT_CAIRO_SONAME,
               reason != nullptr ? reason : "unknown reason");
  std::exit(1);
}

void* cairo() {
  static void* const handle = [] {
    void* h = dlopen(PROTKIT_CAIRO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) cannot_load("cairo");
    return h;
  }();
  return handle;
}

template <typename F>
F* routine(const char* name) {
  void* f = dlsym(cairo(), name);
  if (f == nullptr) cannot_load(name);
  return reinterpret_cast<F*>(f);
}

}  // namespace

void protkit::cli::plot::load_cairo() { cairo(); }

// Defines cairo's function `name`: the real one is looked up at the first
// call and called with `arguments`.
#define PROTKIT_FORWARD(result, name, parameters, arguments)               \
  result name parameters {                                                 \
    static auto* const real = routine<decltype(name)>(#name);              \
    return real arguments;                                                 \
  }

extern "C" {

PROTKIT_FORWARD(cairo_t*, cairo_create, (cairo_surface_t * target), (target))
PROTKIT_FORWARD(void, cairo_destroy, (cairo_t * cr), (cr))
PROTKIT_FORWARD(cairo_status_t, cairo_status, (cairo_t * cr), (cr))
PROTKIT_FORWARD(void, cairo_save, (cairo_t * cr), (cr))
PROTKIT_FORWARD(void, cairo_restore, (cairo_t * cr), (cr))
PROTKIT_FORWARD(void, cairo_paint, (cairo_t * cr), (cr))
PROTKIT_FORWARD(void, cairo_fill, (cairo_t * cr), (cr))
PROTKIT_FORWARD(void, cairo_stroke, (cairo_t * cr), (cr))
PROTKIT_FORWARD(void, cairo_move_to, (cairo_t * cr, double x, double y), (cr, x, y))
PROTKIT_FORWARD(void, cairo_line_to, (cairo_t * cr, double x, double y), (cr, x, y))
PROTKIT_FORWARD(void, cairo_rectangle, (cairo_t * cr, double x, double y, double w, double h),
                (cr, x, y, w, h))
PROTKIT_FORWARD(void, cairo_rotate, (cairo_t * cr, double angle), (cr, angle))
PROTKIT_FORWARD(void, cairo_set_source_rgb, (cairo_t * cr, double red, double green, double blue),
                (cr, red, green, blue))
PROTKIT_FORWARD(void, cairo_set_line_width, (cairo_t * cr, double width), (cr, width))
PROTKIT_FORWARD(void, cairo_set_antialias, (cairo_t * cr, cairo_antialias_t antialias),
                (cr, antialias))
PROTKIT_FORWARD(void, cairo_select_font_face,
                (cairo_t * cr, const char* family, cairo_font_slant_t slant,
                 cairo_font_weight_t weight),
                (cr, family, slant, weight))
PROTKIT_FORWARD(void, cairo_set_font_size, (cairo_t * cr, double size), (cr, size))
PROTKIT_FORWARD(void, cairo_show_text, (cairo_t * cr, const char* utf8), (cr, utf8))
PROTKIT_FORWARD(void, cairo_text_extents,
                (cairo_t * cr, const char* utf8, cairo_text_extents_t* extents),
                (cr, utf8, extents))
PROTKIT_FORWARD(cairo_surface_t*, cairo_image_surface_create,
                (cairo_format_t format, int width, int height), (format, width, height))
PROTKIT_FORWARD(cairo_surface_t*, cairo_svg_surface_create_for_stream,
                (cairo_write_func_t write_func, void* closure, double width_in_points,
                 double height_in_points),
                (write_func, closure, width_in_points, height_in_points))
PROTKIT_FORWARD(cairo_status_t, cairo_surface_write_to_png_stream,
                (cairo_surface_t * surface, cairo_write_func_t write_func, void* closure),
                (surface, write_func, closure))
PROTKIT_FORWARD(cairo_status_t, cairo_surface_status, (cairo_surface_t * surface), (surface))
PROTKIT_FORWARD(void, cairo_surface_finish, (cairo_surface_t * surface), (surface))
PROTKIT_FORWARD(void, cairo_surface_destroy, (cairo_surface_t * surface), (surface))

}  // extern "C"
