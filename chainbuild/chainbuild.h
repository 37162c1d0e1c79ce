/* chainbuild: main-chain atoms and C-beta rebuilt from a C-alpha trace.
 *
 * The module reads the C-alpha atoms of one protein chain from PDB text,
 * keeps them in the global store `cas`, places for every residue its N, C,
 * O, CB and amide hydrogen (for a proline its CD) in the global store
 * `atoms`, and writes the result as ATOM records.  The atoms land on fixed
 * fractions of the C-alpha to C-alpha lines, shifted by fixed lengths off
 * them; no bond angle or torsion is fitted.
 *
 * Typical use:   atomg("trace.pdb");  caord("rebuilt.pdb");
 * Name arguments are CHAINBUILD_NAMELEN characters padded with blanks, or
 * plain C strings; the try... variants return a status instead of ending
 * the process on unreadable input or a failed write.
 *
 * Residues are counted from 1: residue r lives at index r - 1 of every
 * per-residue array.  Positions are three floats x, y, z.
 *
 * The stores are process-wide, so the module serves one caller at a time;
 * calls that overlap in time (from several threads) are not supported.
 *
 * Degenerate geometry.  Three collinear C-alphas, a centre atom at the
 * midpoint of its neighbours, or a first or last C-alpha at the origin leave
 * the textbook construction without a direction.  In each such case the
 * routines fall back to a fixed, documented direction (see addmain, addmaic,
 * addcb and atomg below), so the stores never receive NaN or infinity from a
 * trace; the fallback is "a perpendicular of v": the unit vector along
 * v x e, where e is the coordinate axis along which v has its smallest
 * magnitude (the first such axis on ties), or the z axis when v is zero.
 */
#ifndef PROTKIT_CHAINBUILD_H
#define PROTKIT_CHAINBUILD_H

#include <protkit/protkit_api.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Room for this many residues in every per-residue array. */
#define CHAINBUILD_MAXRES 1000
/* File name arguments are this many characters, padded with blanks. */
#define CHAINBUILD_NAMELEN 160

/* The C-alpha store.  Fields are contiguous, in this order, with no padding. */
typedef struct castore {
  char resnam[CHAINBUILD_MAXRES][3]; /* residue name as read (no terminator) */
  int32_t resnum[CHAINBUILD_MAXRES]; /* residue number as read */
  char inscod[CHAINBUILD_MAXRES];    /* insertion code as read (kept, not used) */
  int32_t nres;                      /* number of residues held */
  float xca[CHAINBUILD_MAXRES][3];   /* C-alpha position */
  /* One 3 x 3 matrix per residue, column by column (element (i, j) at
   * index i + 3 j).  atomg sets the diagonal to 1.0 for each residue it
   * reads and leaves the rest alone; nothing in the module reads it. */
  float rmat[CHAINBUILD_MAXRES][9];
} castore;

/* The rebuilt atoms, five contiguous arrays in this order. */
typedef struct atomstore {
  float xcb[CHAINBUILD_MAXRES][3]; /* C-beta */
  float xn[CHAINBUILD_MAXRES][3];  /* main-chain N */
  float xc[CHAINBUILD_MAXRES][3];  /* carbonyl C */
  float xo[CHAINBUILD_MAXRES][3];  /* carbonyl O */
  float xh[CHAINBUILD_MAXRES][3];  /* amide H; for a residue named "PRO" its CD */
} atomstore;

/* The two stores.  Both start zeroed.  Outside programs may read them
 * directly; atomg and its variants write them, caord reads them. */
PROTKIT_API extern castore cas;
PROTKIT_API extern atomstore atoms;

/* Status codes of the variants that return instead of ending the process.
 * Zero and the positive codes mean the chain was built; the negative codes
 * mean it was not. */
