/* structfile: protein structures in PDB (and mmCIF) text files.
 *
 * The module holds one structure in memory as a tree of plain records: a
 * pdb_entry with the header texts and an array of chains, each pdb_chain
 * with its atoms, its helices/strands/turns, its disulphide bonds and its
 * hydrogen-bond pairs.  get_pdb builds such a tree from a PDB file, put_pdb
 * writes one back as 80-column cards, free_pdb releases it.  Callers read and
 * change the fields directly; the field order and widths below are fixed.
 *
 * Typical use:
 *     pdb_entry *e = get_pdb("1ubq.pdb", 0, 0);
 *     if (!e) return 1;                      (the reason is on stderr)
 *     e->chains[0].atoms[0].x += 1.0f;
 *     put_pdb("out.pdb", e, NULL, 0);
 *     free_pdb(e);
 *
 * Memory: every array and text of a tree comes from malloc/calloc/realloc
 * and is released with free by free_pdb.  A caller that grows, shrinks or
 * replaces an array of a tree, or builds a tree itself, allocates with the
 * same functions.  An array whose count is 0 is a null pointer after a read.
 *
 * Threads: get_pdb keeps its read cursor, and the file it holds in memory,
 * with the call, so calls on separate files (or the same file) may run in
 * separate threads at once.  put_pdb, free_pdb, atom_dist, aa_code31 and
 * aa_code13 keep no state either.  A tree is used by one thread at a time.
 *
 * Files: the readers map a regular file into memory for the call instead of
 * copying it (pipes, /dev/stdin and the like are read).  As with any mapped
 * file, another program that shortens the file while it is being read can
 * end the reading process with SIGBUS.
 *
 * Messages go to standard error and begin with "? " and the function name.
 * Every failure is also recorded for protkit_last_error (<protkit/errors.h>):
 * its kind (not found, unreadable, bad format, out of memory, bad argument)
 * and a message with the file name, the line and the reason.  The calls
 * ending in _ex (get_structure_ex, put_structure_ex) report there alone and
 * write nothing on stderr.
 */
#ifndef PROTKIT_STRUCTFILE_H
#define PROTKIT_STRUCTFILE_H

#include <stdio.h>

#include "errors.h" /* beside this header, installed or not */
#include <protkit/protkit_api.h>
#include <protkit/thread_team.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One atom.  It carries no chain identifier (its chain has it).
 *
 * The last four fields (res_name, element, hetatm, charge) were added behind
 * the others, which keep their places; the record grew from 40 to 56 bytes.
 * A caller that builds atom arrays itself allocates them with
 * sizeof(pdb_atom) of this header and zero-fills them (calloc, or `= {0}`),
 * so that the new fields read as "not known": the writers then fall back to
 * res_code for the residue name and leave the element blank.  Code compiled
 * against the header of before, which allocates 40 bytes per atom, must be
 * rebuilt before it hands trees to this library. */
typedef struct pdb_atom {
  int serial;    /* atom serial number as read */
  char name[5];  /* atom name without the leading layout blank: "CA" */
  char alt_loc;  /* alternate location indicator, blank when none */
  char res_code; /* one-letter residue code (aa_code31), 'X' when none */
  int res_num;   /* residue number */
  char ins_code; /* insertion code, blank when none */
  float x, y, z; /* coordinates in angstrom */
  float occupancy;
  float b_factor;   /* temperature factor */
  char res_name[8]; /* residue name as the file gives it, without blanks:
                       "MSE", "HOH", "TIP3" (PDB columns 18-21; mmCIF
                       auth_comp_id, at most 7 characters kept); empty when
                       not known */
  char element[3];  /* element symbol in capitals, "C", "FE" (PDB columns
                       77-78, mmCIF type_symbol); empty when the file has
                       none */
  char hetatm;      /* 1 when read from a HETATM record (an mmCIF row of
                       group HETATM), 0 for ATOM */
  int charge;       /* formal charge (PDB columns 79-80 such as "2+" or
                       "1-", mmCIF pdbx_formal_charge); 0 when none */
  char segment[5];  /* segment identifier without blanks, PDB columns 73-76
                       as CHARMM, NAMD and VMD write it ("PROA"); empty when
                       none (and always for mmCIF, which has no such item).
                       Where column 22 is blank, the reader names the chain
                       by it (see pdb_chain.name). */
} pdb_atom;

