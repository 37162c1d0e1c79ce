/* Calls every function of the superposition module from C. */

#include <protkit/matrix.h>
#include <protkit/superpose.h>
#include <protkit/superpose_align.h>
#include <protkit/superpose_calphas.h>
#include <protkit/superpose_ensemble.h>
#include <protkit/superpose_refine.h>
#include <protkit/superpose_scores.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The alignment, outlier rejection, scores and ensemble fitting. */
static int check_additions(void) {
  double a[12] = {0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}, b[12], d[4], models[24];
  sequence_alignment al;
  pair_fit fit;
  model_fit ens;
  unsigned char kept[4];
  int k, failures = 0;
  if (align_sequences("MKTAYIAK", 8, "MKTYIAK", 7, &alignment_default_params, &al) != 0) return 1;
  if (al.npairs != 7 || strcmp(al.row_b, "MKT-YIAK") != 0) ++failures;
  free_sequence_alignment(&al);
  for (k = 0; k < 4; ++k) {
    b[3 * k] = -a[3 * k + 1] + 1;
    b[3 * k + 1] = a[3 * k] + 2;
    b[3 * k + 2] = a[3 * k + 2] + 3;
  }
  if (fit_pairs(a, b, NULL, 4, 5, 2.0, kept, &fit) != 0 || fit.nkept != 4 || fabs(fit.rmsd) > 1e-12)
    ++failures;
  pair_distances(&fit, a, b, 4, d);
  if (fabs(tm_score(d, 4, 4) - 1.0) > 1e-12) ++failures;
  for (k = 0; k < 12; ++k) {
    models[k] = a[k];
    models[12 + k] = b[k];
  }
  if (fit_models(models, 2, 4, NULL, 1, 1e-4, 10, &ens) != 0 || fabs(ens.rmsf[3]) > 1e-9)
    ++failures;
  move_points(&ens.fits[1], b, 4);
  if (fabs(b[11] - ens.xyz[23]) > 1e-9) ++failures;
  free_model_fit(&ens);
  {
    double ts = 0, ha = 0;
    if (gdt_scores(d, 4, 4, &ts, &ha) != 0 || fabs(ts - 1.0) > 1e-12 || fabs(ha - 1.0) > 1e-12)
      ++failures;
  }
  if (fabs(tm_score_d0(21) - 0.5) > 0) ++failures;
  return failures;
}

/* One atom named name of residue (code, number, insertion), at x along a line. */
static pdb_atom atom(const char *name, char code, int number, char insertion, float x) {
  pdb_atom a;
  memset(&a, 0, sizeof a);
  strcpy(a.name, name);
  a.alt_loc = ' ';
  a.res_code = code;
  a.res_num = number;
  a.ins_code = insertion;
  a.x = x;
  a.y = 2 * x;
  a.z = -x;
  return a;
}

static pdb_chain chain(char id, pdb_atom *atoms, int natoms) {
  pdb_chain c;
  memset(&c, 0, sizeof c);
  c.chain_id = id;
  c.atoms = atoms;
  c.natoms = natoms;
  return c;
}

