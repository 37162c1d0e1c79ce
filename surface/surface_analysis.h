/* surface_analysis: what is read off the per-atom areas of a residue model
 * (<protkit/residuearea.h>): each residue's area split by atom class (main
 * chain and side chain, polar and non-polar), and the area that two groups
 * of chains bury in each other.
 *
 * The functions work on a model record of the caller's and keep no state,
 * so separate models may be handled in separate threads at once.
 */
#ifndef PROTKIT_SURFACE_ANALYSIS_H
#define PROTKIT_SURFACE_ANALYSIS_H

#include <protkit/protkit_api.h>
#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/surfacetables.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when atomname names a main-chain atom: N, CA, C, O or OXT (the
 * terminal oxygen), else 0. NULL gives 0. */
PROTKIT_API int SurfaceAtomMainChain(const char *atomname);

/* 1 when the atom counts as polar, else 0: its class in the radius set
 * `set` when the set lists the atom (SurfaceAtomPolar), otherwise by
 * element (ModelElementOf): N and O polar, every other element non-polar.
 * set may be NULL or a name that is no radius set (then the element
 * decides). NULL names give 0. */
PROTKIT_API int SurfaceAtomIsPolar(const char *set, const char *resname, const char *atomname);

/* One residue's accessible area, in total and split two ways:
 * side + main == total and polar + apolar == total (within rounding). */
typedef struct ResidueClassAreas {
  double total;  /* all atoms */
  double side;   /* atoms that are not main chain (SurfaceAtomMainChain) */
  double main;   /* main-chain atoms */
  double apolar; /* non-polar atoms (SurfaceAtomIsPolar 0) */
  double polar;  /* polar atoms */
} ResidueClassAreas;

/* Splits the areas that the last ResidueModelSurface wrote into the model
 * (mainarea of the residues, the model's sidearea) by atom class, with the
 * polar classes of radius set `set` (see SurfaceAtomIsPolar). out needs
 * room for model->nresidues + 1 records of the caller's; out[i] is residue
 * i, out[0] and residues flagged '!' get zeros. Placeholder main atoms
 * (present 0) count nothing. Returns 0, or -1 after "?
 * ResidueModelClassAreas(): ..." on standard error when model or out is
 * NULL or the model has no sidearea array. */
PROTKIT_API int ResidueModelClassAreas(const ResidueModel *model, const char *set,
                                       ResidueClassAreas *out);

/* ResidueModelClassAreas with the polar classes of a radius table of the
 * caller's (SurfaceRadiusTablePolar; atoms it does not class by element). */
PROTKIT_API int ResidueModelClassAreasByTable(const ResidueModel *model, const SurfaceRadiusTable *table,
                                  ResidueClassAreas *out);

/* The interface of two groups of chains: each residue's area with its own
 * group alone and with both groups together. The arrays come from calloc,
 * are indexed like the model's residues (1 .. nresidues, [0] unused) and
 * belong to the record: release them with SurfaceInterfaceRelease. */
typedef struct SurfaceInterface {
  int nresidues;        /* the model's residue count */
  char *group;          /* 1: in the first group, 2: in the second, 0: neither */
  double *area_alone;   /* area computed with the residue's own group only */
  double *area_complex; /* area computed with both groups (0 for neither) */
  double area_a;        /* total area of the first group alone */
  double area_b;        /* total area of the second group alone */
  double area_ab;       /* total area of both groups together */
  double buried_a;      /* first group: its residues' alone - complex, summed */
  double buried_b;      /* second group: the same */
  double buried;        /* buried surface area: area_a + area_b - area_ab */
} SurfaceInterface;

/* Computes the interface of the chains named in chains_a with those named in
 * chains_b (each character a chain identifier, ' ' for a blank one); options
 * NULL means SurfaceDefaults. Three surface computations are made: the first
 * group alone, the second alone, and both together; the residues of the
 * other chains, and residues flagged '!', take no part in any of them (their
 * group is 0). The residues' flags are
 * restored before the call returns; the other results in the model
 * (access, area, mainarea, sidearea) are those of both groups together,
 * with 0 for residues of neither group. *out is filled on success (any
 * arrays it held before are not freed; start from a zeroed record).
 * Returns 0, or -1 after "? ResidueModelInterface(): ..." on standard error
 * when an argument is NULL, a group is empty or names a chain that holds no
 * residue, a chain is in both groups, memory runs out, or a surface
 * computation fails (*out is then left zeroed). */
PROTKIT_API int ResidueModelInterface(ResidueModel *model, const char *chains_a,
                                      const char *chains_b, const SurfaceOptions *options,
                                      SurfaceInterface *out);

/* Frees the arrays of the record (not the record itself, which is the
 * caller's) and zeroes it; NULL does nothing. */
PROTKIT_API void SurfaceInterfaceRelease(SurfaceInterface *iface);

#ifdef __cplusplus
}
#endif

#endif