/* One helix (type 0), sheet strand (type 1) or turn (type 2). */
typedef struct pdb_secstr {
  int type;       /* 0 helix, 1 sheet strand, 2 turn */
  int serial;     /* helix serial, strand number in its sheet, turn serial */
  char id[8];     /* helix/sheet/turn identifier, at most 7 characters;
                     a longer identifier word keeps its first 7 */
  int init_num;   /* residue number of the first residue */
  int end_num;    /* residue number of the last residue */
  char chain_id;  /* chain of the first residue (the writer uses it for both) */
  char init_code; /* one-letter code of the first residue */
  char end_code;  /* one-letter code of the last residue */
  char init_ins;  /* insertion code of the first residue */
  char end_ins;   /* insertion code of the last residue */
  int sense;      /* helix: class; strand: sense to the previous strand
                     (0 for a sheet's first strand); turn: 0 */
  int nstrands;   /* strand only: number of strands in the sheet */
  /* Strand registration, set only for a strand whose sense is not 0;
   * zero in every other record. */
  char cur_atom[5];  /* atom name in this strand */
  char prev_atom[5]; /* atom name in the previous strand */
  char cur_code;     /* one-letter code of the residue in this strand */
  char prev_code;    /* one-letter code of the residue in the previous strand */
  int cur_num;       /* residue number in this strand */
  int prev_num;      /* residue number in the previous strand */
  char cur_ins;      /* insertion code in this strand */
  char prev_ins;     /* insertion code in the previous strand */
  char prev_chain;   /* chain of the residue in the previous strand */
} pdb_secstr;

/* One disulphide bond between two cysteines. */
typedef struct pdb_ssbond {
  int serial;   /* serial number of the SSBOND record */
  int res_num1; /* residue number of the first cysteine */
  int res_num2; /* residue number of the second cysteine */
  char chain1;  /* chain of the first cysteine */
  char chain2;  /* chain of the second cysteine */
  char ins1;    /* insertion code of the first cysteine */
  char ins2;    /* insertion code of the second cysteine */
} pdb_ssbond;

/* One directed hydrogen-bond pair from CONECT records: (a, b) and (b, a)
 * are different pairs. */
typedef struct pdb_hbond {
  int atom1; /* atom whose CONECT record lists atom2 in columns 32-41 */
  int atom2; /* atom whose CONECT record lists atom1 in columns 47-56 */
} pdb_hbond;

/* One chain.  Each model of a multi-model file gives its own chains, so
 * several chains of one entry may share an identifier; so may the pieces of
 * one chain that TER records split, and a chain identifier that comes back
 * later within a model.  `model` tells the models apart: "the first model"
 * is every chain whose model equals chains[0].model. */
typedef struct pdb_chain {
  pdb_atom *atoms; /* the chain's atoms in file order */
  int natoms;
  pdb_secstr *secstr; /* helices, strands, turns of this chain identifier,
                         ordered by first residue number */
  int nsecstr;
  pdb_hbond *hbonds; /* pairs whose two atoms lie within this chain */
  int nhbonds;
  pdb_ssbond *ssbonds; /* disulphides whose two cysteines bear this chain's id */
  int nssbonds;
  int nres;       /* residues: a new one begins wherever res_num,
                     ins_code or res_code changes along the atoms */
  char chain_id;  /* column 22 of the chain's ATOM records; blank is valid */
  char type;      /* 'X' no atom has a code other than 'X' (nucleic acid,
                     ligand, no atoms); 'A' C-alpha trace (every atom
                     named "CA"); 'P' protein */
  char *sequence; /* one letter per run of atoms sharing res_num and
                     ins_code; room for nres + 1 characters, zero-filled
                     behind the text; always present after a read */
  int model;      /* number of the model the chain belongs to: the
                     number on the MODEL record before it (a MODEL
                     record without a number, or with one not above the
                     model before, counts one on); 1 when the file has
                     no MODEL record.  put_pdb does not use it;
                     put_structure writes a MODEL record wherever it
                     changes. */
  char *name;     /* the chain's full name, a heap text released by
                     free_pdb: column 22 for PDB files (empty for a
                     blank one), auth_asym_id of mmCIF files ("AA",
                     "A-2"), whose first character chain_id holds.
                     A PDB chain whose column 22 is blank and whose atoms
                     carry a segment identifier is named by the segment,
                     as MDAnalysis names it ("PROA", chain_id stays
                     blank), and a new chain begins where the segment
                     changes: the copies of a molecular-dynamics system
                     stay apart.
                     NULL (a tree built by hand) stands for chain_id.
                     Added behind the fields of before: a caller that
                     allocates chains itself uses sizeof(pdb_chain) of
                     this header and sets name to NULL or a heap text. */
} pdb_chain;