/* The C-alphas that pair up between two entries and those the models of one share. */
static int check_calphas(void) {
  /* A: MKTAYI numbered 1-6, an N before the first C-alpha, residue 2's C-alpha twice. */
  pdb_atom a_atoms[] = {atom("N", 'M', 1, ' ', 0),  atom("CA", 'M', 1, ' ', 1),
                        atom("CA", 'K', 2, ' ', 2), atom("CA", 'K', 2, ' ', 9),
                        atom("CA", 'T', 3, ' ', 3), atom("CA", 'A', 4, ' ', 4),
                        atom("CA", 'Y', 5, ' ', 5), atom("CA", 'I', 6, ' ', 6)};
  /* B: MKTYI, A left out, numbered from 11; C: MKTYI with A's numbers, 3 as 3A. */
  pdb_atom b_atoms[] = {atom("CA", 'M', 11, ' ', 1), atom("CA", 'K', 12, ' ', 2),
                        atom("CA", 'T', 13, ' ', 3), atom("CA", 'Y', 15, ' ', 5),
                        atom("CA", 'I', 16, ' ', 6)};
  pdb_atom c_atoms[] = {atom("CA", 'M', 1, ' ', 1), atom("CA", 'K', 2, ' ', 2),
                        atom("CA", 'T', 3, 'A', 3), atom("CA", 'Y', 5, ' ', 5),
                        atom("CA", 'I', 6, ' ', 6)};
  pdb_chain a_chains[1], b_chains[2], ens_chains[5];
  pdb_entry a, b, ens;
  calpha_pairs p;
  model_calphas m;
  double xyz[6];
  int failures = 0;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);
  memset(&ens, 0, sizeof ens);
  a_chains[0] = chain('A', a_atoms, 8);
  b_chains[0] = chain('B', b_atoms, 5);
  b_chains[1] = chain('C', c_atoms, 5);
  a.chains = a_chains;
  a.nchains = 1;
  b.chains = b_chains;
  b.nchains = 2;

  /* By number against chain B: nothing pairs; against chain C four do (3 and 3A differ). */
  if (match_calphas(&a, &b, NULL, "", 0, NULL, &p) != 0 || p.npairs != 0 || p.calphas_a != 6 ||
      p.calphas_b != 5 || p.nalignments != 0 || p.a != NULL)
    ++failures;
  free_calpha_pairs(&p);
  if (match_calphas(&a, &b, NULL, "C", 0, NULL, &p) != 0 || p.npairs != 4 || p.b[2].chain != 1 ||
      p.b[2].atom != 3 || p.a[2].atom != 6 || p.a[1].atom != 2)
    ++failures;
  free_calpha_pairs(&p);
  /* By alignment: the five letters of B pair, A's alanine left out. */
  if (match_calphas(&a, &b, "A", "B", 1, &alignment_default_params, &p) != 0 || p.npairs != 5 ||
      p.identical != 5 || p.nalignments != 1 || p.alignments[0].chain_b != 0 ||
      strcmp(p.alignments[0].alignment.row_b, "MKT-YI") != 0 || p.a[3].atom != 6 ||
      p.b[3].atom != 3)
    ++failures;
  calpha_coordinates(&a, p.a + 3, 2, xyz);
  if (xyz[0] != 5 || xyz[1] != 10 || xyz[5] != -6) ++failures;
  free_calpha_pairs(&p);
  free_calpha_pairs(&p); /* a zeroed record */
  if (match_calphas(&a, &b, "Z", NULL, 1, NULL, &p) != 0 || p.npairs != 0 || p.calphas_a != 0)
    ++failures;
  free_calpha_pairs(&p);
  if (match_calphas(&a, NULL, NULL, NULL, 0, NULL, &p) != -1 || p.npairs != 0) ++failures;

  /* Two models of chains A and C; the second lacks residue 1 of A, and its
   residue 2 is the C-alpha that model 1 passes over. */
  ens_chains[0] = chain('A', a_atoms, 8);
  ens_chains[1] = chain('C', c_atoms, 5);
  ens_chains[2] = chain('A', a_atoms + 3, 5);
  ens_chains[3] = chain('C', c_atoms, 5);
  ens.chains = ens_chains;
  ens.nchains = 4;
  if (find_model_calphas(&ens, NULL, &m) != 0 || m.nmodels != 2 || m.chains_per_model != 2 ||
      m.first_model != 11 || m.npoints != 10 || m.atoms[1].atom != 4 ||
      m.atoms[10 + 1].chain != 2 || m.atoms[10 + 1].atom != 1)
    ++failures;
  free_model_calphas(&m);
  if (find_model_calphas(&ens, "C", &m) != 0 || m.npoints != 5 || m.atoms[5].chain != 3) ++failures;
  free_model_calphas(&m);
  /* A, C, A: no run repeats, so one model of three chains. */
  ens.nchains = 3;
  if (find_model_calphas(&ens, NULL, &m) != 0 || m.nmodels != 1 || m.chains_per_model != 3 ||
      m.npoints != 16)
    ++failures;
  free_model_calphas(&m);
  ens.nchains = 0;
  if (find_model_calphas(&ens, NULL, &m) != 0 || m.nmodels != 0 || m.npoints != 0 ||
      m.atoms != NULL)
    ++failures;
  free_model_calphas(&m);
  if (find_model_calphas(NULL, NULL, &m) != -1) ++failures;
  free_model_calphas(NULL);
  free_calpha_pairs(NULL);
  calpha_coordinates(NULL, NULL, 1, NULL);
  return failures;
}

