/* sasa_frames: the surface job of sasa_job.h over many frames of one
 * structure (a trajectory): the same atoms, the same request, the
 * coordinates of each frame in turn.
 *
 * Frame k gives exactly what SasaJobRun gives for the tree with frame k's
 * coordinates in its atoms, bit for bit: each frame is such a job, run on a
 * copy of the tree that each thread makes once and reuses. The threads of
 * the request share out the frames (each frame is computed on one thread,
 * so the numbers do not depend on how many there are). The loader's
 * warnings, which depend on the atoms present and not on where they are,
 * are written once, for the first frame.
 *
 * The call keeps no state and only reads the tree and the coordinates:
 * separate calls may run in separate threads at once.
 */
#ifndef PROTKIT_SASA_FRAMES_H
#define PROTKIT_SASA_FRAMES_H

#include <protkit/sasa_job.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SasaFramesRequest {
  SasaJobRequest job;  /* model, chains, radii, probe, depth, per_atom,
                          hydrogens, threads, as for SasaJobRun; no
                          interfaces, no progress, no unread atoms */
  const float *coords; /* nframes x natoms x 3 coordinates in angstrom:
                          frame after frame, each with every atom of the
                          tree in the order of its chains and atoms */
  long nframes;        /* 1 or more */
  long natoms;         /* the tree's atom count, all chains of all models */
} SasaFramesRequest;

typedef struct SasaFramesResult {
  int status;    /* a SasaJobStatus; SASA_JOB_OK when every frame is done */
  char *message; /* why it failed, naming the frame when one frame alone
                    failed; NULL on success */
  long nframes;
  SasaJobResult *rows;   /* the first frame's whole result: the residue and
                            atom rows that name what the arrays below hold */
  double *totals;        /* nframes: each frame's total */
  double *residue_areas; /* nframes x rows->nresidues, frame after frame */
  double *atom_areas;    /* with job.per_atom: nframes x rows->natoms; else NULL */
} SasaFramesResult;

/* Runs the job over every frame. Returns a result to be released with
 * SasaFramesResultFree (its status says whether it worked), or NULL when
 * memory runs out before it can be made. A coordinate that is not a finite
 * number fails the call (SASA_JOB_BAD_REQUEST) naming the first such frame
 * and atom, before any frame is computed. */
PROTKIT_API SasaFramesResult *SasaFramesRun(const struct pdb_entry *entry, const SasaFramesRequest *request);

/* Releases the result and all it holds; NULL does nothing. */
PROTKIT_API void SasaFramesResultFree(SasaFramesResult *result);

#ifdef __cplusplus
}
#endif

#endif
