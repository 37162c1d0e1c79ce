/* superpose_scores: how alike two superposed structures are, from the
 * distances of their paired C-alphas under one given superposition.
 *
 * TM-score = (1/L) sum over the pairs of 1 / (1 + (d_i / d0)^2), where L is
 * the length that normalises (the residues of the reference chain, as a
 * rule) and d0 = 1.24 (L - 15)^(1/3) - 1.8 (Y. Zhang and J. Skolnick,
 * Proteins 57 (2004) 702). As in TM-align (Y. Zhang and J. Skolnick,
 * Nucleic Acids Res. 33 (2005) 2302) d0 is never below 0.5, and is 0.5 for
 * L up to 21.
 *
 * GDT: P(c) is the number of pairs with d_i <= c, over L. GDT-TS is the
 * mean of P at 1, 2, 4 and 8 A (A. Zemla, J. Moult and K. Fidelis,
 * Proteins Suppl. 3 (1999) 22; A. Zemla, Nucleic Acids Res. 31 (2003)
 * 3370); GDT-HA the mean at 0.5, 1, 2 and 4 A (R. J. Read and G. Chavali,
 * Proteins 69 Suppl. 8 (2007) 27). LGA searches a superposition for each
 * cutoff; these are the values of the one superposition given, so they
 * can only be lower.
 *
 * Scores are fractions from 0 to 1. No state; nothing is allocated.
 */
#ifndef PROTKIT_SUPERPOSE_SCORES_H
#define PROTKIT_SUPERPOSE_SCORES_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The d0 of TM-score for the normalising length L; -1 when L is below 1. */
PROTKIT_API double tm_score_d0(int length);

/* The TM-score of n pair distances, normalised by length. Returns -1 with
 * "? tm_score(): Invalid arguments\n" on standard error when length is
 * below 1, n below 0, or distances NULL with n above 0. */
PROTKIT_API double tm_score(const double *distances, int n, int length);

/* GDT-TS and GDT-HA of n pair distances, normalised by length, into *gdt_ts
 * and *gdt_ha (either may be NULL). Returns 0, or -1 with
 * "? gdt_scores(): Invalid arguments\n" on standard error and nothing
 * written when length is below 1, n below 0, or distances NULL with n
 * above 0. */
PROTKIT_API int gdt_scores(const double *distances, int n, int length, double *gdt_ts,
                           double *gdt_ha);

#ifdef __cplusplus
}
#endif

#endif