/* A calcium ion named CA at residue number, with element (or, element
 * empty, residue name) CA. */
static pdb_atom calcium(int number, int by_element) {
  pdb_atom a = atom("CA", 'X', number, ' ', 50);
  strcpy(by_element ? a.element : a.res_name, "CA");
  return a;
}

static int has_pair(const first_model_pairs *p, int k, int chain_a, int atom_a, int chain_b,
                    int atom_b) {
  return k < p->npairs && p->a[k].chain == chain_a && p->a[k].atom == atom_a &&
         p->b[k].chain == chain_b && p->b[k].atom == atom_b;
}

/* The pairing of protkit superpose without fit options: first model only,
 * one chain per identifier, the n-th C-alpha of a residue number and
 * insertion code with the n-th. */
static int check_first_model_pairs(void) {
  /* a, model 1: chain A split by TER after residue 3A, then chain B, then A
   * again with residue 6 and a second residue 1; model 2 (chains A and E)
   * is not read. */
  pdb_atom a1[] = {atom("N", 'M', 1, ' ', 0), atom("CA", 'M', 1, ' ', 1),
                   atom("CA", 'K', 2, ' ', 2), atom("CA", 'T', 3, 'A', 3)};
  pdb_atom a2[] = {atom("CA", 'A', 4, ' ', 4), atom("CA", 'Y', 5, ' ', 5)};
  pdb_atom ab[] = {atom("CA", 'G', 1, ' ', 7), calcium(100, 1), atom("CA", 'G', 2, ' ', 8)};
  pdb_atom a3[] = {atom("CA", 'I', 6, ' ', 6), atom("CA", 'M', 1, ' ', 9)};
  pdb_atom am2[] = {atom("CA", 'M', 1, ' ', 1), atom("CA", 'Y', 5, ' ', 5)};
  /* b, one model without model numbers: chain A (3 without A's insertion
   * code, no 5), chain C with a calcium by residue name, chain D. */
  pdb_atom ba[] = {atom("CA", 'M', 1, ' ', 1), atom("CA", 'K', 2, ' ', 2),
                   atom("CA", 'T', 3, ' ', 3), atom("CA", 'A', 4, ' ', 4),
                   atom("CA", 'I', 6, ' ', 6), atom("CA", 'M', 1, ' ', 9)};
  pdb_atom bc[] = {atom("CA", 'G', 1, ' ', 7), atom("CA", 'G', 2, ' ', 8), calcium(100, 0)};
  pdb_atom bd[] = {atom("CA", 'G', 1, ' ', 7)};
  pdb_chain ca[6], cb[3];
  pdb_entry a, b, none;
  first_model_pairs p;
  int k, failures = 0;
  memset(&a, 0, sizeof a);
  memset(&b, 0, sizeof b);
  memset(&none, 0, sizeof none);
  ca[0] = chain('A', a1, 4);
  ca[1] = chain('A', a2, 2);
  ca[2] = chain('B', ab, 3);
  ca[3] = chain('A', a3, 2);
  ca[4] = chain('A', am2, 2);
  ca[5] = chain('E', am2, 2);
  for (k = 0; k < 6; ++k) ca[k].model = k < 4 ? 1 : 2;
  cb[0] = chain('A', ba, 6);
  cb[1] = chain('C', bc, 3);
  cb[2] = chain('D', bd, 1);
  a.chains = ca;
  a.nchains = 6;
  b.chains = cb;
  b.nchains = 3;

  /* A with A: 1, 2, 4, 6 and the second 1 (3A and 5 have no partner);
   * B with C: 1 and 2, the calciums not; D left over. */
  if (match_first_model_calphas(&a, &b, NULL, "", &p) != 0 || p.npairs != 7 ||
      !has_pair(&p, 0, 0, 1, 0, 0) || !has_pair(&p, 1, 0, 2, 0, 1) ||
      !has_pair(&p, 2, 1, 0, 0, 3) || !has_pair(&p, 3, 3, 0, 0, 4) ||
      !has_pair(&p, 4, 3, 1, 0, 5) || !has_pair(&p, 5, 2, 0, 1, 0) ||
      !has_pair(&p, 6, 2, 2, 1, 1) || strcmp(p.left_out_a, "") != 0 ||
      strcmp(p.left_out_b, "D") != 0) {
    fprintf(stderr, "FAILED: match_first_model_calphas gave %d pairs\n", p.npairs);
    ++failures;
  }
  free_first_model_pairs(&p);
  free_first_model_pairs(&p); /* a zeroed record */
  /* Chains asked for: a's B with b's A; the others left out, b's in order. */
  if (match_first_model_calphas(&a, &b, "B", "A", &p) != 0 || p.npairs != 2 ||
      !has_pair(&p, 0, 2, 0, 0, 0) || !has_pair(&p, 1, 2, 2, 0, 1) ||
      strcmp(p.left_out_a, "A") != 0 || strcmp(p.left_out_b, "CD") != 0)
    ++failures;
  free_first_model_pairs(&p);
  /* No chain Z: nothing taken from a, so b's taken chains have no partner
   * and follow the one not asked for. */
  if (match_first_model_calphas(&a, &b, "Z", "C", &p) != 0 || p.npairs != 0 || p.a != NULL ||
      p.b != NULL || strcmp(p.left_out_a, "AB") != 0 || strcmp(p.left_out_b, "ADC") != 0)
    ++failures;
  free_first_model_pairs(&p);
  if (match_first_model_calphas(&none, &b, NULL, NULL, &p) != 0 || p.npairs != 0 ||
      strcmp(p.left_out_a, "") != 0 || strcmp(p.left_out_b, "ACD") != 0)
    ++failures;
  free_first_model_pairs(&p);
  if (match_first_model_calphas(&a, NULL, NULL, NULL, &p) != -1 || p.npairs != 0 ||
      p.left_out_a != NULL)
    ++failures;
  if (match_first_model_calphas(&a, &b, NULL, NULL, NULL) != -1) ++failures;
  free_first_model_pairs(NULL);
  return failures;
}

