#include "file_work.h"

#include <cstring>

#include "command.h"

namespace protkit::cli {

std::string error_text(int error) {
  char buffer[256];
  // The GNU strerror_r: the text may be in `buffer` or a string of its own.
  return strerror_r(error, buffer, sizeof buffer);
}

void FileWork::fail(const std::string& message) {
  if (report_load_failure()) {
    failed = true;
    return;
  }
  std::fprintf(messages, "protkit: error: %s\n", message.c_str());
  failed = true;
}

void FileWork::fail_file(const std::string& verb, const std::string& what, int error) {
  if (report_load_failure()) {
    failed = true;
    return;
  }
  std::fprintf(messages, "protkit: cannot %s %s: %s\n", verb.c_str(), what.c_str(),
               error_text(error).c_str());
  failed = true;
}

}  // namespace protkit::cli
