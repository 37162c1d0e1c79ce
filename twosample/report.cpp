// The two-line verdict: the F-test chooses which t-test compares the means.
#include <cmath>
#include <cstdio>

#include "twosample.h"

namespace {

constexpr double kSignificant = 0.05;
constexpr double kHighlySignificant = 0.01;

// "=" unless the probability is below 0.05; NaN compares false and so
// counts as no difference.
const char* relation(double prob, double left, double right) {
  if (!(prob < kSignificant)) return "=";
  return left < right ? "<" : ">";
}

void print_line(std::FILE* out, const char* label, double left, double right, const char* prob_name,
                double prob) {
  std::fprintf(out, "%s: %.2e %s %.2e %s=%.2e ", label, left, relation(prob, left, right), right,
               prob_name, prob);
  if (prob < kSignificant) std::fputs("*", out);
  if (prob < kHighlySignificant) std::fputs("*", out);
  std::fputs("\n", out);
}

}  // namespace

extern "C" void twosample_to(FILE* out, int nx, int ny, double avex, double avey, double varx,
                             double vary) {
  if (out == nullptr) return;  // no stream: no report, as the embedding drivers take NULL
  double f = 0.0, t = 0.0;
  const double fprob = f_test(nx, ny, &f, varx, vary);
  if (fprob < 0.0) std::fputs("Cannot perform F-test\n", out);
  const double tprob = fprob < kSignificant ? tu_test(nx, ny, &t, avex, avey, varx, vary)
                                            : t_test(nx, ny, &t, avex, avey, varx, vary);
  if (tprob < 0.0) std::fputs("Cannot perform t-test\n", out);
  print_line(out, "Avg", avex, avey, "Tprob", tprob);
  print_line(out, "StD", std::sqrt(varx), std::sqrt(vary), "Fprob", fprob);
}

extern "C" void twosample(int nx, int ny, double avex, double avey, double varx, double vary) {
  twosample_to(stdout, nx, ny, avex, avey, varx, vary);
}
