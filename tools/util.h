// util: the small unit of routines that each file tool carries.
//
// The same util.cpp is compiled into every program (nothing is exported or
// shared at run time).  It holds two groups:
//
//  * the classic routines: a line reader and a line skipper, the packed
//    upper-triangle index of a symmetric matrix and its inverse, and integer
//    and single-precision minimum and maximum;
//  * the plumbing the four programs share: opening files with a clear
//    message, writing lines, the help switch and the top-level error guard.
//
// The routines live in namespace util so that the single-precision fmin and
// fmax never collide with the maths library's double-precision functions.
// A program built with UTIL_WITHOUT_FLOAT_MINMAX carries the unit without
// fmin and fmax (modelcleave has no use for them).
#ifndef PROTKIT_TOOLS_UTIL_H
#define PROTKIT_TOOLS_UTIL_H

#include <climits>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace util {

// The longest line read_line hands back in one piece.  Lines are read into a
// growing string, so any length is safe; only a line longer than this is
// split, so that the length and its complement always fit in an int.
inline constexpr std::size_t longest_line = INT_MAX - 1;

// Reads one line of `stream` into `line`, without its newline.
// Returns the line's length when a newline ended it (0 for an empty line).
// At the end of the input it returns -(n+1), the complement of the number n of
// characters read since the last newline; those characters stay in `line`
// (so a lone end of file gives -1 and an empty `line`).
// A zero byte counts as the end of the text: reading stops there, the
// characters before it stay in `line`, and the result is negative as at the
// end of the file.  A read error also ends the input the same way; the
// caller can tell it apart with ferror().
// A line longer than `longest` characters is handed back in pieces of
// `longest` characters, each returned as if a newline followed it.
// A byte of value 255 and a carriage return are ordinary characters.
int read_line(std::FILE* stream, std::string& line, std::size_t longest = longest_line);

// Skips the rest of the current line.  Returns 1 when a newline was passed,
// 0 at the end of the input (end of file, read error or a zero byte).
int next_line(std::FILE* stream);

// The number of element (i, j) of a symmetric n x n matrix stored as its
// packed upper triangle, counted from 1 row by row: (1,1)=1, (1,n)=n,
// (2,2)=n+1, ..., (n,n)=n(n+1)/2; (i, j) and (j, i) share one number.
// Exact for 1 <= i, j <= n <= 65535; i and j are not compared with n.
// Faults are printed on standard output and returned:
//   n <= 0  "Bad dimension in IPACK\n"  -> -1
//   i <= 0  "Bad I in IPACK: i=%d\n"    -> -2
//   j <= 0  "Bad J in IPACK: j=%d\n"    -> -3   (first failing test decides)
int pack(int i, int j, int n);

// The inverse of pack: writes i <= j of element number `id` of an n x n
// triangle.  It always writes both results and prints on standard output,
// in this order, each message that applies:
//   "Error in UNPACK: n=%d is too big\n"        n > 65535
//   "Error in UNPACK: n=%d, id=%d\n"            no real row for id
//   "Bad J in UNPACK: j=%d (n=%d id=%d)\n"      the smaller index out of 1..n
//   "Bad I in UNPACK: i=%d (n=%d id=%d)\n"      the larger index out of 1..n
void unpack(int& i, int& j, int n, int id);

// a when a < b, else b.
int min(int a, int b);
// a when a > b, else b.
int max(int a, int b);

#ifndef UTIL_WITHOUT_FLOAT_MINMAX
// Single precision: a when a < b, else b (so b when either is not a number).
float fmin(float a, float b);
// Single precision: a when a > b, else b (so b when either is not a number).
float fmax(float a, float b);
#endif

// ---- Plumbing shared by the programs ----------------------------------------

// Exit status for a file that cannot be opened, created, read or written, and
// for input that cannot be held in memory.
inline constexpr int status_file_error = 2;

// A failure that ends a program: `what()` is the message (without the
// program's name), `status` the exit status.
struct failure : std::runtime_error {
  failure(int exit_status, const std::string& message)
      : std::runtime_error(message), status(exit_status) {}
  int status;
};

struct file_closer {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// Opens `path` for reading.  Throws failure(2, "cannot open PATH: reason")
// when it cannot be opened or is a directory.
file_ptr open_input(const char* path);

// Creates or empties `path` for writing.  Throws
// failure(2, "cannot create PATH: reason").
file_ptr create_output(const char* path);

// Writes `line` and one newline.  Errors show up in finish_output.
void write_line(std::FILE* out, std::string_view line);

// Flushes and closes `out`.  Throws failure(2, "cannot write PATH: reason")
// when anything written to it was lost.
void finish_output(file_ptr& out, const char* path);

// Throws failure(2, "cannot read PATH: reason") when reading `in` failed
// (as opposed to reaching its end).
void check_input(std::FILE* in, const char* path);

// Throws failure(2, ...) when `in`, opened from `input_path`, is the file at
// `output_path` (the same device and inode, whatever the names): creating
// the output would empty the input before it is read.  Called before any
// output is created.
void refuse_output_as_input(std::FILE* in, const char* input_path, const char* output_path);

// For a program that copies lines and reads its input with read_line until a
// negative result: throws as check_input on a read error, and throws
// failure(2, ...) naming line `line` (counted from 1) when reading stopped
// at a zero byte rather than at the end of the file.  A zero byte means the
// input is not text; the lines before it have been written.
void check_read_to_end(std::FILE* in, const char* path, long line);

// True when the first argument is -h or --help.
bool help_requested(int argc, char** argv);

// Runs a program's main part.  With -h or --help as the first argument it
// prints `usage` on standard output and returns 0.  Otherwise it returns what
// `body` returns, after checking that standard output took everything.  A
// failure is reported on standard error as "PROGRAM: message" and its status
// returned; running out of memory is reported the same way with status 2.
int run(const char* program, const char* usage, int argc, char** argv,
        int (*body)(int argc, char** argv));

}  // namespace util

#endif
