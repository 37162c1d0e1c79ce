// cairo linked at start-up (PROTKIT_LOAD_ON_DEMAND off): nothing to load.
#include "cairo_on_demand.h"

const char* protkit::cli::plot::load_cairo() { return nullptr; }