/* One structure. */
typedef struct pdb_entry {
  char classification[41]; /* HEADER columns 11-50 */
  char dep_date[10];       /* HEADER columns 51-59 */
  char id_code[5];         /* HEADER columns 63-66; stamped on every written line */
  char *compound;          /* COMPND columns 11-70 of every record, run together;
                              empty text when there is none */
  char *source;            /* SOURCE, built the same way */
  char experiment[64];     /* EXPDTA columns 11-70, default "X-RAY DIFFRACTION" */
  float resolution;        /* angstrom; -1.0 when not applicable or not given */
  pdb_chain *chains;       /* chains in the order in which they begin */
  int nchains;
  pdb_hbond *hbonds; /* pairs that lie within no single chain */
  int nhbonds;
  pdb_ssbond *ssbonds; /* disulphides between two different chain ids */
  int nssbonds;
} pdb_entry;

/* An atom whose numbers could not all be read (see get_pdb_checked). */
typedef struct pdb_unread {
  int chain;  /* index of its chain in the entry's chains */
  int atom;   /* index of the atom in that chain's atoms */
  int line;   /* line of the file that holds it, counting from 1 */
  int fields; /* the PDB_UNREAD_ bits of the fields that were not read */
} pdb_unread;

#define PDB_UNREAD_X 1
#define PDB_UNREAD_Y 2
#define PDB_UNREAD_Z 4
#define PDB_UNREAD_COORDINATES 7 /* any of x, y, z */
#define PDB_UNREAD_OCCUPANCY 8
#define PDB_UNREAD_BFACTOR 16

/* Reads the PDB file `path` into a new tree.
 *
 * atom_mode selects atoms and alternate locations:
 *     below 0  all atoms, all alternate locations
 *     0        all atoms, alternate locations blank and 'A' only
 *     1        atoms named "CA" only, alternate locations blank and 'A' only
 *     2 and up atoms named "CA" only, all alternate locations
 * In modes 0 and 1 a residue (atoms of one number and insertion code in a
 * chain) that has alternate locations but none named 'A' keeps those of the
 * first letter it shows instead, so that its atoms are not lost.
 * aa_only not 0 passes over every atom whose residue name has no one-letter
 * code.  Only ATOM records are read (HETATM never); all models are read,
 * each model's chains following those of the model before and carrying its
 * number.  Chains split at chain-identifier changes, TER, ENDMDL and MODEL
 * records; several TER or ENDMDL records in a row count as one boundary.
 *
 * The five numbers of an ATOM record (x, y, z, occupancy, temperature
 * factor) are read within their own columns (31-38, 39-46, 47-54, 55-60,
 * 61-66) when the line has the PDB layout: columns 28-30 blank and the
 * decimal point of each coordinate in column 35, 43 and 51 (a field without
 * any point, blank or unreadable, does not count against it).  A blank or
 * unreadable field ("nan", "inf", "1e400", text) is then 0 and the others
 * keep their values.  Occupancy and temperature factor with their points
 * elsewhere than columns 58 and 64, and whole lines of another layout, are
 * read number after number from where the numbers before end (from column
 * 28 for a whole line): each takes a decimal number as far as it reaches,
 * a number that runs into the next field's decimal point ends with its
 * field, and the first text that is no number leaves the rest 0.
 *  Records are searched forward in
 * PDB order (HEADER, COMPND, SOURCE, EXPDTA, REMARK 2, HELIX, SHEET, TURN,
 * SSBOND, MODEL, ATOM, CONECT); a record standing before the one searched
 * before it is not found.  Malformed number fields read as 0; a number too
 * large for its type is not read either.  Serial numbers (ATOM columns
 * 7-11, CONECT) and residue numbers (ATOM columns 23-26, HELIX, SHEET,
 * TURN, SSBOND) that do not read as decimal are read as hybrid-36 when they
 * fill their columns with one letter case and digits, the first a letter
 * ("A0000" 100000, "a0000" 43770016; "A000" 10000, "a000" 1223056), as
 * molecular-dynamics programs write large systems.  Each line is taken as at most 80
 * characters (the rest of a longer line counts as a line of its own) and cut
 * at column 72; a NUL byte ends the text of its line.
 *
 * mmCIF (PDBx) files, recognised by their first line that is neither blank
 * nor a comment beginning with "data_", are read into the same records: the
 * first data block's _atom_site rows of group ATOM (without group_PDB: the
 * standard amino acids and nucleotides of polymer entities), selected as
 * above; author numbering and names (auth_seq_id, pdbx_PDB_ins_code,
 * auth_comp_id, auth_atom_id, auth_asym_id, each falling back to its
 * label_* item), label_alt_id, Cartn_x/y/z, occupancy, B_iso_or_equiv and id;
 * chains split where the author chain name or pdbx_PDB_model_num changes,
 * chain_id holding the name's first character.  id_code from _entry.id,
 * classification from _struct_keywords.pdbx_keywords, dep_date from
 * _pdbx_database_status.recvd_initial_deposition_date (as "02-JAN-87"),
 * experiment from _exptl.method, resolution from _refine.ls_d_res_high or
 * else _reflns.d_resolution_high; helices and turns from _struct_conf,
 * strands from _struct_sheet_range (with _struct_sheet, _struct_sheet_order
 * and _pdbx_struct_sheet_hbond), disulphides from _struct_conn rows of type
 * disulf; compound and source stay empty and there are no hydrogen-bond
 * pairs.  Serials of helices, turns and disulphides count from 1 in file
 * order.  A number is the whole value in CIF's numeric syntax (a standard
 * uncertainty "1.234(5)" allowed and not read; one too small for a float,
 * "1e-50", is 0): "24,902", "0x10" or "1d3" are unreadable, and unreadable
 * coordinates are listed as for PDB files.  A row without auth_seq_id takes
 * label_seq_id; rows of a non-polymer without either are numbered residue
 * by residue in file order, going on from the number before them in the
 * chain.  Rows are grouped by pdbx_PDB_model_num in the order the models
 * first appear, whatever order the rows come in.  A UTF-8 byte-order mark
 * and a STAR "global_" block before the data block are passed over, in PDB
 * files too.  The data blocks behind the first are not read, which
 * "! get_pdb(): %s: only the first data block was read; data_X (line %d)
 * was left out\n" says (with several, "N more, from data_X (line %d) on,
 * were left out").  Text that is no valid CIF (an unterminated quote or
 * text field, a loop cut mid-row, a value without its item, a category or
 * an item given twice), a residue number that is there but cannot be read
 * as an int, and a polymer residue with neither number give NULL with
 * "? get_pdb(): %s: mmCIF line %d: reason\n".
 *
 * A gzip-compressed file (recognised by its first two bytes 1f 8b, whatever
 * its name) is read as the text inside it; members written one after the
 * other read as their texts run together, and bytes behind the last member
 * that begin no new member are ignored with "! get_pdb(): %s: %zu bytes
 * behind the compressed data ignored\n".  A text longer than 64 times the
 * compressed size, and longer than 1 GiB, is refused while it is inflated
 * (memory holds at most about that much), with
 * "? get_pdb(): %s: inflates beyond %zu bytes\n" (get_structure's
 * max_inflated sets another bound).
 *
 * Returns the tree, which the caller releases with free_pdb, or NULL with
 * "? get_pdb(): Cannot open %s\n" on stderr when the file cannot be opened
 * or read, "? get_pdb(): %s: compressed data is truncated\n" or
 * "? get_pdb(): %s: compressed data is corrupt (zlib's reason)\n" for a
 * damaged gzip stream, or "? get_pdb(): Out of memory\n" when memory runs
 * out (in every case nothing of the tree is left behind).  path NULL counts as a file that
 * cannot be opened.  One call at a time (see Threads above). */
