/* The failure record of <protkit/errors.h> through a C compiler: for each
 * bad input, the kind, errno value, line and message that the _ex calls
 * record, with nothing on stderr; the calls of before keep their stderr
 * messages and record the same kinds; each thread has its own record.
 *
 * Arguments: the 1ubq.pdb of the test data and a scratch folder. */
#define _POSIX_C_SOURCE 200809L
#include <protkit/errors.h>
#include <protkit/structfile.h>

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Feeds bad files and paths to the readers and writers and compares the failure record they leave
   with expected values. main first fills the scratch folder, since the later steps share its
   files, then runs the groups of checks. A step names itself in at, clears the record where an old
   one could pass for the new, captures stderr where its text matters, and then reads the record. A
   failed CHECK only sets failed and goes on, so one run can show several mismatches, and failed
   becomes the exit status. */
static int failed = 0;
#define CHECK(cond)                                                            \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: %s (case %s)\n", __FILE__, __LINE__, #cond, at); \
      failed = 1;                                                              \
    }                                                                          \
  } while (0)
static const char *at = "-";

static char folder[1024];

/* A path in the scratch folder; the last four stay valid. */
static const char *in_folder(const char *name) {
  /* The pointers come from a ring: the fifth call writes over the path of the first.
     capture_stderr and captured_stderr take one slot each, so a path outlives one captured call
     but not two. */
  static char paths[4][2048];
  static int next = 0;
  char *path = paths[next];
  next = (next + 1) % 4;
  snprintf(path, sizeof paths[0], "%s/%s", folder, name);
  return path;
}

/* The size is passed because one of the texts holds zero bytes. A file that cannot be opened ends
   the program with 2, apart from the 1 of a failed check. */
static void write_text(const char *name, const char *text, size_t size) {
  FILE *f = fopen(in_folder(name), "wb");
  if (f == NULL) {
    perror(name);
    exit(2);
  }
  fwrite(text, 1, size, f);
  fclose(f);
}

/* stderr into a file while a call runs, to see that it stays silent. */
static int saved_stderr = -1;
static void capture_stderr(void) {
  int fd;
  /* Pending text must reach the old stderr before descriptor 2 is turned to the file. */
  fflush(stderr);
  /* The way back to the real stderr; captured_stderr restores and closes it, so the two calls must
     come in pairs and never nested. */
  saved_stderr = dup(2);
  fd = open(in_folder("stderr.txt"), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, 2);
  close(fd);
}
/* Ends the capture and returns its text, at most 4095 bytes, in a static buffer that the next call
   overwrites. The real stderr is back before the return, so a CHECK on the result prints where it
   can be seen. */
static const char *captured_stderr(void) {
  static char text[4096];
  FILE *f;
  size_t n;
  fflush(stderr);
  dup2(saved_stderr, 2);
  close(saved_stderr);
  f = fopen(in_folder("stderr.txt"), "rb");
  n = f != NULL ? fread(text, 1, sizeof text - 1, f) : 0;
  if (f != NULL) fclose(f);
  text[n] = '\0';
  return text;
}

static int contains(const char *text, const char *part) { return strstr(text, part) != NULL; }

/* A bad input for get_structure_ex and what it records. */
typedef struct read_case {
  const char *name;   /* file in the scratch folder; NULL: the path is NULL */
  int unreadable;     /* read_checks.unreadable */
  int kind;           /* PROTKIT_ERROR_* */
  int system_error;   /* errno value recorded */
  int line;           /* line recorded */
  const char *reason; /* part of the message behind "PATH: " */
} read_case;

static const char kBadCif[] =
    "data_x\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.label_atom_id\n"
    "_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.label_seq_id\n"
    "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
    "ATOM 1 CA 'GLY A 1 1.0 2.0 3.0\n";
static const char kUnknownCif[] =
    "data_x\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.label_atom_id\n"
    "_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.label_seq_id\n"
    "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
    "ATOM 1 CA GLY A 1 1.0 2.0 3.0\nATOM 2 CA ALA A 2 ? 5.0 6.0\n";
/* The second x has a decimal comma. The same file is refused, read as NaN or read as 0, depending
   on the unreadable choice. */
static const char kCommaPdb[] =
    "ATOM      1  CA  GLY A   1      11.104  13.207   2.100  1.00 10.00           C\n"
    "ATOM      2  CA  ALA A   2      24,902  13.207   2.100  1.00 10.00           C\n";
