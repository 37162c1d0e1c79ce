// The entries of the pullembed library.
#include "core.h"
#include "pullembed.h"

// Hands the arguments of both C entries unchanged to project_driver with the kPullembed record;
// that driver is noexcept, so no C++ exception crosses into a C caller.
extern "C" PROTKIT_EMBED_EXPORT int drag_proj(double** dw, double** w, int n, double** x,
                                              int mode) {
  return protkit::embed::project_driver(dw, w, n, x, mode, protkit::embed::kPullembed, stdout,
                                        "drag_proj");
}

extern "C" PROTKIT_EMBED_EXPORT int drag_proj_to(double** dw, double** w, int n, double** x,
                                                 int mode, FILE* listing) {
  // A NULL listing needs no check here, since the driver tests the stream before printing.
  return protkit::embed::project_driver(dw, w, n, x, mode, protkit::embed::kPullembed, listing,
                                        "drag_proj");
}
