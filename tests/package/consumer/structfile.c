/* A program that links protkit_structfile alone: reads a PDB file and prints
 * its chains. Argument: the file. */
#include <protkit/structfile.h>

#include <stdio.h>

int main(int argc, char **argv) {
  pdb_entry *e;
  int i;
  if (argc != 2) return 2;
  e = get_pdb(argv[1], 0, 0);
  if (e == NULL) return 1;
  for (i = 0; i < e->nchains; i++)
    printf("chain %c: %d atoms\n", e->chains[i].chain_id, e->chains[i].natoms);
  free_pdb(e);
  return 0;
}