/* The gzip header, then a block of the reserved type 3. */
static const char kCorruptGzip[] = "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x07\x00\x00\x00";

static void read_cases(void) {
  /* The second path leads through a plain file, hence ENOTDIR. The last row pairs a file that
     other choices can read with a choice that does not exist, so only the argument can be at
     fault. */
  const read_case cases[] = {
      {"missing.pdb", 0, PROTKIT_ERROR_NOT_FOUND, ENOENT, 0,
       "cannot be read (No such file or directory)"},
      {"not_a_folder.pdb/x.pdb", 0, PROTKIT_ERROR_NOT_FOUND, ENOTDIR, 0, "cannot be read"},
      {"folder", 0, PROTKIT_ERROR_UNREADABLE, EISDIR, 0, "cannot be read (Is a directory)"},
      {"bad.cif", 0, PROTKIT_ERROR_BAD_FORMAT, 0, 12,
       "mmCIF line 12: quoted value without its closing '"},
      {"corrupt.pdb.gz", 0, PROTKIT_ERROR_UNREADABLE, 0, 0, "compressed data is corrupt"},
      {"truncated.pdb.gz", 0, PROTKIT_ERROR_UNREADABLE, 0, 0, "compressed data is truncated"},
      {"comma.pdb", STRUCTURE_UNREADABLE_REFUSE, PROTKIT_ERROR_BAD_FORMAT, 0, 2,
       "line 2: the x coordinate is blank or no number"},
      {"unknown.cif", STRUCTURE_UNREADABLE_REFUSE, PROTKIT_ERROR_BAD_FORMAT, 0, 13,
       "line 13: the x coordinate is blank or no number"},
      {NULL, 0, PROTKIT_ERROR_BAD_ARGUMENT, 0, 0, "the path is NULL"},
      {"comma.pdb", 7, PROTKIT_ERROR_BAD_ARGUMENT, 0, 0, "unreadable must be"},
  };
  size_t k;
  for (k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    const read_case *c = &cases[k];
    read_checks checks = read_checks_defaults;
    const char *path = c->name != NULL ? in_folder(c->name) : NULL;
    char wanted[4096];
    const protkit_error *why;
    pdb_entry *e;
    at = c->name != NULL ? c->name : "NULL";
    checks.unreadable = c->unreadable;
    protkit_clear_error();
    capture_stderr();
    e = get_structure_ex(path, NULL, &checks);
    CHECK(strcmp(captured_stderr(), "") == 0);
    CHECK(e == NULL);
    free_pdb(e);
    why = protkit_last_error();
    CHECK(why->kind == c->kind);
    CHECK(why->system_error == c->system_error);
    CHECK(why->line == c->line);
    snprintf(wanted, sizeof wanted, "%s: %s", path != NULL ? path : "", c->reason);
    /* A NULL path leaves no name to put in front, so just the reason is looked for; otherwise the
       message must start with path and reason, and may go on behind them. */
    CHECK(path == NULL ? contains(why->message, c->reason)
                       : strncmp(why->message, wanted, strlen(wanted)) == 0);
    /* failed is never reset, so after the first failure the later cases print their records too. */
    if (failed)
      fprintf(stderr, "  recorded: %d %d %d '%s'\n", why->kind, why->system_error, why->line,
              why->message);
  }
  at = "-";
}

/* The unreadable choices that read the file: 0 and NaN, never made up. */
static void unreadable_choices(void) {
  read_checks checks = read_checks_defaults;
  pdb_entry *e;
  at = "unreadable choices";
  checks.unreadable = STRUCTURE_UNREADABLE_NAN;
  e = get_structure_ex(in_folder("comma.pdb"), NULL, &checks);
  CHECK(e != NULL && e->nchains == 1 && e->chains[0].natoms == 2);
  if (e != NULL) {
    CHECK(isnan(e->chains[0].atoms[1].x) && e->chains[0].atoms[1].y == 13.207f);
    CHECK(e->chains[0].atoms[0].x == 11.104f);
    /* No layout holds NaN: refused, and no file made. */
    protkit_clear_error();
    capture_stderr();
    /* A writer that opened the file first and left it there would be caught by the access check
       below. */
    CHECK(put_structure_ex(in_folder("nan.pdb"), e, NULL, 0, NULL, NULL) == -1);
    CHECK(strcmp(captured_stderr(), "") == 0);
    CHECK(protkit_last_error()->kind == PROTKIT_ERROR_BAD_ARGUMENT);
    CHECK(contains(protkit_last_error()->message, "atom 2 (CA of residue 2 in chain 'A')"));
    CHECK(access(in_folder("nan.pdb"), F_OK) != 0);
  }
  free_pdb(e);
  checks.unreadable = STRUCTURE_UNREADABLE_ZERO;
  e = get_structure_ex(in_folder("comma.pdb"), NULL, &checks);
  CHECK(e != NULL && e->chains[0].atoms[1].x == 0.0f);
  free_pdb(e);
  at = "-";
}

