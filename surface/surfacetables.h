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

#include <stddef.h>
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

/* A radius table of the caller's, read from a file in the layout of the
 * built-in sets (FreeSASA's classifier files):
 *   name:              the set's name on the rest of the line (optional)
 *   types:             then lines TYPE RADIUS [polar|apolar]
 *   atoms:             then lines RESIDUE ATOM TYPE (RESIDUE ANY: every residue)
 * '#' starts a comment; blank lines are passed over. An atom is looked up as
 * in the built-in sets: by residue and atom name, then under ANY. Every
 * other line, a radius that is no number of at least 0 (below 100), a type
 * that no types: line defines, and a table without atoms are refused,
 * naming the line. Release a table with SurfaceRadiusTableFree (NULL does
 * nothing); a table is only read by the look-ups, so threads may share it. */
typedef struct SurfaceRadiusTable SurfaceRadiusTable;

/* Reads the file `path` (at most 16 MiB). Returns the table, or NULL with
 * *error (when error is not NULL) a malloc'd text for the caller to free:
 * "cannot read PATH: REASON" or "PATH: line N: what is wrong". */
PROTKIT_API SurfaceRadiusTable *SurfaceRadiusTableRead(const char *path, char **error);

/* The same from `size` bytes of text, named `label` in the error. */
PROTKIT_API SurfaceRadiusTable *SurfaceRadiusTableParse(const char *text, size_t size, const char *label,
                                            char **error);

PROTKIT_API void SurfaceRadiusTableFree(SurfaceRadiusTable *table);

/* The radius the table gives the atom, or -1.0 when it lists none. */
PROTKIT_API double SurfaceRadiusTableRadius(const SurfaceRadiusTable *table, const char *resname,
                                const char *atomname);

/* SurfaceRadiusTableRadius in the loader's shape (ModelRadiusFunction):
 * data is the table. */
PROTKIT_API double SurfaceRadiusTableFunction(const char *resname, const char *atomname, void *data);

/* The table's class of the atom: 1 polar, 0 non-polar, -1 none listed. */
PROTKIT_API int SurfaceRadiusTablePolar(const SurfaceRadiusTable *table, const char *resname,
                            const char *atomname);

#ifdef __cplusplus
}
#endif

#endif