PROTKIT_API pdb_entry *get_pdb(const char *path, int atom_mode, int aa_only);

/* get_pdb that also tells which atoms had numbers it could not read: it
 * reads exactly what get_pdb reads and, in *unread, hands over an array of
 * *nunread records, in file order, one for each atom of the tree with a
 * coordinate that was blank or unreadable, or an occupancy or temperature
 * factor that held text it could not read (blank ones are not listed).
 * The fields so listed are 0 in the tree.  The array is the caller's, to be
 * released with free; it is NULL when no atom is listed.  When the tree is
 * NULL, *unread is NULL and *nunread 0.  unread or nunread NULL: get_pdb. */
PROTKIT_API pdb_entry *get_pdb_checked(const char *path, int atom_mode, int aa_only,
                                       pdb_unread **unread, int *nunread);

/* What get_structure reads.  Start from structure_defaults and change the
 * fields wanted; fields may be added at the end of the record later. */
typedef struct structure_options {
  int atom_mode; /* as for get_pdb */
  int aa_only;   /* as for get_pdb */
  int hetatm;    /* not 0: HETATM records (mmCIF rows of group HETATM) too,
                    each atom marked by its hetatm field; waters among them
                    only with `water` */
  int water;     /* not 0 (with hetatm): HETATM waters too (residue names
                    HOH, DOD, WAT, H2O, TIP, TIP3, TIP4, TIP5, SPC, SOL,
                    T3P, T4P).  Waters written as ATOM records are ATOM
                    records: they are read as get_pdb reads them */
  int hydrogens; /* 0: hydrogen and deuterium atoms are left out: those
                    whose element is H or D, or, without an element, whose
                    name begins with H or D (either case) behind any
                    digits ("HG21", "1HB", "D") */
  unsigned long long max_inflated; /* the most bytes of text a gzip file
                    may inflate to; 0: 64 times its compressed size, and
                    at least 1 GiB (what get_pdb allows).  A longer text
                    is refused, found while inflating, with
                    "? get_pdb(): %s: inflates beyond %zu bytes\n" */
  FILE *messages;  /* where the reader's "? get_pdb()" and "! get_pdb()"
                    lines go; NULL: standard error (a batch gives each
                    file a stream of its own, so that a file's lines
                    come out in its turn) */
  int threads;     /* threads that may share the reading of a large PDB
                    text, each taking 256 KiB of it or more (mmCIF is
                    read by one); 0 or 1: the calling thread alone.  The
                    tree and the messages are the same for every count */
  const thread_team *team; /* NULL; or threads the caller keeps, which then
                    share the reading instead of `threads` fresh ones */
} structure_options;

