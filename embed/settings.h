// The settings in which the two embedding libraries differ. Each library
// compiles its record into its entry points; the core takes it as an
// argument and holds no copy of its own.
#ifndef PROTKIT_EMBED_INTERNAL_SETTINGS_H
#define PROTKIT_EMBED_INTERNAL_SETTINGS_H

namespace protkit::embed {

struct EmbedSettings {
  // The deviation report lists a pair as bad when its squared wanted
  // distance is below max_want, its weight above min_weight and its weighted
  // squared deviation above min_deviation.
  double max_want;
  double min_weight;
  double min_deviation;
  bool print_sums;     // the line with the deviation and weight sums
  bool list_input;     // the "Dij" listing of the input pairs
  int refine_passes;   // passes per final refinement stage
  bool number_passes;  // pass number before each pass of the mode-3 refinement
};

inline constexpr EmbedSettings kStepembed{10.0, 0.5, 10.0, true, true, 10, false};
inline constexpr EmbedSettings kPullembed{20.0, 0.1, 1.0, false, false, 50, true};

}  // namespace protkit::embed

#endif
