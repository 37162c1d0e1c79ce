/* superpose_align: which residues of two chains correspond, from a global
 * alignment of their one-letter sequences.
 *
 * Method: Needleman-Wunsch global alignment (S. B. Needleman and C. D.
 * Wunsch, J. Mol. Biol. 48 (1970) 443) with affine gap costs (O. Gotoh,
 * J. Mol. Biol. 162 (1982) 705) and the BLOSUM62 substitution matrix
 * (S. Henikoff and J. G. Henikoff, PNAS 89 (1992) 10915), computed by the
 * SIMD library parasail (J. Daily, BMC Bioinformatics 17 (2016) 81). End
 * gaps cost as much as inner gaps. A gap of k residues costs
 * gap_open + (k - 1) gap_extend.
 *
 * Sequences: one-letter codes, upper case. A letter outside BLOSUM62's
 * alphabet (ARNDCQEGHILKMFPSTWYVBZX) is aligned as 'X'; the rows of the
 * result show it as it was given.
 *
 * No state outside a call: calls on different data may run at the same time.
 */
#ifndef PROTKIT_SUPERPOSE_ALIGN_H
#define PROTKIT_SUPERPOSE_ALIGN_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gap costs, as positive numbers taken off the score. */
typedef struct alignment_params {
  int gap_open;   /* the first residue of a gap */
  int gap_extend; /* every further residue of the same gap */
} alignment_params;

/* gap_open 10, gap_extend 1. */
PROTKIT_API extern const alignment_params alignment_default_params;

/* One alignment. The arrays come from malloc and belong to the caller, who
 * releases them with free_sequence_alignment. */
typedef struct sequence_alignment {
  int npairs;    /* columns where both sequences have a residue */
  int *pos_a;    /* npairs positions in a (from 0), increasing; NULL when npairs is 0 */
  int *pos_b;    /* the positions in b they pair with; NULL when npairs is 0 */
  int identical; /* pairs of the same letter (as given: U and O differ) */
  int similar;   /* pairs with a positive BLOSUM62 score, identical ones included */
  int score;     /* the alignment's score */
  int length;    /* number of columns */
  char *row_a;   /* length characters and a zero: a, with '-' where b has a residue alone */
  char *marks;   /* length characters and a zero: '|' same, ':' positive, '.' other, ' ' gap */
  char *row_b;   /* length characters and a zero: b, with '-' where a has a residue alone */
} sequence_alignment;

/* Aligns a (len_a letters) with b (len_b letters) globally and fills *out.
 * params NULL means alignment_default_params. Either length may be 0 (the
 * alignment is then all gaps). Returns 0, or -1 with *out zeroed and a
 * message on standard error: "? align_sequences(): Invalid arguments\n"
 * (out NULL, a or b NULL with a length above 0, a length below 0 or a gap
 * cost below 0) or
 * "? align_sequences(): Out of memory\n". */
PROTKIT_API int align_sequences(const char *a, int len_a, const char *b, int len_b,
                                const alignment_params *params, sequence_alignment *out);

/* Releases the arrays of *al and zeroes it; NULL, or a zeroed record, does nothing. */
PROTKIT_API void free_sequence_alignment(sequence_alignment *al);

#ifdef __cplusplus
}
#endif

#endif