/* get_pdb's selection: atom_mode 0, aa_only 0, hetatm 0, water 0,
 * hydrogens 1, max_inflated 0, messages NULL, threads 1, team NULL. */
PROTKIT_API extern const structure_options structure_defaults;

/* Reads the structure file `path` (PDB or mmCIF, plain or gzip-compressed,
 * as get_pdb does) with the selection of `options` (NULL: structure_defaults,
 * which reads exactly what get_pdb(path, 0, 0) reads).  The same messages
 * as get_pdb, with the same function name. */
PROTKIT_API pdb_entry *get_structure(const char *path, const structure_options *options);

/* get_structure that lists the atoms with unreadable numbers, as
 * get_pdb_checked does. */
PROTKIT_API pdb_entry *get_structure_checked(const char *path, const structure_options *options,
                                             pdb_unread **unread, int *nunread);

/* What get_structure_ex does with an atom whose x, y or z is blank or holds
 * no number (the atoms that get_pdb_checked lists with
 * PDB_UNREAD_COORDINATES; an occupancy or temperature factor that cannot be
 * read is 0 as always). */
#define STRUCTURE_UNREADABLE_REFUSE 0 /* the read fails, naming the line */
#define STRUCTURE_UNREADABLE_ZERO 1   /* 0, as get_structure reads it */
#define STRUCTURE_UNREADABLE_NAN 2    /* NaN in each coordinate not read */

/* How get_structure_ex checks and reports.  Start from read_checks_defaults;
 * fields may be added at the end of the record later. */
typedef struct read_checks {
  int unreadable; /* STRUCTURE_UNREADABLE_* */
  FILE *messages; /* the reader's warnings ("! get_pdb(): %s: %zu bytes
                     behind the compressed data ignored\n") go here;
                     NULL: nowhere */
} read_checks;

/* STRUCTURE_UNREADABLE_REFUSE, messages NULL. */
PROTKIT_API extern const read_checks read_checks_defaults;

/* get_structure (options NULL: structure_defaults) that writes nothing on
 * stderr: NULL when the file cannot be read, with the reason in
 * protkit_last_error ("PATH: cannot be read (No such file or directory)"
 * not found; "PATH: cannot be read (Is a directory)", "PATH: compressed
 * data is corrupt (...)" unreadable; "PATH: mmCIF line 12: ..." or "PATH:
 * line 40: the x coordinate is blank or no number" bad format, with the
 * line in its line field; out of memory; bad argument for a NULL path or an
 * unknown `unreadable`).  checks NULL: read_checks_defaults. */
PROTKIT_API pdb_entry *get_structure_ex(const char *path, const structure_options *options,
                            const read_checks *checks);

