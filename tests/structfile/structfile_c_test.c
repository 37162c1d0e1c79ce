/* structfile.h through a C compiler: every exported function called once. */
#include <protkit/structfile.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Calls the library from plain C on the file argv[1] and writes its output to argv[2], which the
   next writer overwrites, so a read sees the latest one. The flag collects failures and becomes
   the exit code: 0 for success, 1 for a failed check; missing arguments give 2. */
static int failed = 0;
/* A failed check only sets the flag and goes on, so later checks that follow a pointer test it for
   NULL first. */
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      failed = 1;                                                \
    }                                                            \
  } while (0)

int main(int argc, char **argv) {
  const char *remarks[] = {"written by the C test"};
  pdb_entry *e;
  pdb_entry *again;
  pdb_unread *unread;
  int nunread = -1;
  if (argc < 3) return 2;
  e = get_pdb(argv[1], 0, 0);
  CHECK(e != NULL);
  if (e == NULL) return 1;
  CHECK(e->nchains == 1 && e->chains[0].natoms == 602);
  CHECK(atom_dist(&e->chains[0].atoms[0], &e->chains[0].atoms[0]) == 0.0f);
  CHECK(aa_code31("GLY") == 'G');
  CHECK(strcmp(aa_code13('W'), "TRP") == 0);
  put_pdb(argv[2], e, remarks, 1);
  CHECK(put_pdb_checked(argv[2], e, remarks, 1) == 0);
  again = get_pdb(argv[2], 0, 0);
  CHECK(again != NULL && again->nchains == 1 && again->chains[0].natoms == 602);
  CHECK(again != NULL && again->chains[0].model == 1);
  free_pdb(again);
  /* A non-null value that is not used as an address: the check for NULL then shows that the call
     wrote it, as -1 does for nunread. */
  unread = (pdb_unread *)&nunread;
  again = get_pdb_checked(argv[1], 0, 0, &unread, &nunread);
  CHECK(again != NULL && again->nchains == 1 && unread == NULL && nunread == 0);
  free(unread);
  free_pdb(again);
  {
    structure_options o = structure_defaults;
    write_options w = write_defaults;
    o.hetatm = 1;
    o.hydrogens = 0;
    again = get_structure(argv[1], &o);
    CHECK(again != NULL && again->nchains == 1 && strcmp(again->chains[0].name, "A") == 0);
    CHECK(again != NULL && strcmp(again->chains[0].atoms[0].res_name, "MET") == 0 &&
          again->chains[0].atoms[0].hetatm == 0);
    free_pdb(again);
    unread = NULL;
    again = get_structure_checked(argv[1], NULL, &unread, &nunread);
    CHECK(again != NULL && unread == NULL && nunread == 0);
    free_pdb(again);
    CHECK(put_structure(argv[2], e, remarks, 1, NULL) == 0);
    w.stamped = 1;
    CHECK(put_structure(argv[2], e, remarks, 1, &w) == 0);
    CHECK(put_mmcif(argv[2], e) == 0);
    {
      /* Five columns and the terminator. 100000 no longer fits five digits and becomes A0000 with
         result 1; 12 is padded to four; -1000 needs five characters in four columns, so the result
         is -1 and the text empty. */
      char number[6];
      CHECK(pdb_hybrid36(number, 100000, 5) == 1 && strcmp(number, "A0000") == 0);
      CHECK(pdb_hybrid36(number, 12, 4) == 0 && strcmp(number, "  12") == 0);
      CHECK(pdb_hybrid36(number, -1000, 4) == -1 && number[0] == '\0');
    }
    /* put_mmcif wrote the file last, so get_pdb reads mmCIF here. */
    again = get_pdb(argv[2], 0, 0);
    CHECK(again != NULL && again->nchains == 1 && again->chains[0].natoms == 602);
    CHECK(again != NULL && strcmp(again->chains[0].atoms[0].element, "N") == 0);
    free_pdb(again);
  }
  free_pdb(e);
  free_pdb(NULL);
  return failed;
}
