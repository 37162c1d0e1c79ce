/* leerichards: the accessible area of every atom by Lee & Richards' slices.
 *
 * Lee B, Richards FM (1971), J Mol Biol 55:379; slices per atom as in
 * FreeSASA (Mitternacht 2016, F1000Research 5:189).
 *
 * Each atom's sphere (radius plus probe) is cut by `slices` planes normal to
 * z, evenly spaced across its own diameter, each at the middle of its slab
 * of thickness delta = 2R / slices. In each plane the exposed part of the
 * atom's circle is found exactly: the arcs that the neighbours' circles
 * cover are merged and their length taken from the full circle. A slab adds
 * R * delta * (exposed angle), the area of a zone of the sphere, so a lone
 * atom gets 4 pi R^2 whatever the slice count.
 *
 * The functions keep no state: each call builds its own cell grid and
 * per-thread buffers and releases them before it returns, so separate calls
 * may run in separate threads at once.
 */
#ifndef PROTKIT_LEERICHARDS_H
#define PROTKIT_LEERICHARDS_H

#include <protkit/protkit_api.h>

#include <protkit/residue_model.h>
#include <protkit/residuearea.h>

#ifdef __cplusplus
extern "C" {
#endif

/* FreeSASA's default resolution: 20 slices per atom. */
#define LEE_RICHARDS_DEFAULT_SLICES 20

typedef struct LeeRichardsOptions {
  int slices;                  /* slices per atom, 1 or more */
  double probe;                /* added to every radius where it is used; 0
                                  or more (0: the van der Waals surface) */
  int threads;                 /* threads that share the atoms; 1 (or less)
                                  works on the calling thread alone. When the
                                  system refuses a thread the work goes on
                                  with fewer; the results do not depend on
                                  the count, bit for bit. */
  FlagaccessProgress progress; /* NULL: no reports; else called from the
                                  calling thread now and then with atoms
                                  done of the total, and once at the end
                                  with done == total */
  void *progress_data;         /* handed to progress */
} LeeRichardsOptions;

/* 20 slices, probe 1.4 (RESIDUE_MODEL_PROBE), one thread, no progress. */
PROTKIT_API extern const LeeRichardsOptions LeeRichardsDefaults;

/* The accessible area of each of n atoms: xyz holds x, y, z of atom i at
 * [3i], [3i+1], [3i+2], radii[i] its radius; areas (room for n doubles of the
 * caller's) receives the areas. options NULL means LeeRichardsDefaults.
 * An atom whose radius plus probe is 0 or less has no surface (area 0) and
 * covers nothing; an atom whose coordinates or radius are not finite gets
 * NaN and covers nothing. Two atoms whose centres are closer than the square
 * root of 0.00001 do not see each other (as CASAddNeigbourAtom drops such a
 * neighbour). Returns 0, or -1 after "? LeeRichardsAreas(): ..." on standard
 * error when n < 0, an array is NULL (with n > 0), slices < 1, the probe is
 * negative or not a number, or memory runs out (areas is then undefined). */
PROTKIT_API int LeeRichardsAreas(int n, const double *xyz, const double *radii,
                     const LeeRichardsOptions *options, double *areas);

/* The same for every atom of a residue model, with the results written as
 * ResidueModelSurface writes them: for each residue i not flagged '!',
 * residues[i].area, residues[i].access (rounded half up as Flagaccess
 * rounds), residues[i].mainarea[0..3] and, when the model has a sidearea
 * array, sidearea[j] for its side-chain atoms. Residues flagged '!' keep
 * access, get 0 in the other results and cover nothing. Placeholder main
 * atoms (present 0) take no part, whatever the probe. The model's boxes and
 * centres are set as ResidueModelCenters(model, probe) sets them. Returns 0,
 * or -1 after "? ResidueModelLeeRichards(): ..." on standard error when
 * model is NULL, an option is out of range (as above) or memory runs out. */
PROTKIT_API int ResidueModelLeeRichards(ResidueModel *model, const LeeRichardsOptions *options);

#ifdef __cplusplus
}
#endif

#endif
