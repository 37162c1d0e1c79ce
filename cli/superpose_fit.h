// The superpose options beyond the default pairing: pairing by sequence
// alignment, outlier rejection, scores, per-pair output and ensembles. The
// superpose subcommand adds them and hands over to run_fit when any of them
// is given; without them it works as it always has.
#ifndef PROTKIT_CLI_SUPERPOSE_FIT_H
#define PROTKIT_CLI_SUPERPOSE_FIT_H

#include <CLI/CLI.hpp>

#include "structure_flags.h"

#include <string>
#include <vector>

namespace protkit::cli {

struct FitOptions {
  bool align = false, show_alignment = false, models = false, to_mean = false;
  int cycles = 5;
  double cutoff = 2.0;
  int gap_open = 10, gap_extend = 1;
  std::string tm_norm = "b", format = "text", rmsf;
  std::vector<CLI::Option*> added;  // every option above, to tell whether one was given
};

// What the superpose subcommand itself reads from the command line.
struct FitInputs {
  std::string file_a, file_b, chain_a, chain_b, weights, out;
  RecordFlags records;
  bool stamped = false;
  bool shorten_chains = false;
};

void add_fit_options(CLI::App& sub, FitOptions& o);

// True when one of the options of add_fit_options was given.
bool fit_options_given(const FitOptions& o);

// The work with those options: two structures (A onto B), or with --models
// the models of A. Usage problems throw CLI::ParseError; a failure of the
// work goes through fail_work.
void run_fit(const FitInputs& in, const FitOptions& o);

// The ensemble path of run_fit (superpose_models.cpp).
void run_models(const FitInputs& in, const FitOptions& o);

}  // namespace protkit::cli

#endif
