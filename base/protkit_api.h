/* PROTKIT_API marks what a protkit library exports: the functions and data
 * that its public headers declare for C callers. The libraries are compiled
 * with every other symbol hidden, so a mark left off a declaration shows as
 * an undefined reference in the programs and tests that call it. */
#ifndef PROTKIT_API_H
#define PROTKIT_API_H

#if defined(__GNUC__) || defined(__clang__)
#define PROTKIT_API __attribute__((visibility("default")))
#else
#define PROTKIT_API
#endif

#endif