enum {
  CHAINBUILD_OK = 0,
  CHAINBUILD_NEXTCHAIN = 1, /* a second chain began; the first was built, the rest ignored */
  CHAINBUILD_TRUNCATED = 2, /* more than CHAINBUILD_MAXRES C-alphas; the first ones were built */
  CHAINBUILD_TOOSHORT = -1, /* fewer than 3 C-alphas: they are in `cas`, nothing was built */
  CHAINBUILD_EOPEN = -2,    /* the named file could not be opened or created */
  CHAINBUILD_EREAD = -3,    /* a read error other than the end of the input */
  CHAINBUILD_ENUMBER = -4,  /* a residue number or coordinate field holds no valid number */
  CHAINBUILD_EWRITE = -5    /* a write error */
};

/* ---- vector routines ---------------------------------------------------- */

/* out = a x b.  out must not share storage with a or b. */
PROTKIT_API void cross(const float a[3], const float b[3], float out[3]);

/* The length of v, taken in double precision and rounded to float. */
PROTKIT_API float dist3(const float v[3]);

/* ---- side-chain placement ----------------------------------------------- */

/* Places an atom `len` from the centre b, on the outer side of the angle
 * a-b-c, 0.9128 rad off its bisector toward (b - a) x (b - c): with a = N,
 * b = C-alpha, c = C it is the C-beta of an L-amino acid.  Writes out only.
 * Degenerate input: when a, b, c are collinear the tilt goes along a
 * perpendicular of the bisector; when b is the midpoint of a and c (or all
 * three coincide) the bisector is taken as a perpendicular of b - a and the
 * tilt as the perpendicular of both.  out is always `len` from b. */
PROTKIT_API void addcb(const float a[3], const float b[3], const float c[3], float out[3],
                       float len);

/* out = (b + d)/2 + 0.2 ((b - a) + (d - c)): the CG of a proline from its
 * C-alpha a, CB b, N c and CD d.  Writes out only. */
PROTKIT_API void addcg(const float a[3], const float b[3], const float c[3], const float d[3],
                       float out[3]);

/* ---- main-chain placement ----------------------------------------------- */

/* Places the peptide between residues i-1 and i from the C-alphas a1, a2, a3
 * of residues i-1, i, i+1: c and o (carbonyl C and O of i-1), n and h (N and
 * amide H of i; for a proline its CD) and cb (a provisional C-beta of i,
 * 1.5 from a2).  `one` is the length of the perpendicular unit (1.0 for
 * angstrom).  `name` is the three-character residue name of i (no
 * terminator needed); exactly "PRO" selects the proline rule, which shifts
 * along the provisional C-beta instead of the plane normal.
 * Collinear C-alphas: the shift goes along a perpendicular of a1 - a2 (or of
 * a3 - a2 when a1 = a2). */
PROTKIT_API void addmain(const float a1[3], const float a2[3], const float a3[3], float c[3],
                         float n[3], float o[3], float h[3], float cb[3], float one,
                         const char name[3]);

/* Places the last peptide, between residues i and i+1 (the last), from the
 * C-alphas of i-1, i, i+1: c, o of i and n, h of i+1; cb receives a C-beta
 * estimate of i, 1.5 from a2 pointing away from both neighbours (it is also
 * used as work space).  No proline rule.  Collinear C-alphas: as addmain;
 * a2 at the midpoint of a1 and a3: the estimate goes along a perpendicular
 * of a1 - a2. */
PROTKIT_API void addmaic(const float a1[3], const float a2[3], const float a3[3], float c[3],
                         float n[3], float o[3], float h[3], float cb[3], float one);

/* ---- trace input -------------------------------------------------------- */

