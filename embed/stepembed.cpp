// The entries of the stepembed library.
#include "core.h"
#include "stepembed.h"

// Runs both C entries through the shared driver with kStepembed, whose list_input flag has each
// pair listed before its dw element is squared.
extern "C" PROTKIT_EMBED_EXPORT int grad_proj(double** dw, double** w, int n, double** x,
                                              int mode) {
  return protkit::embed::project_driver(dw, w, n, x, mode, protkit::embed::kStepembed, stdout,
                                        "grad_proj");
}

extern "C" PROTKIT_EMBED_EXPORT int grad_proj_to(double** dw, double** w, int n, double** x,
                                                 int mode, FILE* listing) {
  // Only the stream may be NULL: a null matrix returns -1 before dw is changed.
  return protkit::embed::project_driver(dw, w, n, x, mode, protkit::embed::kStepembed, listing,
                                        "grad_proj");
}
