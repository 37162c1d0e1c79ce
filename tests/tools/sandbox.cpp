/*
 * Gives a test its own directory to fill with files, run a program in and list afterwards.
 */
#include "sandbox.h"

namespace tools_test {

namespace fs = std::filesystem;

// root_ is declared before work_, so its path exists by now.
Sandbox::Sandbox() : work_(root_.path() / "work") { fs::create_directory(work_); }

void Sandbox::write(const std::string& name, const std::string& contents) const {
  test_support::write_file(work_ / name, contents);
}

Files Sandbox::entries() const {
  Files found;
  for (const fs::directory_entry& e : fs::directory_iterator(work_)) {
    // is_regular_file() follows links, so a link to a file needs the second check.
    const bool plain = e.is_regular_file() && !e.is_symlink();
    found[e.path().filename().string()] = plain ? read_file(e.path()) : "";
  }
  return found;
}

Outcome Sandbox::run(const std::string& program, const std::vector<std::string>& args,
                     const char* stdout_path) const {
  return test_support::run_program(program, args, work_, stdout_path);
}

}  // namespace tools_test