/* Writes `pdb` to the file `path` (created or emptied) as 80-column cards:
 * HEADER, COMPND, SOURCE, EXPDTA, REMARK 1 "NOT A GENUINE PDB ENTRY!",
 * REMARK 2 resolution, one REMARK 4 per caller remark, SEQRES, HELIX, SHEET,
 * TURN (helices, then strands by sheet id, then turns; each by serial),
 * SSBOND (by serial), ATOM and TER per chain, CONECT rebuilt from the
 * hydrogen-bond pairs, MASTER and END.  Columns 73-76 carry id_code and
 * columns 77-80 the line number modulo 10000 (line 10000 is stamped 0,
 * 10001 is 1), so that every card is exactly 80 columns.  Equal sort keys
 * keep their tree order.
 *
 * Serial numbers (ATOM, TER, CONECT, and the MASTER counts) beyond 99999
 * and residue numbers (ATOM, TER, HELIX, SHEET, TURN, SSBOND, and the SEQRES
 * counts) beyond 9999 are written in hybrid-36, which keeps them in their 5
 * or 4 columns: "A0000" is 100000, "A000" is 10000, upper case up to
 * "ZZZZZ" (43770015) and "ZZZZ" (1223055), then lower case up to "zzzzz"
 * (87440031) and "zzzz" (2436111).  A call that wrote any value so says
 * once: "! put_pdb: %ld values written in hybrid-36 to fit their columns\n"
 * ("1 value" for one).
 *
 * remarks: nremarks texts (NULL allowed when nremarks is 0); a remark longer
 * than 61 characters, or a NULL one, is left out.  A chain without atoms gets
 * no ATOM and no TER line.  No MODEL/ENDMDL records are written.
 * A record whose values are too wide for their columns even so (coordinates
 * of 10000 angstrom or more, serials below -9999, residue numbers below
 * -999, for instance) is written whole, the columns behind the wide value
 * shifted and the stamp behind the text when it passes column 72; nothing
 * is cut off and no other line is touched.  Once per call, naming the first
 * such line, "! put_pdb: line %d has values wider than their columns\n"
 * goes to stderr, or, when there are more,
 * "! put_pdb: line %d has values wider than their columns, and %d more
 * lines\n" ("1 more line" for two).  A zero
 * character field (one never set) is written as a blank.
 *
 * A path ending in ".gz" (in any case: ".GZ") gets a gzip-compressed file
 * of the same text.
 *
 * Nothing is written (and no file created) when pdb is NULL or has no
 * chains.  When the file cannot be opened: "? put_pdb: Cannot open %s\n" on
 * stderr; when writing it fails: "? put_pdb: Cannot write %s\n".  The tree
 * stays the caller's and is not changed. */
PROTKIT_API void put_pdb(const char *path, const pdb_entry *pdb, const char *const *remarks,
                         int nremarks);

/* put_pdb with a result, for callers that must know whether the file was
 * written: 0 written, 1 nothing to write (pdb NULL or without chains; no
 * file created), -1 the file could not be opened ("? put_pdb: Cannot open
 * %s\n" on stderr), -2 writing or closing it failed, the disk being full for
 * one ("? put_pdb: Cannot write %s\n" on stderr; the file is incomplete).
 * Writes exactly what put_pdb writes. */
PROTKIT_API int put_pdb_checked(const char *path, const pdb_entry *pdb, const char *const *remarks,
                                int nremarks);

/* How put_structure writes.  Start from write_defaults. */
typedef struct write_options {
  int stamped; /* not 0: put_pdb's 80-column cards with the line stamp,
                  exactly as put_pdb writes them (mmcif is then ignored) */
  int mmcif;   /* not 0: an mmCIF file (see put_mmcif) */
} write_options;

/* The current PDB layout: stamped 0, mmcif 0. */
PROTKIT_API extern const write_options write_defaults;

/* Writes `pdb` to `path` (created or emptied; a name ending in ".gz", in
 * any case, gets a gzip-compressed file) as `options` say (NULL: write_defaults).
 *
 * The current PDB layout, which gemmi, Biopython and the PDB itself read:
 * HEADER, COMPND, SOURCE, EXPDTA, REMARK 2 resolution, one REMARK 4 per
 * caller remark (as put_pdb leaves them out), HELIX, SHEET, TURN, SSBOND
 * as put_pdb writes them, then the atoms: each model's chains between
 * MODEL and ENDMDL records when the chains belong to more than one model
 * (a MODEL record wherever the model number changes), ATOM records, or
 * HETATM for atoms whose hetatm field is set, and a TER record behind each
 * chain with atoms (serial: the last atom's serial + 1), then CONECT as
 * put_pdb writes it and END.  No SEQRES, MASTER, line stamp or trailing
 * blanks.  Each atom record carries the atom's own serial, its residue name
 * (res_name; aa_code13 of res_code when empty; four characters reach
 * column 21, a longer name is cut to four), its segment identifier
 * left-aligned in columns 73-76 (blank when it has none), the
 * element right-aligned in 77-78 (when the atom has none, the first letter
 * of its name behind any digits for an ATOM record; blank for HETATM) and
 * the charge in 79-80 ("2+", blank for 0).  Serials past 99999 and residue
 * numbers past 9999 are written in hybrid-36 without a warning, as the
 * layout expects.
 *
 * A value wider than its columns even so (a coordinate of 10000 angstrom
 * or more, or below -999.999; a serial beyond hybrid-36, a charge of 10)
 * would shift the columns behind it, and readers would take it for other
 * values: put_structure then writes nothing (the file is not created or
 * touched), says which atom it is,
 * "? put_structure: atom %d %s (%s %s %d): x 10000.000 does not fit its PDB
 * columns; nothing written (mmCIF holds any value)\n", or for another
 * record "? put_structure: line %ld (%s) has values wider than their
 * columns; nothing written (mmCIF holds any value)\n", and returns -3.
 * The same holds with `stamped` (put_pdb itself still writes such lines
 * whole, with its warning).
 *
 * Column 22 holds one character: a tree with a chain whose name is longer
 * (pdb_chain_fits_pdb; a blank chain named by its atoms' segment fits, its
 * name going to columns 73-76) is refused whole: nothing is written (no
 * file created), the result is -1, the error channel records
 * PROTKIT_ERROR_BAD_ARGUMENT with a message naming the chains, and
 * "? put_structure: PATH: chain names 'AA', 'AB' are longer than the one
 * character of PDB column 22; nothing written (write mmCIF, a .cif file, to
 * keep them)" goes to stderr.  put_pdb (and `stamped`) write such a tree as
 * they always did, with the first character of each name.
 *
 * Results, messages ("? put_structure: Cannot open %s\n", "? put_structure:
 * Cannot write %s\n") and what is written for pdb NULL or without chains
 * follow put_pdb_checked; with `stamped`, put_pdb_checked is called and
 * its messages are put_pdb's. */
