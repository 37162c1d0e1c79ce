// What the residue model's loader shares with its storage (not exported).
#ifndef PROTKIT_RESIDUE_MODEL_STORE_H
#define PROTKIT_RESIDUE_MODEL_STORE_H

#include "residue_model.h"

namespace protkit::surface {

// Fills `m` with an empty model of the given counts (flags ' '); false after
// "? name(): ..." on standard error, with `m` empty. With blank_flags false
// only residue 0 gets its flag, for a caller that sets every other one (and
// so touches the fresh memory where it likes, in several threads say).
__attribute__((visibility("hidden"))) bool make_model(ResidueModel& m, int nresidues, int nside,
                                                      const char* name, bool blank_flags = true);

// Releases the arrays of `m` and leaves it empty.
__attribute__((visibility("hidden"))) void clear_model(ResidueModel& m);

// Hands the arrays of `m` to the process-wide model, replacing (and
// releasing) the one before; `m` is left empty.
__attribute__((visibility("hidden"))) void install_global(ResidueModel& m);

}  // namespace protkit::surface

#endif
