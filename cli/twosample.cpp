// protkit twosample: the two-line verdict on two samples given by their
// sizes, means and variances.
//
//   protkit twosample NX NY AVEX AVEY VARX VARY
//
// Prints the report of the twosample library on stdout; the library's
// messages (too few data, for example) go to stderr. A report that says
// "Cannot perform ..." is still a report: the exit status is 0. A size that
// is not a whole number, or a mean or variance that is not a number, is a
// usage error (exit status 2). Negative numbers may follow "--".
#include <protkit/twosample.h>

#include <cstdio>
#include <memory>

#include "command.h"

namespace {

struct Samples {
  int nx = 0, ny = 0;
  double avex = 0, avey = 0, varx = 0, vary = 0;
};

}  // namespace

void protkit::cli::setup_twosample(CLI::App& root) {
  auto* sub = root.add_subcommand("twosample", "Compare two samples by an F-test and a t-test");
  auto s = std::make_shared<Samples>();
  sub->add_option("NX", s->nx, "Size of the first sample")->required();
  sub->add_option("NY", s->ny, "Size of the second sample")->required();
  sub->add_option("AVEX", s->avex, "Mean of the first sample")->required();
  sub->add_option("AVEY", s->avey, "Mean of the second sample")->required();
  sub->add_option("VARX", s->varx, "Variance of the first sample")->required();
  sub->add_option("VARY", s->vary, "Variance of the second sample")->required();
  sub->callback([s] {
    twosample(s->nx, s->ny, s->avex, s->avey, s->varx, s->vary);
    std::fflush(stdout);
  });
}
