// cairo for the plots of the protkit front end, loaded the first time a
// figure is drawn instead of at every start (see cairo_on_demand.cpp).
#ifndef PROTKIT_CLI_CAIRO_ON_DEMAND_H
#define PROTKIT_CLI_CAIRO_ON_DEMAND_H

namespace protkit::cli::plot {

// Loads cairo now, if not loaded yet. Null when it is there; else the words
// of the failure, "cannot load cairo from SONAME: REASON". Called before a
// plot file is opened, so that a missing library leaves no file behind.
// (With cairo linked at start-up, cairo_linked.cpp: always null.)
const char* load_cairo();

}  // namespace protkit::cli::plot

#endif
