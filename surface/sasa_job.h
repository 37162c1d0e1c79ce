/* sasa_job: the whole accessible-surface job of a structure in one call, as
 * `protkit sasa` and protkit.sasa run it: the model chosen from a tree read
 * by structfile, the chains asked for, the radii, one surface computation
 * over the chains together (or one per chain), each residue's area with
 * its relative area and atom classes, the atoms' areas, the totals, and
 * the interfaces of groups of chains.
 *
 * Fill a SasaJobRequest from SasaJobRequestDefaults, call SasaJobRun, read
 * the SasaJobResult and release it with SasaJobResultFree (NULL is fine).
 * The call keeps no state and works on its own model, so separate calls may
 * run in separate threads at once; the tree is only read.
 *
 * Failures come back in the result: status not SASA_JOB_OK and message a
 * text that says why (naming the request's label). Only when not even the
 * result record can be had does SasaJobRun return NULL (out of memory).
 *
 * Chains are asked for by their full names (pdb_chain_label: "A", "AA",
 * "PROA"; " " for a blank chain), and every row names its chain so.  The
 * residue model holds a chain as one byte: a model whose chains all have
 * one-character names is computed as it always was, and one with longer
 * names gives each name a code of its own, so a model may hold at most 255
 * chains of distinct names then (more is SASA_JOB_BAD_REQUEST).
 */
#ifndef PROTKIT_SASA_JOB_H
#define PROTKIT_SASA_JOB_H

#include <stdio.h>

#include <protkit/protkit_api.h>
#include <protkit/residuearea.h>
#include <protkit/surface_analysis.h>

