// Exceptions of the Python module.
#include "errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include <protkit/errors.h>
#include <protkit/sasa_job.h>

namespace py = pybind11;

namespace protkit::python {

// Turns errno values, the library's last recorded error and surface job statuses into C++
// exceptions that pybind11 passes to Python. bind_errors() has to run before Error is thrown, or
// it would arrive as a plain RuntimeError. output_problem() differs in that it returns an errno
// value and leaves the raising to its caller.
void raise_os_error(int error, const std::string& path) {
  // OSError(errno, strerror, filename) picks the subclass from errno.
  PyObject* args =
      Py_BuildValue("(isN)", error, std::strerror(error), PyUnicode_DecodeFSDefault(path.c_str()));
  // "N" gives the file name's reference to the tuple. If building the tuple failed, Python's error
  // is already set and the throw below carries that one.
  if (args != nullptr) {
    PyErr_SetObject(PyExc_OSError, args);
    Py_DECREF(args);
  }
  throw py::error_already_set();
}

void raise_library_error(const std::string& path) {
  const protkit_error* why = protkit_last_error();
  switch (why->kind) {
    case PROTKIT_ERROR_NOT_FOUND:
      raise_os_error(why->system_error != 0 ? why->system_error : ENOENT, path);
    case PROTKIT_ERROR_UNREADABLE:
      // Without an errno there is no OSError to build, so the library's message goes out as
      // ValueError.
      if (why->system_error != 0) raise_os_error(why->system_error, path);
      break;
    case PROTKIT_ERROR_OUT_OF_MEMORY:
      throw std::bad_alloc();
    default:
      break;
  }
  throw ValueError(why->message[0] != '\0' ? why->message : "cannot use " + path);
}

int output_problem(const std::string& path, bool& created) {
  created = false;
  if (path.empty()) return ENOENT;
  // No O_TRUNC: an existing file keeps its contents.
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // Made here only to learn whether it can be: the caller removes it
    // again when the writing that follows fails.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
  }
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

void bind_errors(py::module_& m) {
  static py::exception<Error> error(m, "Error");
  error.doc() = "A failure inside the protkit libraries, with their reason as the message.";
  // An exception of another type leaves the lambda, and pybind11 tries its other translators.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const Error& e) {
      PyErr_SetString(error.ptr(), e.what());
    } catch (const ValueError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });
}

void raise_job_failure(int status, const char* message) {
  switch (status) {
    case SASA_JOB_OK:
      return;
    case SASA_JOB_CANNOT_LOAD:
    case SASA_JOB_OUT_OF_MEMORY:
      throw std::bad_alloc();  // the only failures left: no room
    default:
      throw ValueError(message);
  }
}

}  // namespace protkit::python