int main(void) {
  /* Four points not in one plane and a copy turned by 90 degrees about z
   * and shifted by (1, 2, 3). */
  double xs[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
  double ys[4][3];
  double *x[4], *y[4];
  double w[4] = {1, 1, 1, 1};
  double cx[3], cy[3];
  double **r = alloc_sqmat(3);
  double *c;
  double rmsd;
  int k, failures = 0;
  if (r == NULL) return 1;
  for (k = 0; k < 4; ++k) {
    ys[k][0] = -xs[k][1] + 1;
    ys[k][1] = xs[k][0] + 2;
    ys[k][2] = xs[k][2] + 3;
    x[k] = xs[k];
    y[k] = ys[k];
  }
  rmsd = supermac(w, x, y, 4, cx, cy, r);
  if (fabs(rmsd) > 1e-12 || fabs(r[0][1] + 1) > 1e-12 || fabs(r[1][0] - 1) > 1e-12) {
    fprintf(stderr, "FAILED: supermac gave %g\n", rmsd);
    ++failures;
  }
  /* The centred points moved back to the second frame land on y. */
  transform_vectors(x, 4, NULL, r, cy);
  for (k = 0; k < 4; ++k)
    if (fabs(x[k][0] - y[k][0] - cy[0]) > 1e-12) ++failures;

  c = center_vectors(y, NULL, w, 4);
  if (c == NULL || fabs(c[0]) > 1e-12) ++failures;
  free(c);
  if (best_rot(x, y, w, 4, r) < 0) ++failures;
  free_matrix(r, 3);
  failures += check_additions();
  failures += check_calphas();
  failures += check_first_model_pairs();
  if (failures == 0) printf("superpose C interface: all checks passed\n");
  return failures != 0;
}