#ifdef __cplusplus
extern "C" {
#endif

struct pdb_entry;
struct pdb_unread;

typedef struct SasaJobRequest {
  int model;                 /* 0: the first model (the model of the tree's
                                first chain); N > 0: the model numbered N */
  const char *const *chains; /* the names of the chains to compute (" " for
                                a blank one); the others are left out of
                                the computation. NULL or nchains 0: all */
  int nchains;
  const char *radii;    /* "element" (NULL too), "occupancy", "bfactor" (the
                           columns), or the sets "protor", "naccess", "oons"
                           (atoms they lack fall back to the element radius) */
  const char *radii_file; /* NULL: `radii` decides; else a radius table file
                             (SurfaceRadiusTableRead) whose radii and polar
                             classes are taken, atoms it lacks by element;
                             `radii` must then be "element" or NULL */
  double probe;         /* added to every radius: 1.4 */
  int depth;            /* 20 x 4^depth points per sphere, 0 .. CAS_MAX_DEPTH */
  int per_atom;         /* not 0: atom rows too, with positions and radii */
  int classes;          /* not 0: each residue's area by atom class too */
  const char *relative; /* NULL or "": no relative areas; else the table
                           Ahmad, Miller, Sander or Wilke (any case) */
  int separate_chains;  /* not 0: each chain computed alone */
  const char *const *interfaces; /* each "A:B", "A,C:B" or "AA,AB:BA"
                                    (SasaJobInterfaceProblem) */
  int ninterfaces;
  int hydrogens;  /* not 0: hydrogen and deuterium atoms take part (left out
                     by default, as FreeSASA and NACCESS leave them out) */
  int threads;    /* threads sharing the work, 1 or more; the results do
                     not depend on it */
  FlagaccessProgress progress; /* NULL, or reports on the computation (from
                                  the calling thread) */
  void *progress_data;
  int progress_atoms; /* reports only for a model of more atoms than this */
  FILE *messages;     /* where the loader's "! " warnings go; NULL: stderr */
  const char *label;  /* the structure's name in messages; NULL: "the structure" */
  const struct pdb_unread *unread; /* atoms whose numbers the reader could
                                      not read (get_structure_checked); an
                                      atom that takes part with such a
                                      coordinate (or radius column) is
                                      refused rather than put at 0 */
  int nunread;
  int algorithm; /* SASA_ALGORITHM_SPHERE (the tessellated sphere, `depth`)
                    or SASA_ALGORITHM_LEE_RICHARDS (`slices`, leerichards.h) */
  int slices;    /* Lee-Richards slices per atom, 1 or more: 20 */
  const char *const *selections; /* each "NAME, EXPRESSION" (selection.h):
                                    the area of the atoms it selects among
                                    those computed */
  int nselections;
  int unknown; /* atoms the radius set or file (`radii`, `radii_file`) does
                  not classify: SASA_UNKNOWN_GUESS (the element radius, with
                  the loader's warning), SASA_UNKNOWN_SKIP (left out of the
                  job, each name told once on `messages`) or
                  SASA_UNKNOWN_HALT (the job fails), as FreeSASA's
                  --unknown; radii by element or column classify every atom */
  int join_models; /* not 0: every model of the tree computed as one
                      structure, as FreeSASA's --join-models (chains keep
                      their names, so chain A of each model adds to the
                      rows of chain A); `model` must then be 0 */
  const thread_team *team; /* NULL; or threads the caller keeps, which then
                              share the loading, the computation and the
                              rows instead of `threads` fresh ones (the
                              Lee-Richards computation still starts its
                              own) */
} SasaJobRequest;

/* What happens to atoms the radius set or file does not classify. */
#define SASA_UNKNOWN_GUESS 0
#define SASA_UNKNOWN_SKIP 1
#define SASA_UNKNOWN_HALT 2

/* The two ways of computing the surface. */
#define SASA_ALGORITHM_SPHERE 0
#define SASA_ALGORITHM_LEE_RICHARDS 1

/* The first model, every chain, element radii, probe 1.4, depth 3, per
 * residue without atom classes, no relative table, chains together, no interfaces, no
 * hydrogens, one thread, no progress, warnings on stderr, the sphere
 * method (20 slices when Lee-Richards is chosen), no selections, unknown
 * atoms guessed, no team. */
PROTKIT_API extern const SasaJobRequest SasaJobRequestDefaults;

typedef enum SasaJobStatus {
  SASA_JOB_OK = 0,
  SASA_JOB_BAD_REQUEST,     /* a field of the request is out of range or unknown */
  SASA_JOB_CANNOT_LOAD,     /* no room for the model */
  SASA_JOB_NO_MODEL,        /* the tree has no such model */
  SASA_JOB_NO_ATOMS,        /* the model holds no atom that takes part */
  SASA_JOB_NO_CHAIN,        /* a chain asked for is not in the model */
  SASA_JOB_UNREADABLE,      /* atoms that take part have unreadable numbers */
  SASA_JOB_NO_INTERFACE_CHAIN, /* an interface names a chain the model lacks */
  SASA_JOB_OUT_OF_MEMORY,   /* the surface computation found no room */
  SASA_JOB_INTERFACE_FAILED, /* an interface could not be computed */
  SASA_JOB_BAD_RADII_FILE,   /* the radius file cannot be read or is no table */
  SASA_JOB_BAD_SELECTION,    /* a selection is no valid "NAME, EXPRESSION" */
  SASA_JOB_UNKNOWN_ATOM      /* with SASA_UNKNOWN_HALT: an atom not classified */
} SasaJobStatus;

typedef struct SasaJobAtom {
  int residue; /* its row in the result's residues */
  char name[5];
  int serial;
  double area;
  double x, y, z, radius; /* radius without the probe */
} SasaJobAtom;

typedef struct SasaJobResidue {
  const char *chain; /* the chain's name (held by the result) */
  int resnum;
  char icode; /* ' ' when none */
  char resname[4];
  double area;
  double relative; /* area over the type's largest area in the table; NaN
                      without a table or when the table lacks the type */
  ResidueClassAreas classes; /* with request->classes, the area by atom
                                class (polar classes of the radius set when
                                it has them); else zeros */
  int first_atom; /* its atom rows: atoms[first_atom .. first_atom + natoms - 1] */
  int natoms;
} SasaJobResidue;

/* A run of consecutive residues of one chain, in row order: one per chain,
 * or more when a chain comes back later in the model. */
typedef struct SasaJobChain {
  const char *name;
  int first_residue;
  int nresidues;
  double area; /* the run's areas summed in row order */
} SasaJobChain;

typedef struct SasaJobInterfaceResidue {
  const char *chain;
  int resnum;
  char icode;
  char resname[4];
  int group;      /* 1: the first group, 2: the second */
  double alone;   /* area with its own group only */
  double complex; /* area with both groups */
  double buried;  /* alone - complex */
} SasaJobInterfaceResidue;

typedef struct SasaJobInterface {
  char *text;    /* as asked: "A,C:B" */
  char *group_a; /* "A,C" */
  char *group_b; /* "B" */
  double area_a, area_b, area_ab; /* each group alone, both together */
  double buried_a, buried_b;      /* each group's residues' buried areas summed */
  double buried;                  /* area_a + area_b - area_ab */
  SasaJobInterfaceResidue *residues; /* every residue of both groups, in model order */
  int nresidues;
} SasaJobInterface;

typedef struct SasaJobSelection {
  char *name;  /* the selection's name */
  double area; /* its atoms' areas summed (over every run of the job) */
} SasaJobSelection;

typedef struct SasaJobResult {
  int status;    /* a SasaJobStatus */
  char *message; /* why it failed; NULL on success */
  int selected;  /* 1 once the chains asked for were found in the model:
                    left_out is then filled (a later failure keeps it) */
  char **left_out; /* names of the model's chains that were not computed
                      (the texts stand in `names`; the array is the result's) */
  int nleft_out;
  SasaJobResidue *residues; /* in the order of the runs, each in model order */
  int nresidues;
  SasaJobAtom *atoms; /* with per_atom: residue after residue, main chain
                         (N, CA, C, O as present) then side chain */
  int natoms;
  SasaJobChain *chains;
  int nchains;
  double total; /* every residue's area, summed in row order */
  SasaJobInterface *interfaces; /* in the order asked */
  int ninterfaces;
  char *names; /* the storage the chain names point into */
  SasaJobSelection *selections; /* in the order asked */
  int nselections;
  int model; /* the number of the model computed; 0 with join_models */
} SasaJobResult;

/* Runs the job over `entry`; request NULL means SasaJobRequestDefaults. The
 * loader's warnings go to request->messages as they arise. Returns a result
 * to be released with SasaJobResultFree, or NULL when memory runs out
 * before it can be made. */
PROTKIT_API SasaJobResult *SasaJobRun(const struct pdb_entry *entry, const SasaJobRequest *request);

/* The model numbers of the tree (pdb_chain.model, as the file's MODEL
 * records or pdbx_PDB_model_num give them), each once, in the order they
 * first appear; *count is set to their number. A malloc'd array for the
 * caller to free, or NULL when the tree holds no chain or memory runs out
 * (*count 0 then). */
PROTKIT_API int *SasaJobModelNumbers(const struct pdb_entry *entry, int *count);

/* Releases the result and all it holds; NULL does nothing. */
PROTKIT_API void SasaJobResultFree(SasaJobResult *result);

/* 1 when `name` can name a chain of the job (pdb_chain_name_usable: " "
 * or a word without blanks, commas or colons), else 0 (NULL too). */
PROTKIT_API int SasaJobChainNameFits(const char *name);

/* NULL when `text` is an interface the job takes ("A:B", "A,C:B": two
 * groups of chain names separated by commas, no chain on both sides), else
 * a malloc'd text saying what is wrong, for the caller to free. */
PROTKIT_API char *SasaJobInterfaceProblem(const char *text);

/* The columns of the result's rows, in output order, for the writers of
 * every front end: per residue chain, resnum, icode, resname, area,
 * relative; per atom chain, resnum, icode, resname, atom, serial, area. */
typedef enum SasaJobColumnKind {
  SASA_COLUMN_CHAIN,
  SASA_COLUMN_RESNUM,
  SASA_COLUMN_ICODE,
  SASA_COLUMN_RESNAME,
  SASA_COLUMN_AREA,     /* the residue's area */
  SASA_COLUMN_RELATIVE, /* only with a relative table */
  SASA_COLUMN_ATOM,
  SASA_COLUMN_SERIAL,
  SASA_COLUMN_ATOM_AREA
} SasaJobColumnKind;

/* The tables a column stands in. */
#define SASA_JOB_RESIDUE_ROWS 1
#define SASA_JOB_ATOM_ROWS 2

typedef struct SasaJobColumn {
  SasaJobColumnKind kind;
  const char *name;  /* its heading (CSV, JSON, tables): "chain", "area" */
  const char *field; /* its name as an array of the whole result:
                        "chain", "atom_name", "atom_area" */
  int rows;          /* SASA_JOB_RESIDUE_ROWS, SASA_JOB_ATOM_ROWS or both */
} SasaJobColumn;

/* chain, resnum, icode, resname (both tables), area, relative (residue
 * rows), atom, serial, area (atom rows), in that order. */
PROTKIT_API extern const SasaJobColumn SasaJobColumns[];
PROTKIT_API extern const int SasaJobColumnCount;

#ifdef __cplusplus
}
#endif

#endif
