// Filling this thread's failure record (<protkit/errors.h>) from inside the
// library.  Nothing here throws: a record that cannot keep its message for
// want of memory says "out of memory" instead.
#ifndef PROTKIT_STRUCTFILE_ERROR_CHANNEL_H
#define PROTKIT_STRUCTFILE_ERROR_CHANNEL_H

#include <string_view>

#include "errors.h"

namespace protkit::structfile {

// Records a failure of `kind` with the message "PATH: REASON" (a NULL path
// reads "(null)"; an empty one gives REASON alone).
void record_error(int kind, const char* path, std::string_view reason, int line = 0,
                  int system_error = 0) noexcept;

// A file that could not be opened, read or written, from the errno value:
// not found for ENOENT and ENOTDIR, unreadable for the others; the message
// "PATH: WHAT (the system's words)".
void record_file_error(const char* path, std::string_view what, int system_error) noexcept;

// The failure of the exception being handled (call it inside a catch):
// out of memory for std::bad_alloc, else bad argument with its what().
void record_exception(const char* path) noexcept;

}  // namespace protkit::structfile

#endif
