// The failure record of each thread, behind protkit_last_error.
#include "error_channel.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace protkit::structfile {
namespace {

// Keeps one failure record per thread and hands it to C callers. The two specialised recorders
// work out a kind and a reason, then go through record_error, which builds the text in the
// thread's string and points the record at it. That pointer holds only while the string is
// unchanged, so the next recording or clearing ends it.
struct Channel {
  std::string message;
  protkit_error record{PROTKIT_ERROR_NONE, 0, 0, ""};
};

// One per thread: a failure on one thread never shows on another.
Channel& channel() {
  thread_local Channel c;
  return c;
}

}  // namespace

void record_error(int kind, const char* path, std::string_view reason, int line,
                  int system_error) noexcept {
  Channel& c = channel();
  c.record = {kind, system_error, line, ""};
  try {
    c.message.clear();
    if (path == nullptr) {
      c.message = "(null): ";
    } else if (*path != '\0') {
      c.message = path;
      c.message += ": ";
    }
    c.message += reason;
    c.record.message = c.message.c_str();
  } catch (...) {
    // A static text needs no memory.
    c.record.kind = PROTKIT_ERROR_OUT_OF_MEMORY;
    c.record.message = "out of memory";
  }
}

void record_file_error(const char* path, std::string_view what, int system_error) noexcept {
  // An errno of 0 would read as no system failure, so it becomes EIO and the kind unreadable.
  if (system_error == 0) system_error = EIO;
  const int kind = system_error == ENOENT || system_error == ENOTDIR ? PROTKIT_ERROR_NOT_FOUND
                                                                     : PROTKIT_ERROR_UNREADABLE;
  try {
    std::string reason(what);
    reason += " (";
    reason += std::strerror(system_error);
    reason += ")";
    record_error(kind, path, reason, 0, system_error);
  } catch (...) {
    // Without memory for the longer reason, the plain one is tried; kind and errno are kept if it
    // fits.
    record_error(kind, path, what, 0, system_error);
  }
}

void record_exception(const char* path) noexcept {
  try {
    // Rethrows the exception in flight to sort it by type; with none in flight, this ends the
    // program.
    throw;
  } catch (const std::bad_alloc&) {
    // Must precede std::exception, its base class, which would otherwise catch it.
    record_error(PROTKIT_ERROR_OUT_OF_MEMORY, path, "out of memory");
  } catch (const std::exception& e) {
    record_error(PROTKIT_ERROR_BAD_ARGUMENT, path, e.what());
  } catch (...) {
    record_error(PROTKIT_ERROR_BAD_ARGUMENT, path, "unexpected failure");
  }
}

}  // namespace protkit::structfile

extern "C" const protkit_error* protkit_last_error(void) {
  return &protkit::structfile::channel().record;
}

extern "C" void protkit_clear_error(void) {
  protkit::structfile::Channel& c = protkit::structfile::channel();
  c.record = {PROTKIT_ERROR_NONE, 0, 0, ""};
  c.message.clear();
}

extern "C" const char* protkit_error_kind_name(int kind) {
  switch (kind) {
    case PROTKIT_ERROR_NONE:
      return "none";
    case PROTKIT_ERROR_NOT_FOUND:
      return "not found";
    case PROTKIT_ERROR_UNREADABLE:
      return "unreadable";
    case PROTKIT_ERROR_BAD_FORMAT:
      return "bad format";
    case PROTKIT_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case PROTKIT_ERROR_BAD_ARGUMENT:
      return "bad argument";
    default:
      return "unknown";
  }
}
