/* superpose_calphas: which C-alphas of two structures, or of the models of
 * one ensemble, correspond, so that programs and bindings that superpose
 * structures pair them the same way. match_first_model_calphas pairs
 * otherwise; it says how.
 *
 * C-alphas of a chain, for match_calphas and find_model_calphas: its atoms
 * named "CA" (not a calcium ion named so) in file order, one per residue:
 * a C-alpha with the residue number and insertion code of the one taken
 * before it in the chain is passed over.
 *
 * Chains, for match_calphas and find_model_calphas: those of the entry in
 * its order (every model's chains, as the reader gives them), or with a
 * chain name only the chains that bear it. A chain is asked for by its
 * full name (pdb_chain_label: "A", "AA" of an mmCIF file, the segment
 * "PROA" of a blank PDB chain; " " for a blank one) as a string: NULL or ""
 * takes every chain. Chains are told apart, and paired, by these names.
 *
 * A C-alpha is named by a calpha_ref: e->chains[chain].atoms[atom].
 *
 * No state outside a call: calls on different data may run at the same time.
 * Only chain identifiers, model numbers, atom names, elements, residue
 * names and numbers, insertion codes and one-letter codes are read, except
 * by calpha_coordinates.
 */
#ifndef PROTKIT_SUPERPOSE_CALPHAS_H
#define PROTKIT_SUPERPOSE_CALPHAS_H

#include <protkit/protkit_api.h>
#include <protkit/structfile.h>
#include <protkit/superpose_align.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct calpha_ref {
  int chain; /* index into the entry's chains */
  int atom;  /* index into that chain's atoms */
} calpha_ref;

/* How one chain of a was aligned with one chain of b. */
typedef struct chain_alignment {
  int chain_a, chain_b;         /* indices into a's and b's chains */
  sequence_alignment alignment; /* of their C-alphas' one-letter codes */
} chain_alignment;

/* The C-alphas of a and b that pair up. The arrays come from malloc and
 * belong to the caller, who releases them with free_calpha_pairs. */
typedef struct calpha_pairs {
  int npairs;
  calpha_ref *a; /* npairs: pair k is a[k] with b[k]; NULL when npairs is 0 */
  calpha_ref *b;
  int calphas_a;   /* C-alphas of a's chains that take part (have a partner chain) */
  int calphas_b;   /* the same for b: the lengths that TM-score and GDT are normalised by */
  int identical;   /* with alignment: pairs of the same one-letter code; else 0 */
  int nalignments; /* with alignment: one per pair of chains; else 0 */
  chain_alignment *alignments; /* nalignments; NULL when 0 */
} calpha_pairs;

/* Pairs the C-alphas of a with those of b: the k-th chain taken from a
 * (see Chains above; chain_a, chain_b the identifiers) with the k-th taken
 * from b, chains beyond the other entry's count left out. Within two paired
 * chains, with by_alignment 0, a C-alpha of a pairs with the first C-alpha
 * of b that has its residue number and insertion code and is not yet
 * paired; with by_alignment 1 the two chains' one-letter sequences are
 * aligned globally (align_sequences with params, NULL for the defaults) and
 * the aligned C-alphas pair. Pairs follow the chains, and within them the
 * C-alphas of a, in order.
 *
 * Returns 0 and fills *out (npairs may be 0); -1 with *out zeroed and
 * "? match_calphas(): Invalid arguments\n" on standard error (out, a or b
 * NULL), "? match_calphas(): Out of memory\n", or the message of
 * align_sequences when an alignment fails. */
PROTKIT_API int match_calphas(const pdb_entry *a, const pdb_entry *b, const char *chain_a,
                              const char *chain_b, int by_alignment, const alignment_params *params,
                              calpha_pairs *out);

/* Releases the arrays of *p (the alignments too) and zeroes it; NULL, or a
 * zeroed record, does nothing. */
PROTKIT_API void free_calpha_pairs(calpha_pairs *p);

/* The C-alphas that protkit superpose pairs when no fit option is given,
 * and the chain identifiers it leaves out. The arrays and strings come from
 * malloc and belong to the caller, who releases them with
 * free_first_model_pairs. */
