/* Threads a caller already keeps, lent to a library call so that the call
 * starts none of its own: a thread takes tens of microseconds to start, and
 * one command (reading, loading, computing, writing) would otherwise start
 * and join a set of threads for every step.  A record field that holds a
 * team (NULL: none) says so; the call then uses the team instead of its
 * `threads` count.  The results are the same either way. */
#ifndef PROTKIT_THREAD_TEAM_H
#define PROTKIT_THREAD_TEAM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One piece of a run: called once for each k in [0, parts). */
typedef void (*thread_team_part)(void *part_data, size_t k);

typedef struct thread_team {
  int threads; /* the threads that share a run, the calling one included */
  /* Calls part(part_data, k) for every k in [0, parts) and returns when all
   * have returned: k 0 on the calling thread, first, the others on
   * whichever of the team's threads are free (the calling one too).  Parts
   * never wait for one another.  A part never fails (the library catches
   * its own failures). */
  void (*run)(void *data, size_t parts, thread_team_part part, void *part_data);
  void *data; /* handed to run */
} thread_team;

#ifdef __cplusplus
}
#endif

#endif
