/* A program that links protkit_residuearea alone (the sphere calculator, the
 * residue model and the structure reader come with it): the accessible
 * surface of a PDB file, on two threads. Argument: the file. */
#include <protkit/residuearea.h>
#include <protkit/residue_model.h>
#include <protkit/structfile.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  FlagaccessOptions options = FlagaccessDefaults;
  pdb_entry *e;
  double *area, total = 0.0;
  int i, status;
  if (argc != 2) return 2;
  e = get_pdb(argv[1], 0, 0);
  if (e == NULL || ResidueModelLoad(e, NULL) <= 0) return 1;
  area = calloc((size_t)lchain + 1, sizeof *area);
  options.threads = 2;
  status = area == NULL ? -1 : FlagaccessAreas(1, &options, NULL, NULL, area);
  for (i = 1; status == 0 && i <= lchain; ++i) total += area[i];
  printf("%d residues, %.0f square angstrom\n", lchain, total);
  free(area);
  ResidueModelFree();
  free_pdb(e);
  return status == 0 && total > 0.0 ? 0 : 1;
}
