/* errors: why the last protkit call of this thread failed.
 *
 * Every reader and writer of structfile that fails leaves a record of the
 * failure here, for the thread that called it: its kind, the errno value of
 * the system call that failed (if one did), the line of the file it concerns
 * (if one does) and a message that names the file and says why, such as
 * "model.cif: mmCIF line 12: quoted value without its closing '".
 *
 * The calls of before (get_pdb, get_structure, put_pdb, put_structure,
 * put_mmcif, ...) still write their messages on stderr as they always did,
 * and fill the record besides.  The calls ending in _ex (get_structure_ex,
 * put_structure_ex) write nothing on stderr: a caller learns why they failed
 * from here alone.
 *
 *     pdb_entry *e = get_structure_ex("1ubq.cif", NULL, NULL);
 *     if (!e) {
 *       const protkit_error *why = protkit_last_error();
 *       fprintf(stderr, "%s (%s)\n", why->message, protkit_error_kind_name(why->kind));
 *     }
 *
 * A call that succeeds leaves the record as it was: look at it only after
 * a failure, or clear it first with protkit_clear_error.  The record and its
 * message belong to the library and stay valid until the next failing call,
 * or protkit_clear_error, on the same thread.  Threads never see each
 * other's records.
 */
#ifndef PROTKIT_ERRORS_H
#define PROTKIT_ERRORS_H

#include <protkit/protkit_api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The kinds of failure:
 *   NOT_FOUND      the file (or a folder on its path) is not there
 *   UNREADABLE     the file is there but cannot be read or written: no
 *                  permission, a folder, an I/O error, a full disk, a
 *                  damaged compressed stream
 *   BAD_FORMAT     the text is read but does not hold what it should: no
 *                  valid CIF, a coordinate that is blank or no number
 *   OUT_OF_MEMORY  memory ran out
 *   BAD_ARGUMENT   the call's own arguments cannot be used: a NULL path, a
 *                  value outside its range, a coordinate no layout holds */
#define PROTKIT_ERROR_NONE 0 /* no failure recorded */
#define PROTKIT_ERROR_NOT_FOUND 1
#define PROTKIT_ERROR_UNREADABLE 2
#define PROTKIT_ERROR_BAD_FORMAT 3
#define PROTKIT_ERROR_OUT_OF_MEMORY 4
#define PROTKIT_ERROR_BAD_ARGUMENT 5

/* The last failure of this thread.  Fields may be added at the end later. */
typedef struct protkit_error {
  int kind;            /* PROTKIT_ERROR_*; PROTKIT_ERROR_NONE when none */
  int system_error;    /* errno value of the failed system call (ENOENT,
                          EACCES, ENOSPC, ...), 0 when the failure is not
                          the system's */
  int line;            /* line of the file that holds the fault, counting
                          from 1; 0 when it is not one line's */
  const char *message; /* "FILE: reason"; never NULL ("" when kind is 0) */
} protkit_error;

/* The record of this thread's last failure; never NULL. */
PROTKIT_API const protkit_error *protkit_last_error(void);

/* Forgets this thread's last failure: kind PROTKIT_ERROR_NONE, message "". */
PROTKIT_API void protkit_clear_error(void);

/* 0 when `path` names something that may be read: it is there, it is not
 * a folder and, for a regular file, it opens for reading; else the errno
 * value that says why not (ENOENT for NULL or an empty path, EISDIR for a
 * folder).  Pipes and devices are not opened: that could wait for a writer,
 * or take what they hold away from the reader that follows.  A front end
 * calls it before a reader to give the system's reason in its own words.
 * Records nothing. */
PROTKIT_API int protkit_input_problem(const char *path);

/* The kind's name in words: "not found", "unreadable", "bad format", "out of
 * memory", "bad argument", "none"; "unknown" for any other number.  The text
 * is static. */
PROTKIT_API const char *protkit_error_kind_name(int kind);

#ifdef __cplusplus
}
#endif

#endif