PROTKIT_API int put_structure(const char *path, const pdb_entry *pdb, const char *const *remarks,
                              int nremarks, const write_options *options);

/* Writes `pdb` to `path` as mmCIF (gzip-compressed for a name ending in
 * ".gz"): one data block named by id_code ("data_1UBQ"; "data_structure"
 * when it is empty), _entry.id, _exptl.method, _refine.ls_d_res_high when
 * the resolution is given, and an _atom_site loop with one row per atom:
 * group_PDB (ATOM or HETATM), id (the serial), type_symbol (the element, or
 * the first letter of the name as put_structure guesses it; "X" when there
 * is none), label_atom_id, label_alt_id, label_comp_id, label_asym_id,
 * label_seq_id ("." for HETATM rows), pdbx_PDB_ins_code, Cartn_x/y/z
 * (3 decimals), occupancy, B_iso_or_equiv (2 decimals), pdbx_formal_charge,
 * auth_seq_id, auth_comp_id, auth_asym_id, auth_atom_id and
 * pdbx_PDB_model_num.  Label and author items hold the same values: the
 * residue number, the residue name (res_name, else aa_code13 of res_code),
 * the chain's name (its chain_id when name is NULL or empty; "." when that
 * is blank too).  No value is cut: serials, residue numbers and chain names
 * of any size are written whole.  mmCIF has no item for a PDB segment
 * identifier (gemmi writes none either): a blank chain that the reader
 * named by its segment goes out under that name, which keeps the copies of
 * a molecular-dynamics system apart; the atoms' segment field is not
 * written.  Results and messages as for
 * put_structure, with "put_mmcif" as the name. */
PROTKIT_API int put_mmcif(const char *path, const pdb_entry *pdb);

/* put_structure (stamped: put_pdb's cards; mmcif: put_mmcif's text) that
 * writes no failure on stderr: the same results, 0 written, 1 nothing to
 * write (pdb NULL or without chains; no file made, nothing recorded), -1
 * not opened or refused, -2 not written whole, the reason recorded for
 * protkit_last_error ("PATH: cannot be written (Permission denied)" and
 * errno set as the system left it).  A coordinate that is no finite number
 * (NaN, infinity), which no layout holds, is refused before the file is
 * opened: -1, bad argument, the atom named.  The writers' warnings ("! ...
 * values written in hybrid-36", "! ... wider than their columns") go to
 * `messages` (NULL: nowhere). */
PROTKIT_API int put_structure_ex(const char *path, const pdb_entry *pdb, const char *const *remarks,
                     int nremarks, const write_options *options, FILE *messages);

/* A serial (width 5) or residue number (width 4) as the PDB writers lay it
 * out: decimal right-aligned when it fits, else hybrid-36 ("A0000" is
 * 100000, "A000" is 10000; see put_pdb), for writers of other fixed-column
 * files.  `out` needs room for width + 1 characters and gets the text and
 * a NUL.  Returns 0 for decimal, 1 for hybrid-36, and -1 (out empty) for
 * a value that fits neither (below -9999 or -999, above 87440031 or
 * 2436111) or a width other than 4 and 5. */
PROTKIT_API int pdb_hybrid36(char *out, long long value, int width);