typedef struct first_model_pairs {
  int npairs;
  calpha_ref *a; /* npairs: pair k is a[k] with b[k]; NULL when npairs is 0 */
  calpha_ref *b;
  char *left_out_a; /* the identifiers of a's first-model chains that take no
                       part, NUL-terminated, "" when none: first those not
                       asked for (chain_a), then those taken that have no
                       partner chain in b, each in its order */
  char *left_out_b; /* the same for b */
  /* Added behind the fields of before: the same chains by their full names
   * (pdb_chain_label: "AA", "PROA"), left_out_a holding only their first
   * characters. Arrays of malloc'd texts, NULL when none. */
  char **left_out_names_a;
  int nleft_out_names_a;
  char **left_out_names_b;
  int nleft_out_names_b;
} first_model_pairs;

/* Pairs the C-alphas of a with those of b as protkit superpose does by
 * default. This pairing differs from match_calphas's:
 *  - Only the first model of each entry is read: the chains whose model
 *    number is that of the entry's first chain (all chains of an entry
 *    without model numbers; none of an entry without chains).
 *  - A chain is every chain of that model with one identifier, taken in the
 *    order in which the identifiers first appear: the pieces that TER
 *    records split, and an identifier that comes back later in the model,
 *    are one chain, their atoms in order. With chain_a (chain_b) only the
 *    chain of a (b) with that identifier is taken (see Chains above).
 *  - The C-alphas of a chain are all its atoms named "CA" that are carbons
 *    (a calcium ion named so, by element or, without one, by residue name,
 *    is not), none passed over.
 * The k-th chain taken from a pairs with the k-th taken from b. Within two
 * paired chains the n-th C-alpha of a with some residue number and
 * insertion code pairs with the n-th C-alpha of b with those. Pairs follow
 * the chains, and within them the C-alphas of a, in order.
 *
 * Returns 0 and fills *out (npairs may be 0); -1 with *out zeroed and
 * "? match_first_model_calphas(): Invalid arguments\n" (out, a or b NULL)
 * or "? match_first_model_calphas(): Out of memory\n" on standard error. */
PROTKIT_API int match_first_model_calphas(const pdb_entry *a, const pdb_entry *b,
                                          const char *chain_a, const char *chain_b,
                                          first_model_pairs *out);

/* Releases the arrays and strings of *p and zeroes it; NULL, or a zeroed
 * record, does nothing. */
PROTKIT_API void free_first_model_pairs(first_model_pairs *p);

/* The C-alphas that the models of an ensemble share. The array comes from
 * malloc and belongs to the caller, who releases it with free_model_calphas. */
typedef struct model_calphas {
  int nmodels;
  int chains_per_model; /* model m is the chains m * chains_per_model onwards */
  int npoints;          /* C-alphas of model 1 that every model has */
  int first_model;      /* C-alphas of model 1; first_model - npoints are left out */
  calpha_ref *atoms;    /* nmodels * npoints: point k of model m at m * npoints + k;
                           NULL when npoints is 0 */
} model_calphas;

/* Finds the models of e and the C-alphas they share. The reader gives every
 * model chains of its own, each model's after the model before, so the
 * models are the shortest run of chain identifiers that repeats through all
 * of e's chains (one model when none does; none when e has no chains). The
 * C-alphas of a model are those of its chains with identifier `chain` (see
 * Chains above); the points are the C-alphas of model 1 in order whose chain
 * identifier, residue number and insertion code every model has, and in
 * each model the first C-alpha with those.
 *
 * Returns 0 and fills *out (npoints may be 0); -1 with *out zeroed and
 * "? find_model_calphas(): Invalid arguments\n" (out or e NULL) or
 * "? find_model_calphas(): Out of memory\n" on standard error. */
PROTKIT_API int find_model_calphas(const pdb_entry *e, const char *chain, model_calphas *out);

/* Releases the array of *m and zeroes it; NULL, or a zeroed record, does nothing. */
PROTKIT_API void free_model_calphas(model_calphas *m);

/* The coordinates of the n C-alphas refs of e into the caller's 3n doubles
 * xyz (x, y, z of refs[k] at 3k). Does nothing when a pointer is NULL. */
PROTKIT_API void calpha_coordinates(const pdb_entry *e, const calpha_ref *refs, int n, double *xyz);

#ifdef __cplusplus
}
#endif

#endif