/* Tries each destination as PDB and as mmCIF, which must fail alike. -1 means that the output
   could not be opened, -2 that it opened but did not take the whole text: /dev/full opens and then
   fails the writes with ENOSPC. */
static void write_cases(const pdb_entry *e) {
  struct {
    const char *path;
    int result, kind, system_error;
    const char *reason;
  } cases[] = {
      {"no/such/folder.pdb", -1, PROTKIT_ERROR_NOT_FOUND, ENOENT,
       "cannot be written (No such file or directory)"},
      {"folder", -1, PROTKIT_ERROR_UNREADABLE, EISDIR, "cannot be written (Is a directory)"},
      {"/dev/full", -2, PROTKIT_ERROR_UNREADABLE, ENOSPC,
       "cannot be written whole (No space left on device)"},
  };
  write_options mmcif = write_defaults;
  size_t k;
  mmcif.mmcif = 1;
  for (k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    char path[2048];
    int m;
    /* A copy, not the pointer: the two passes below call in_folder four times through the capture,
       and the fourth would overwrite the path before it is put into wanted. */
    snprintf(path, sizeof path, "%s",
             cases[k].path[0] == '/' ? cases[k].path : in_folder(cases[k].path));
    at = cases[k].path;
    if (cases[k].path[0] == '/' && access(path, W_OK) != 0) continue;
    for (m = 0; m < 2; ++m) {
      char wanted[4096];
      protkit_clear_error();
      capture_stderr();
      CHECK(put_structure_ex(path, e, NULL, 0, m ? &mmcif : NULL, NULL) == cases[k].result);
      CHECK(strcmp(captured_stderr(), "") == 0);
      CHECK(protkit_last_error()->kind == cases[k].kind);
      CHECK(protkit_last_error()->system_error == cases[k].system_error);
      snprintf(wanted, sizeof wanted, "%s: %s", path, cases[k].reason);
      CHECK(strcmp(protkit_last_error()->message, wanted) == 0);
    }
  }
  at = "write NULL";
  protkit_clear_error();
  CHECK(put_structure_ex(NULL, e, NULL, 0, NULL, NULL) == -1);
  CHECK(protkit_last_error()->kind == PROTKIT_ERROR_BAD_ARGUMENT);
  /* Nothing to write is no failure: 1, and the record untouched. */
  CHECK(put_structure_ex(in_folder("empty.pdb"), NULL, NULL, 0, NULL, NULL) == 1);
  /* Still the kind of the NULL path: nothing was cleared in between, so a call that reset or
     rewrote the record would show. */
  CHECK(protkit_last_error()->kind == PROTKIT_ERROR_BAD_ARGUMENT);
  at = "-";
}

