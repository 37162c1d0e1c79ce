/* radius_classifier: atom radii and polar classes from a classifier file in
 * FreeSASA's format (such as /usr/share/freesasa/naccess.config):
 *
 *   # a comment runs to the end of the line
 *   name: NACCESS
 *   types:
 *   C_ALI 1.87 apolar          TYPE RADIUS CLASS (class polar or apolar)
 *   O     1.40 polar
 *   atoms:
 *   ANY C   C_CAR              RESIDUE ATOM TYPE
 *   ALA CB  C_ALI
 *
 * An atom is looked up by residue and atom name, then by atom name under
 * "ANY"; names are compared as written (blanks around a queried name do
 * not count). Types may be used before the line that defines them. A type
 * or atom given twice with the same value is taken once; given twice with
 * different values it is an error (FreeSASA keeps the first with a warning).
 * `name:` is optional; without it the classifier is named after its source.
 *
 * A classifier is an object of the caller's, read-only once made: lookups
 * keep no state, so threads may share one.
 */
#ifndef PROTKIT_RADIUS_CLASSIFIER_H
#define PROTKIT_RADIUS_CLASSIFIER_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RadiusClassifier RadiusClassifier;

/* Reads the classifier file at path. Returns the classifier (release it with
 * RadiusClassifierDelete), or NULL when the file cannot be read or is not a
 * valid classifier. The reason then goes to *message when message is not
 * NULL (a text from malloc, release it with free(); "FILE line N: reason"
 * for a fault in a line, e.g. "my.config line 12: unknown atom type 'C_X'
 * in 'ANY CA C_X'"), else to standard error after "? RadiusClassifierRead(): ". */
RadiusClassifier *RadiusClassifierRead(const char *path, char **message);

/* The same from a text in memory; source names it in messages. */
RadiusClassifier *RadiusClassifierParse(const char *text, const char *source, char **message);

/* One of the built-in radius sets ("protor", "naccess", "oons", any case;
 * see surfacetables.h) as a classifier, or NULL for another name. */
RadiusClassifier *RadiusClassifierBuiltin(const char *set);

/* Releases the classifier; NULL does nothing. */
void RadiusClassifierDelete(RadiusClassifier *classifier);

/* The classifier's name (its `name:` line, else its source); the text
 * belongs to the classifier. NULL gives "". */
const char *RadiusClassifierName(const RadiusClassifier *classifier);

/* The radius of the atom, or -1.0 when the classifier does not classify it
 * (or an argument is NULL). */
double RadiusClassifierRadius(const RadiusClassifier *classifier, const char *resname,
                              const char *atomname);

/* The atom's class: 1 polar, 0 apolar, -1 not classified. */
int RadiusClassifierPolar(const RadiusClassifier *classifier, const char *resname,
                          const char *atomname);

/* RadiusClassifierRadius in the shape of the residue model loader's radius
 * function (ModelRadiusFunction); data is the classifier. The loader gives
 * atoms that the classifier does not know their element radius. */
double RadiusClassifierFunction(const char *resname, const char *atomname, void *data);

/* What to do with an atom that the classifier does not classify, as
 * FreeSASA's --unknown offers: guess its radius from its element, leave it
 * out of the computation, or stop with an error. */
typedef enum UnknownAtoms {
  UNKNOWN_ATOMS_GUESS = 0,
  UNKNOWN_ATOMS_SKIP = 1,
  UNKNOWN_ATOMS_HALT = 2
} UnknownAtoms;

/* The choice a word names ("guess", "skip" or "halt", any case), or -1 for
 * any other word (and NULL). */
int UnknownAtomsFromName(const char *word);

#ifdef __cplusplus
}
#endif

#endif
