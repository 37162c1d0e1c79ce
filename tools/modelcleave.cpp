// modelcleave: cuts a structure file after the first line that ends a
// molecule or chain ("ENDMOL" or "TER") into "head.pdb" and "tail.pdb".
#include <string>
#include <string_view>

#include "util.h"

namespace {

constexpr char usage[] =
    "Usage: modelcleave [STRUCTURE]\n"
    "Reads STRUCTURE (default \"temp.pdb\") line by line and writes the lines up\n"
    "to and including the first one that begins with \"ENDMOL\" or \"TER\" to\n"
    "\"head.pdb\", and every later line to \"tail.pdb\", in the current directory.\n"
    "Empty lines and a last line without a newline are left out.  Prints nothing.\n"
    "Exit status: 0 on success, 2 when a file cannot be opened, created, read or\n"
    "written.\n";

constexpr char head_path[] = "head.pdb";
constexpr char tail_path[] = "tail.pdb";

bool ends_molecule(std::string_view line) {
  return line.starts_with("ENDMOL") || line.starts_with("TER");
}

int cleave(int argc, char** argv) {
  const char* input_path = argc > 1 ? argv[1] : "temp.pdb";
  // The input is opened first, so that a missing input leaves both outputs alone.
  util::file_ptr in = util::open_input(input_path);
  util::file_ptr head = util::create_output(head_path);
  util::file_ptr tail = util::create_output(tail_path);
  std::string line;
  bool ended = false;
  for (;;) {
    const int length = util::read_line(in.get(), line);
    if (length < 0) break;
    if (length == 0) continue;
    // Written before it is tested, so the ending line itself goes to the head.
    util::write_line(ended ? tail.get() : head.get(), line);
    if (ends_molecule(line)) ended = true;
  }
  util::check_input(in.get(), input_path);
  util::finish_output(head, head_path);
  util::finish_output(tail, tail_path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return util::run("modelcleave", usage, argc, argv, cleave); }