/* Reads a C-alpha trace and rebuilds its first chain into `cas` and `atoms`.
 *
 * name: CHAINBUILD_NAMELEN characters padded with blanks (trailing blanks
 * are not part of the name; a NUL also ends it, so a plain C string of up
 * to CHAINBUILD_NAMELEN characters does as well).  A blank first character,
 * an empty string or NULL means standard input.  A named file is closed
 * before atomg returns; standard input is left open.
 *
 * Trace lines are lines with "ATOM" in columns 1-4 and "CA " in columns
 * 14-16 (lines are cut at 132 columns, a shorter line counts as padded with
 * blanks, a CR before the line end is dropped).  From each: residue name
 * (18-20), chain (22), residue number (23-26), insertion code (27), x, y, z
 * (31-38, 39-46, 47-54).  Blanks inside a number field are ignored, an
 * all-blank field is 0, and a coordinate without a decimal point has three
 * implied decimals ("125" is 0.125).  Fields take an optional sign, digits
 * and one decimal point; exponents are not accepted.
 *
 * The first residue's N lies 1.5 from its C-alpha toward the origin (its H
 * 1.0 further), the last residue's C 1.5 toward the origin (its O 0.5
 * further).  A C-alpha exactly at the origin has no such direction; then
 * the line points away from its neighbour in the chain (residue 2 for the
 * first, residue n-1 for the last), or along -x when that neighbour sits at
 * the same place.
 *
 * Prints: " *NB* next chain" on standard output when a second chain begins
 * (that line and all after it are ignored; the first chain is built).
 * On standard error: "! atomg(): ..." when more than CHAINBUILD_MAXRES
 * C-alphas arrive (the first CHAINBUILD_MAXRES are built, no more are
 * stored), and "? atomg(): ..." when fewer than 3 arrive (they are kept in
 * `cas`, with nres as read, and nothing is built; atomg returns).
 *
 * Ends the process (exit status 1, after "? atomg(): ..." on standard error
 * naming the file and the line) when the named file cannot be opened, on a
 * read error, and on a number field that holds no valid number. */
PROTKIT_API void atomg(const char* name);

/* The same work as atomg, returning a CHAINBUILD_* status instead of
 * printing or ending the process.  It prints nothing at all.  When report
 * is not NULL and size > 0, it receives a one-line description of any
 * status other than CHAINBUILD_OK (NUL-terminated, cut to size - 1
 * characters), naming the file and the line.  After CHAINBUILD_EREAD or
 * CHAINBUILD_ENUMBER the stores hold no chain (nres = 0); after
 * CHAINBUILD_EOPEN they are unchanged. */
PROTKIT_API int tryatomg(const char* name, char* report, size_t size);

/* As tryatomg, reading from the open stream `in` (which stays open and is
 * read up to the end of the first chain).  `label` names the input in
 * reports (NULL means "standard input").  Never returns CHAINBUILD_EOPEN;
 * a NULL stream gives CHAINBUILD_EREAD. */
PROTKIT_API int tryatomgfile(FILE* in, const char* label, char* report, size_t size);

/* ---- ordered output ----------------------------------------------------- */

/* Writes residues 1 to cas.nres as 66-character ATOM records, residue by
 * residue in the order N, CA, O, C, then CB unless the name is "GLY", then
 * CG and CD if the name is "PRO" (CG from addcg, CD from xh).  Serials run
 * from 1 in each call.  Layout: "ATOM", serial (7 columns), atom name field
 * ("  N   ", "  CA  ", ...), residue name, 2 blanks, residue number (4),
 * 4 blanks, x, y, z (8 columns, 3 decimals, leading zero kept: "   0.500"),
 * "  1.00  9.99".  A number that does not fit its field, or a coordinate
 * that is not finite, is written as asterisks filling the field.
 *
 * name: as for atomg; a blank first character, an empty string or NULL
 * means standard output; otherwise the file is created or replaced, and closed at the end.
 * Ends the process (exit status 1, after "? caord(): ..." on standard
 * error) when the file cannot be created or a write fails. */
PROTKIT_API void caord(const char* name);

/* The same work as caord, returning CHAINBUILD_OK, CHAINBUILD_EOPEN or
 * CHAINBUILD_EWRITE instead of ending the process; prints nothing else.
 * report as for tryatomg. */
PROTKIT_API int trycaord(const char* name, char* report, size_t size);

/* As trycaord, writing to the open stream `out` (flushed, not closed).
 * Returns CHAINBUILD_OK or CHAINBUILD_EWRITE (also for a NULL stream). */
PROTKIT_API int trycaordfile(FILE* out, char* report, size_t size);

#ifdef __cplusplus
}
#endif

#endif
