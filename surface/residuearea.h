/* residuearea: the accessible surface of every residue of a protein held in
 * a residue model (<protkit/residue_model.h>).
 *
 * Each atom is enlarged by a probe radius (1.4); its accessible area is the
 * part of its enlarged sphere that no other enlarged sphere covers, sampled
 * on 20 x 4^depth points (spherearea). A residue's area is the sum over its
 * four main-chain atoms and then its side-chain atoms.
 *
 * ResidueModelSurface works on a model record of the caller's and keeps
 * everything else (calculators, neighbour lists) to itself, one calculator
 * per thread: separate models may be computed in separate threads at once.
 * Flagaccess, FindNeighbourRes and FlagaccessAreas work on the process-wide
 * model and the module's neighbour list: call them from one thread at a
 * time, and not while anything else reads or writes that model.
 */
#ifndef PROTKIT_RESIDUEAREA_H
#define PROTKIT_RESIDUEAREA_H

#include <protkit/protkit_api.h>
#include <protkit/residue_model.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes into chain[i].access, for every residue i from 1 to lchain whose
 * flag is not '!', its accessible surface rounded half up to a whole number
 * (INT_MAX when that number does not fit in an int, 0 when the area is not a
 * number, as for a radius that is not).
 * Residues flagged '!' keep their access value and cover nothing for the
 * others. The probe radius of 1.4 is added to each radius where it is used,
 * so the radii stay as they are; the residue boxes (and centers) are
 * recomputed with the enlarged radii and keep those values. Prints nothing unless memory
 * runs out: when the calculator cannot be made (see CASCreate) nothing is
 * computed; when neighbours find no room, "? Flagaccess(): Out of memory for
 * neighbours; some areas are too large" follows the work. */
PROTKIT_API void Flagaccess(int depth);

/* Fills the module's neighbour list with the residues (not flagged '!')
 * whose boxes overlap the box low..high strictly on every axis. Only this
 * module reads the list; Flagaccess leaves the last residue's neighbours in
 * it. The list grows as needed. A NULL corner empties the list. */
PROTKIT_API void FindNeighbourRes(double low[3], double high[3]);

/* Progress report: done of total residues handled so far. */
typedef void (*FlagaccessProgress)(int done, int total, void *data);

typedef struct FlagaccessOptions {
  int threads;                 /* threads that share the residues, each
                                  with its own calculator; 1 (or less)
                                  works on the calling thread alone. When
                                  the system refuses a thread, the work goes
                                  on with fewer. The results do not depend
                                  on the count. */
  FlagaccessProgress progress; /* NULL: no reports; else called from the
                                  calling thread now and then, and once at
                                  the end with done == total */
  void *progress_data;         /* handed to progress */
} FlagaccessOptions;

/* One thread, no progress reports. */
PROTKIT_API extern const FlagaccessOptions FlagaccessDefaults;

/* Does the work of Flagaccess (writing access the same way) and also hands
 * back the unrounded areas; options NULL means FlagaccessDefaults. Each
 * output may be NULL; the caller owns them:
 *   mainarea: 4 * (lchain + 1) doubles; main atom k of residue i at [4*i + k]
 *   sidearea: nsidechain doubles, indexed like sidechain
 *   resarea:  lchain + 1 doubles; residue i at [i]
 * Entries of residues flagged '!', and entry 0 of residue-indexed arrays,
 * are set to 0. Returns 0, or -1 after a message on standard error when
 * memory ran out (no calculator, or a neighbour list that could not grow, so
 * some areas may be too large); the radii are restored in every case. */
PROTKIT_API int FlagaccessAreas(int depth, const FlagaccessOptions *options, double *mainarea,
                                double *sidearea, double *resarea);

/* How ResidueModelSurface works. */
typedef struct SurfaceOptions {
  int depth;                   /* tessellation depth: 20 x 4^depth points per
                                  sphere (see CASCreate) */
  double probe;                /* added to every radius where it is used; the
                                  model's radii are not changed */
  int threads;                 /* as in FlagaccessOptions */
  FlagaccessProgress progress; /* as in FlagaccessOptions */
  void *progress_data;
  const thread_team *team;     /* NULL; or threads the caller keeps, which
                                  then share the residues instead of
                                  `threads` fresh ones */
} SurfaceOptions;

/* Depth 3, probe 1.4 (RESIDUE_MODEL_PROBE), one thread, no progress, no team. */
PROTKIT_API extern const SurfaceOptions SurfaceDefaults;

/* The accessible surface of every residue of `model`, as Flagaccess computes
 * it for the process-wide model with probe 1.4 (the same numbers, bit for
 * bit), with options NULL meaning SurfaceDefaults. Sets every residue's box
 * and center with the enlarged radii (ResidueModelCenters), then writes, for
 * each residue i not flagged '!': residues[i].access (rounded as Flagaccess
 * does), residues[i].area, residues[i].mainarea[0..3], and sidearea[j] for
 * its side-chain atoms (when the model's sidearea is not NULL). Residues
 * flagged '!' keep access, get 0 in the other results and cover nothing.
 * The radii, coordinates and flags are only read. Creates and releases its
 * own calculators, one per thread; nothing survives the call but the
 * results.
 * Returns 0, or -1 after a message on standard error: model NULL ("?
 * ResidueModelSurface(): No model given"), no calculator (see CASCreate;
 * nothing is computed), or neighbours that found no room ("?
 * ResidueModelSurface(): Out of memory for neighbours; some areas are too
 * large"). */
PROTKIT_API int ResidueModelSurface(ResidueModel *model, const SurfaceOptions *options);

/* FindNeighbourRes over a model of the caller's: writes the residues (not
 * flagged '!') whose boxes overlap the box low..high strictly on every axis,
 * in ascending order, to out[1..count] and returns count. out needs room for
 * model->nresidues + 1 ints. Returns 0 when model, a corner or out is NULL. */
PROTKIT_API int ResidueModelNeighbours(const ResidueModel *model, const double low[3],
                                       const double high[3], int *out);

#ifdef __cplusplus
}
#endif

#endif