/* The calls of before: their stderr lines byte for byte, and the record. */
static void calls_of_before(const pdb_entry *e) {
  char wanted[4096];
  pdb_entry *got;
  at = "get_pdb missing";
  protkit_clear_error();
  capture_stderr();
  got = get_pdb(in_folder("missing.pdb"), 0, 0);
  snprintf(wanted, sizeof wanted, "? get_pdb(): Cannot open %s\n", in_folder("missing.pdb"));
  CHECK(strcmp(captured_stderr(), wanted) == 0);
  CHECK(got == NULL && protkit_last_error()->kind == PROTKIT_ERROR_NOT_FOUND);
  at = "get_structure bad mmCIF";
  /* No clear before this call: the new failure has to replace the NOT_FOUND of the step before. */
  capture_stderr();
  got = get_structure(in_folder("bad.cif"), NULL);
  snprintf(wanted, sizeof wanted,
           "? get_pdb(): %s: mmCIF line 12: quoted value without its closing '\n",
           in_folder("bad.cif"));
  CHECK(strcmp(captured_stderr(), wanted) == 0);
  CHECK(got == NULL && protkit_last_error()->kind == PROTKIT_ERROR_BAD_FORMAT &&
        protkit_last_error()->line == 12);
  at = "get_structure unreadable coordinate";
  got = get_structure(in_folder("comma.pdb"), NULL); /* 0, as it always read */
  CHECK(got != NULL && got->chains[0].atoms[1].x == 0.0f);
  free_pdb(got);
  at = "put_mmcif";
  capture_stderr();
  CHECK(put_mmcif(in_folder("no/such/folder.cif"), e) == -1);
  snprintf(wanted, sizeof wanted, "? put_mmcif: Cannot open %s\n", in_folder("no/such/folder.cif"));
  CHECK(strcmp(captured_stderr(), wanted) == 0);
  CHECK(protkit_last_error()->kind == PROTKIT_ERROR_NOT_FOUND);
  at = "clear";
  protkit_clear_error();
  CHECK(protkit_last_error()->kind == PROTKIT_ERROR_NONE &&
        strcmp(protkit_last_error()->message, "") == 0);
  CHECK(strcmp(protkit_error_kind_name(PROTKIT_ERROR_BAD_FORMAT), "bad format") == 0);
  CHECK(strcmp(protkit_error_kind_name(42), "unknown") == 0);
  at = "input problem";
  /* The result is an errno value, or 0 for a file that can be read; an empty path and NULL count
     as not found. */
  CHECK(protkit_input_problem(in_folder("missing.pdb")) == ENOENT);
  CHECK(protkit_input_problem(folder) == EISDIR);
  CHECK(protkit_input_problem("") == ENOENT && protkit_input_problem(NULL) == ENOENT);
  CHECK(protkit_input_problem(in_folder("comma.pdb")) == 0);
  at = "-";
}

/* A failure on one thread leaves the other's record alone. */
static void *fail_elsewhere(void *unused) {
  (void)unused;
  free_pdb(get_structure_ex(in_folder("bad.cif"), NULL, NULL));
  /* The record belongs to the thread, so its kind is read here and travels to pthread_join as a
     number in the pointer. */
  return (void *)(long)protkit_last_error()->kind;
}

static void threads_apart(void) {
  pthread_t thread;
  void *kind = NULL;
  at = "threads";
  /* This thread fails first and the other later with a different kind; a record shared by both
     would hold BAD_FORMAT after the join. */
  free_pdb(get_structure_ex(in_folder("missing.pdb"), NULL, NULL));
  CHECK(pthread_create(&thread, NULL, fail_elsewhere, NULL) == 0);
  CHECK(pthread_join(thread, &kind) == 0);
  CHECK((long)kind == PROTKIT_ERROR_BAD_FORMAT);
  CHECK(protkit_last_error()->kind == PROTKIT_ERROR_NOT_FOUND);
  CHECK(contains(protkit_last_error()->message, "missing.pdb"));
  at = "-";
}

int main(int argc, char **argv) {
  pdb_entry *e;
  if (argc < 3) return 2;
  snprintf(folder, sizeof folder, "%s", argv[2]);
  mkdir(folder, 0700);
  mkdir(in_folder("folder"), 0700);
  write_text("bad.cif", kBadCif, sizeof kBadCif - 1);
  write_text("unknown.cif", kUnknownCif, sizeof kUnknownCif - 1);
  write_text("comma.pdb", kCommaPdb, sizeof kCommaPdb - 1);
  write_text("not_a_folder.pdb", kCommaPdb, sizeof kCommaPdb - 1);
  /* sizeof less the closing null; strlen would stop at the first zero byte of the gzip header. */
  write_text("corrupt.pdb.gz", kCorruptGzip, sizeof kCorruptGzip - 1);
  e = get_structure_ex(argv[1], NULL, NULL);
  CHECK(e != NULL);
  if (e == NULL) return 1;
  {
    /* A gzip stream cut in half. */
    char *text = malloc(1 << 20);
    FILE *f;
    size_t n = 0;
    CHECK(put_structure_ex(in_folder("whole.pdb.gz"), e, NULL, 0, NULL, NULL) == 0);
    f = fopen(in_folder("whole.pdb.gz"), "rb");
    if (f != NULL && text != NULL) {
      n = fread(text, 1, 1 << 20, f);
      /* Half the bytes keep the gzip header, so the reader knows the format and fails on the
         missing end. */
      write_text("truncated.pdb.gz", text, n / 2);
    }
    if (f != NULL) fclose(f);
    free(text);
  }
  read_cases();
  unreadable_choices();
  write_cases(e);
  calls_of_before(e);
  threads_apart();
  free_pdb(e);
  return failed;
}
