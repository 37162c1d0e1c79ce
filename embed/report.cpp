// rmsdev_dist with the report settings of the library being built; the
// build names them in PROTKIT_EMBED_SETTINGS (kStepembed or kPullembed).
// It sits apart from the driver entries so that a static program holding
// both libraries' drivers pulls in neither copy of it.
#include "core.h"
#include "embed_core.h"

extern "C" PROTKIT_EMBED_EXPORT void rmsdev_dist(double** d, double** dw, double** w, int n) {
  protkit::embed::report_deviation(d, dw, w, n, protkit::embed::PROTKIT_EMBED_SETTINGS, stdout);
}

extern "C" PROTKIT_EMBED_EXPORT void rmsdev_dist_to(double** d, double** dw, double** w, int n,
                                                    FILE* out) {
  protkit::embed::report_deviation(d, dw, w, n, protkit::embed::PROTKIT_EMBED_SETTINGS, out);
}
