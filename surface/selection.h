/* selection: named atom selections in FreeSASA's syntax, "NAME, EXPRESSION",
 * and the area of the atoms they select.
 *
 *   expression := term { "or" term }
 *   term       := factor { "and" factor }
 *   factor     := "not" factor | "(" expression ")" | property
 *   property   := ("resn" | "resi" | "chain" | "name" | "symbol") item { "+" item }
 *   item       := value | value "-" value        (ranges: resi and chain only)
 *
 * `resn` residue names, `resi` residue numbers, `chain` chain names, `name`
 * atom names, `symbol` element symbols. "and" binds tighter than "or", "not"
 * tighter than both, as in FreeSASA. Keywords and values are compared
 * without regard to case. A value is letters, digits, '_', ''' and '"'.
 * Residue numbers may be negative: "\-5" as FreeSASA writes them, or "-5"
 * (also "-10--5", "\-10-\-5"). A range "resi 5-1" selects nothing, as in
 * FreeSASA. A residue number may carry an insertion code ("resi 52A"); as
 * in FreeSASA, "resi 52" selects residue 52 without insertion code alone,
 * and a range takes every insertion code of its numbers. A chain
 * range "chain A-C" takes one-character names, in character order.
 * FreeSASA's quirks are not copied: "resi 1-" is an error here (FreeSASA
 * selects every atom), and so is a wildcard such as "name C*".
 *
 * A parsed selection is an object of the caller's, read-only once made:
 * evaluation keeps no state, so threads may share one.
 */
#ifndef PROTKIT_SELECTION_H
#define PROTKIT_SELECTION_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Selection Selection;

/* What a selection is evaluated on: one atom's labels. */
typedef struct SelectionAtom {
  const char *chain;    /* chain name, e.g. "A"; NULL as "" */
  int resnum;           /* residue number */
  char icode;           /* insertion code, ' ' (or 0) when none */
  const char *resname;  /* residue name, e.g. "ALA" */
  const char *atomname; /* atom name, e.g. "CA" (blanks around it do not count) */
  const char *element;  /* element symbol; NULL or "" to guess it from the
                           atom name (ModelElementOf) */
} SelectionAtom;

/* Parses "NAME, EXPRESSION". Returns the selection (release it with
 * SelectionDelete), or NULL when the text is no valid selection. The reason
 * then goes to *message when message is not NULL (a text from malloc,
 * release it with free()), else to standard error after "? SelectionParse(): ".
 * Reasons name the offending word and its column in the text, counted from
 * 1, e.g. "column 13, 'and': 'resn' needs a value". */
PROTKIT_API Selection *SelectionParse(const char *text, char **message);

/* Releases the selection; NULL does nothing. */
PROTKIT_API void SelectionDelete(Selection *selection);

/* The selection's name (trimmed); the text belongs to the selection. NULL gives "". */
PROTKIT_API const char *SelectionName(const Selection *selection);

/* 1 when the atom is selected, else 0 (also for NULL arguments). */
PROTKIT_API int SelectionMatches(const Selection *selection, const SelectionAtom *atom);

/* The area of the selection: the sum of areas[i] over the atoms[i] (i from
 * 0 to n - 1) that it selects. 0 for NULL arguments or n <= 0. */
PROTKIT_API double SelectionArea(const Selection *selection, int n, const SelectionAtom *atoms,
                     const double *areas);

#ifdef __cplusplus
}
#endif

#endif
