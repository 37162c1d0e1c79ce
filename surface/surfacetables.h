/* surfacetables: published atom radius sets and largest residue areas, built
 * into the library (no data files are read at run time).
 *
 * Radius sets, as FreeSASA's configuration files give them:
 *   "protor"  ProtOr: Tsai, Taylor, Chothia & Gerstein (1999), J Mol Biol 290:253
 *   "naccess" NACCESS radii: Hubbard & Thornton (1993), NACCESS
 *   "oons"    OONS: Ooi, Oobatake, Nemethy & Scheraga (1987), PNAS 84:3086
 * An atom is looked up by residue and atom name, then by atom name under the
 * set's "ANY" entries.
 *
 * Largest accessible surface of each of the 20 residue types (square
 * angstrom), the denominators of relative accessibility:
 *   "Ahmad"  Ahmad et al. (2003), Proteins 50:629
 *   "Miller" Miller et al. (1987), J Mol Biol 196:641
 *   "Sander" Rost & Sander (1994), Proteins 20:216
 *   "Wilke"  Tien et al. (2013), PLoS ONE 8:e80635 (theoretical)
 * Names are matched without regard to case.
 */
#ifndef PROTKIT_SURFACETABLES_H
#define PROTKIT_SURFACETABLES_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when set names a radius set above ("protor", "naccess", "oons"), else 0. */
PROTKIT_API int SurfaceRadiusSetKnown(const char *set);

/* The radius of atom atomname of residue resname in the set, or -1.0 when
 * the set does not list the atom (or the set is unknown). */
PROTKIT_API double SurfaceRadius(const char *set, const char *resname, const char *atomname);

/* SurfaceRadius with the set name as data, in the shape the residue model's
 * loader takes (ModelRadiusFunction): data is a const char * set name. */
PROTKIT_API double SurfaceRadiusFunction(const char *resname, const char *atomname, void *data);

/* 1 when table names a table of largest areas above, else 0. */
PROTKIT_API int MaxResidueAreaKnown(const char *table);

/* The largest area of residue type resname (three-letter name) in the
 * table, or -1.0 when the table lacks the type (or is unknown). */
PROTKIT_API double MaxResidueArea(const char *table, const char *resname);

/* The class that the radius set gives an atom: 1 polar, 0 non-polar (the
 * sets' "apolar"), -1 when the set does not list the atom or is unknown.
 * Looked up as SurfaceRadius looks up the radius. */
PROTKIT_API int SurfaceAtomPolar(const char *set, const char *resname, const char *atomname);

#ifdef __cplusplus
}
#endif

#endif
