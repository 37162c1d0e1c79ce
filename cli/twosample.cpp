// protkit twosample: the two-line verdict on two samples given by their
// sizes, means and variances.
//
//   protkit twosample NX NY AVEX AVEY VARX VARY
//
// Prints the report of the twosample library on stdout. A report that says
// "Cannot perform ..." is still a report: the exit status is 0. A size that
// is not a whole number, or a mean or variance that is not a number, is a
// usage error (exit status 2). So are samples the tests cannot judge, for
// which the library would still print a verdict: a size below 2, a mean
// that is not finite, a variance that is negative or not finite. Negative
// numbers may follow "--".
#include <protkit/twosample.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "command.h"

namespace {

struct Samples {
  int nx = 0, ny = 0;
  double avex = 0, avey = 0, varx = 0, vary = 0;
};

// Throws the usage error for the first argument the tests cannot judge.
void check_samples(const Samples& s) {
  const struct {
    const char* name;
    int size;
  } sizes[] = {{"NX", s.nx}, {"NY", s.ny}};
  for (const auto& n : sizes)
    if (n.size < 2)
      throw CLI::ValidationError(
          n.name, "a sample needs at least 2 values for a variance, not " + std::to_string(n.size));
  const struct {
    const char* name;
    double value;
    bool variance;
  } values[] = {{"AVEX", s.avex, false},
                {"AVEY", s.avey, false},
                {"VARX", s.varx, true},
                {"VARY", s.vary, true}};
  for (const auto& v : values) {
    if (!std::isfinite(v.value))
      throw CLI::ValidationError(
          v.name, std::string(v.variance ? "a variance" : "a mean") + " must be a finite number");
    if (v.variance && v.value < 0)
      throw CLI::ValidationError(v.name, "a variance cannot be negative");
  }
}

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
    check_samples(*s);
    twosample(s->nx, s->ny, s->avex, s->avey, s->varx, s->vary);
  });
}
