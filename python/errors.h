// How library failures reach Python: as exceptions that carry the reason,
// never as text on the C stderr behind the interpreter's back.
#ifndef PROTKIT_PYTHON_ERRORS_H
#define PROTKIT_PYTHON_ERRORS_H

#include <pybind11/pybind11.h>

#include <string>

namespace protkit::python {

// protkit.Error: a library failure that is neither a bad argument, a file
// problem nor a lack of memory.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A bad argument: ValueError.
class ValueError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The file problem `error` (an errno value) for `path`, raised as the
// matching OSError subclass (FileNotFoundError, PermissionError, ...) with
// errno, message and file name set, as open() would raise it.
[[noreturn]] void raise_os_error(int error, const std::string& path);

// The failure that a structfile call (get_structure_ex, put_structure_ex)
// has just recorded (<protkit/errors.h>), raised by its kind: a file that
// is not there as FileNotFoundError, one the system refused (no
// permission, a folder) as the matching OSError subclass, both with errno
// and `path` set as open() would set them; memory as MemoryError; every
// other failure (bad text, a damaged compressed stream, an unusable value)
// as ValueError with the library's message, which names the file, the line
// and the reason.
[[noreturn]] void raise_library_error(const std::string& path);

// A surface job's failure (`status`, a SasaJobStatus other than
// SASA_JOB_OK) raised as Python would: no room as MemoryError, every other
// failure as ValueError with the job's `message`.  Does nothing for
// SASA_JOB_OK.
void raise_job_failure(int status, const char* message);

// 0 when `path` can be opened for writing, else the errno value that says
// why not.  A path that did not exist is created to find out, and `created`
// says so, so that the caller can remove it again when its writing fails.
int output_problem(const std::string& path, bool& created);

// Registers protkit.Error and the translation of the exceptions above.
void bind_errors(pybind11::module_& m);

}  // namespace protkit::python

#endif
