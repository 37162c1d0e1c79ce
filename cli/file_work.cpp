#include "file_work.h"

#include <cstring>

namespace protkit::cli {

void FileWork::fail(const std::string& message) {
  std::fprintf(messages, "protkit: error: %s\n", message.c_str());
  failed = true;
}

void FileWork::fail_file(const std::string& verb, const std::string& what, int error) {
  std::fprintf(messages, "protkit: cannot %s %s: %s\n", verb.c_str(), what.c_str(), std::strerror(error));
  failed = true;
}

}  // namespace protkit::cli