/* Releases a tree from get_pdb (or one built with malloc the same way):
 * every chain's sequence and name (each a heap text or NULL, whatever nres
 * is), atoms,
 * secstr, hbonds and ssbonds (each when its count is not 0), the chain array, the entry's
 * ssbonds and hbonds, compound, source and the entry.  NULL does nothing;
 * a null chain array is passed over whatever nchains says. */
PROTKIT_API void free_pdb(pdb_entry *pdb);

/* Distance of two atoms in angstrom, computed in single precision.
 * Both pointers must be valid. */
PROTKIT_API float atom_dist(const pdb_atom *a, const pdb_atom *b);

/* One-letter code of a three-letter residue name: "ALA" gives 'A', "PR0"
 * and "HYP" give 'P', "UNK" gives 'U'.  Case matters; a name shorter than 3
 * characters, an unknown name or NULL gives 'X'. */
PROTKIT_API int aa_code31(const char *name);

/* Three-letter name of a one-letter code: 'A' gives "ALA", 'J' "JJJ",
 * 'O' "OOO"; anything outside 'A'..'Z' (lowest byte of code) gives "XXX".
 * The text is static: do not change or free it. */
PROTKIT_API const char *aa_code13(int code);

/* 1 when the atom is hydrogen or deuterium, else 0 (NULL too): its element
 * is H or D, or, without an element, its name begins with H or D (either
 * case) behind any digits ("HG21", "1HB", "D").  The rule by which the
 * readers leave hydrogens out (structure_options.hydrogens 0), for every
 * other module that leaves them out. */
PROTKIT_API int pdb_atom_is_hydrogen(const pdb_atom *atom);

/* 1 when `name` can name a chain of a tree as its chain_id: one character
 * (" " for a blank one), else 0 (NULL and "" too).  Callers that select
 * chains by name check them here, so that one rule says what fits. */
PROTKIT_API int pdb_chain_name_fits(const char *name);

/* 1 when `name` can ask for a chain by its full name: " " (a blank chain)
 * or a word of printable characters without blanks, commas or colons (the
 * separators of chain lists such as "A,C:B"), as mmCIF chain names are;
 * else 0 (NULL and "" too).  Every front end checks --chain and the like
 * here. */
PROTKIT_API int pdb_chain_name_usable(const char *name);

/* The chain's name as every output gives it: `name` when it is set and not
 * empty ("AA", "PROA"), else the one character of chain_id (" " for a
 * blank one).  Never NULL (chain NULL gives ""); a static text or the
 * chain's own, valid while the chain is. */
PROTKIT_API const char *pdb_chain_label(const pdb_chain *chain);

/* 1 when put_structure can write the chain in the PDB layout: its name is
 * one character, or it is a blank chain named by the segment identifier of
 * its atoms (written back in columns 73-76); else 0 (NULL too). */
PROTKIT_API int pdb_chain_fits_pdb(const pdb_chain *chain);

/* get_pdb's atom_mode for the two choices every front end offers: C-alpha
 * atoms only, and every alternate location rather than blank and 'A'. */
PROTKIT_API int structure_atom_mode(int ca_only, int all_altlocs);

/* Whether a caller remark goes on a REMARK 4 line as it is:
 * STRUCTURE_REMARK_FITS, STRUCTURE_REMARK_TOO_LONG (more than 61
 * characters: the writers would leave it out) or STRUCTURE_REMARK_CONTROL
 * (a newline or another control character, which would start records of
 * its own).  NULL is too long (the writers leave it out). */
#define STRUCTURE_REMARK_FITS 0
#define STRUCTURE_REMARK_TOO_LONG 1
#define STRUCTURE_REMARK_CONTROL 2
PROTKIT_API int structure_remark_check(const char *text);

/* 1 when a file name asks for mmCIF: it ends in ".cif" or ".cif.gz",
 * without regard to case ("out.CIF", "out.cif.GZ"), else 0 (NULL too). */
PROTKIT_API int structure_names_mmcif(const char *path);

/* 1 when a file name asks for gzip: it ends in ".gz" without regard to
 * case, else 0 (NULL too).  The writers compress such files. */
PROTKIT_API int structure_names_gzip(const char *path);

/* The writer's options for a file name (see put_structure): mmCIF for a
 * name that structure_names_mmcif takes, else the current PDB layout, or
 * put_pdb's stamped cards when `stamped` is not 0.  Returns 0, or -1 when
 * stamped cards are asked for an mmCIF name: they are PDB cards, so the
 * two do not go together (*out is then the mmCIF choice). */
PROTKIT_API int structure_write_options_for(const char *path, int stamped, write_options *out);

#ifdef __cplusplus
}
#endif

#endif
