/* The residue model that the surface modules work on: one array of residues
 * (counted from 1) and one array of side-chain atoms, with a loader that
 * fills it from a structure read by structfile.
 *
 * A model is a ResidueModel record that the caller owns (ResidueModelCreate
 * or ResidueModelRead, released with ResidueModelDelete); separate models
 * share nothing, so separate threads may each work on their own. The
 * process-wide variables chain, lchain, sidechain, ... hold one more model,
 * the one that Flagaccess and FindNeighbourRes work on, with the two
 * operations AddToAllAtomRadii and CalcResidueCenters on it.
 *
 * Each residue has four main-chain atom slots, in the order N, CA, C, O, and
 * its other atoms in `sidechain` from `firstside` on. Atom records hold
 * x, y, z and radius, nothing else; their names and serial numbers stand in
 * the parallel label arrays (`mainlabel` of the residue, `sidelabel`).
 *
 * A main atom that the file lacks becomes a placeholder: radius
 * -RESIDUE_MODEL_PROBE (so 0 with the probe radius of 1.4 added), placed on
 * the residue's first atom, present[k] = 0. A sphere of radius 0 has no
 * surface and covers no point of another sphere, so a placeholder changes
 * no area, and it does not stretch the box. (The surface computation takes
 * a radius plus probe below 0 as 0, so with a larger probe give
 * placeholders a radius of minus that probe.)
 *
 * The process-wide model is a single shared state: use it from one thread
 * at a time. A ResidueModel record is used by one thread at a time too.
 */
#ifndef PROTKIT_RESIDUE_MODEL_H
#define PROTKIT_RESIDUE_MODEL_H

#include <protkit/protkit_api.h>
#include <protkit/thread_team.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The probe radius the surface driver adds to every atom. */
#define RESIDUE_MODEL_PROBE 1.4

typedef struct ModelAtom {
  double x, y, z, radius;
} ModelAtom;

typedef struct ModelAtomLabel {
  char name[5]; /* atom name as read, e.g. "CA"; "" for a placeholder */
  int serial;   /* serial number as read; 0 for a placeholder */
} ModelAtomLabel;

typedef struct ModelResidue {
  char flag;        /* '!' leaves the residue out of the surface work */
  int access;       /* accessible surface, rounded, written by Flagaccess */
  double boxlow[3]; /* box around the atom spheres (CalcResidueCenters) */
  double boxhigh[3];
  ModelAtom mainatom[4]; /* N, CA, C, O */
  int firstside;         /* index in sidechain of the first side-chain atom */
  int nside;             /* number of side-chain atoms */
  /* The model's own data. */
  double center[3]; /* mean position of the atoms read (CalcResidueCenters) */
  char name[4];     /* three-letter residue name */
  char chain_id;    /* chain identifier, a blank included */
  char ins_code;    /* insertion code, blank when none */
  int res_num;      /* residue number */
  char present[4];  /* 1 for a main atom read from the file, 0 for a placeholder */
  ModelAtomLabel mainlabel[4];
  /* Results of the surface computation besides access (0 for residues
   * flagged '!'): */
  double area;        /* the residue's accessible surface, not rounded */
  double mainarea[4]; /* the areas of the four main atoms, N, CA, C, O */
} ModelResidue;

/* A residue model of its own. The arrays come from calloc and belong to the
 * record: ResidueModelDelete releases them with it. */
typedef struct ResidueModel {
  ModelResidue *residues; /* residues[1] .. residues[nresidues]; [0] unused */
  int nresidues;
  ModelAtom *sidechain;      /* sidechain[0] .. sidechain[nsidechain - 1] */
  ModelAtomLabel *sidelabel; /* their names and serial numbers */
  double *sidearea;          /* their accessible areas, written by the surface
                                computation (0 for residues flagged '!') */
  int nsidechain;
} ResidueModel;

/* chain[1] .. chain[lchain]; chain[0] is unused. */
PROTKIT_API extern ModelResidue *chain;
PROTKIT_API extern int lchain;
/* sidechain[0] .. sidechain[nsidechain - 1] and their labels. */
PROTKIT_API extern ModelAtom *sidechain;
PROTKIT_API extern ModelAtomLabel *sidelabel;
PROTKIT_API extern int nsidechain;

/* Adds delta to the radius of every atom, main-chain and side-chain. */
PROTKIT_API void AddToAllAtomRadii(double delta);

/* Sets every residue's center and its box: the box encloses every atom's
 * sphere (coordinate minus and plus the radius as it is now; a negative
 * radius counts as 0). */
PROTKIT_API void CalcResidueCenters(void);

/* Makes an empty model of nresidues residues and nside side-chain atoms, all
 * fields zero (flags ' '), replacing (and releasing) the model before.
 * Returns 0, or -1 after "? ResidueModelAlloc(): ..." on standard error when
 * a count is negative or memory runs out (the model is then empty). */
PROTKIT_API int ResidueModelAlloc(int nresidues, int nside);

/* Releases the model; lchain and nsidechain become 0. */
PROTKIT_API void ResidueModelFree(void);

/* A new model of nresidues residues and nside side-chain atoms, all fields
 * zero (flags ' '). Release it with ResidueModelDelete. Returns NULL after
 * "? ResidueModelCreate(): ..." on standard error when a count is negative
 * or memory runs out. */
PROTKIT_API ResidueModel *ResidueModelCreate(int nresidues, int nside);

/* Releases the model and its arrays; NULL does nothing. */
PROTKIT_API void ResidueModelDelete(ResidueModel *model);

/* Sets every residue's center and its box, as CalcResidueCenters does, with
 * each radius taken larger by probe (a radius plus probe below 0 as 0). */
PROTKIT_API void ResidueModelCenters(ResidueModel *model, double probe);

/* Where the loader takes each atom's radius from. */
typedef enum ModelRadii {
  MODEL_RADII_ELEMENT = 0, /* by element: C 1.70, N 1.55, O 1.52, S 1.80,
                              P 1.80, H 1.10 (D too), anything else 1.80;
                              the atom's element field when set, else
                              guessed from its name (ModelElementOf).  An
                              element field that names a ligand or ion
                              element gives that element's radius: F 1.47,
                              CL 1.75, BR 1.85, I 1.98, SE 1.90, NA 2.27,
                              MG 1.73, K 2.75, CA 2.31, NI 1.63, CU 1.40,
                              ZN 1.39 (Bondi 1964; Ca from Mantina et al.
                              2009) */
  MODEL_RADII_OCCUPANCY,   /* the occupancy column */
  MODEL_RADII_BFACTOR,     /* the temperature-factor column */
  MODEL_RADII_FUNCTION     /* the options' radius function */
} ModelRadii;

/* A radius for an atom from a table: return it, or a negative value when the
 * table does not know the atom (the loader then uses the element radius). */
typedef double (*ModelRadiusFunction)(const char *resname, const char *atomname, void *data);

typedef struct ModelLoadOptions {
  const char *chains; /* identifiers of the chains to take (" " for a blank
                         one); NULL or "" for all chains of the first model */
  ModelRadii radii;
  ModelRadiusFunction radius; /* used with MODEL_RADII_FUNCTION */
  void *radius_data;          /* handed to radius */
  FILE *messages;             /* where the loader's "! " warnings go; NULL means
                                 standard error (a batch of files gives each
                                 file a stream of its own) */
  int skip_hydrogens;         /* not 0: hydrogen and deuterium atoms (element H
                                 or D; without an element, a name whose first
                                 letter behind any digits is H or D) take no
                                 part, as when the reader leaves them out */
  int threads;                /* 0 or 1: the calling thread fills the model;
                                 more: up to this many threads share the
                                 residues (the model and the messages are the
                                 same; a radius function is still called from
                                 the calling thread alone) */
  const thread_team *team;    /* NULL; or threads the caller keeps, which
                                 then share the residues instead of
                                 `threads` fresh ones */
} ModelLoadOptions;

/* Element radii, chains of the first model, no function, warnings on
 * standard error, every atom taken, one thread, no team. */
PROTKIT_API extern const ModelLoadOptions ModelLoadDefaults;

/* The element of an atom name, as the loader guesses it (the entry holds no
 * element): the first letter after any leading digits, "H" for a name such
 * as "1HB" or "HG12". Returns that letter (upper case), or 0 for a name
 * without letters. */
PROTKIT_API char ModelElementOf(const char *atomname);

/* The radius the element table gives an atom name (see MODEL_RADII_ELEMENT). */
PROTKIT_API double ModelElementRadius(const char *atomname);

struct pdb_entry;

/* Fills the model from the chains of a structure read by get_pdb, replacing
 * the model before; options NULL means ModelLoadDefaults.
 *
 * The first model is every chain whose model number (pdb_chain.model) is
 * that of the entry's first chain: all of its chains, the pieces of a chain
 * that TER records split and a chain identifier that comes back within the
 * model included; the chains of further models are left out.
 * Residues follow one another as in the file; a new residue begins where the
 * residue number, insertion code or residue code changes. N, CA, C and O are
 * the main atoms (the first of each name); all other atoms, in file order,
 * are side chain. Each residue that lacks a main atom is named on standard
 * error, or options->messages ("! ResidueModelLoad: residue A 12 GLY lacks CA O\n"), and gets
 * placeholders (see above). Atoms unknown to a radius function are named
 * once per residue and atom name.
 *
 * Returns the number of residues (0 when no chain was selected), or -1 after
 * a message "? ResidueModelLoad(): ..." when memory runs out. */
PROTKIT_API int ResidueModelLoad(const struct pdb_entry *entry, const ModelLoadOptions *options);

/* The same as ResidueModelLoad, into a new model of the caller's instead of
 * the process-wide one (which is left alone); release it with
 * ResidueModelDelete. It names residues that lack main atoms, and atoms
 * unknown to a radius function, in the same messages. A model without
 * residues (no chain selected) is a valid result. Returns NULL after a
 * message "? ResidueModelRead(): ..." when entry is NULL or memory runs out. */
PROTKIT_API ResidueModel *ResidueModelRead(const struct pdb_entry *entry,
                                           const ModelLoadOptions *options);

#ifdef __cplusplus
}
#endif

#endif
