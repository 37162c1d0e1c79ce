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
    "STRUCTURE may not be \"head.pdb\" or \"tail.pdb\" (under any name): it is\n"
    "refused before anything is written.  A zero byte in STRUCTURE stops the\n"
    "program with a message; the files then hold the lines before it.\n"
    "Exit status: 0 on success, 2 when a file cannot be opened, created, read or\n"
    "written, is one of the outputs, or holds a zero byte.\n";

constexpr char head_path[] = "head.pdb";
constexpr char tail_path[] = "tail.pdb";

bool ends_molecule(std::string_view line) {
  return line.starts_with("ENDMOL") || line.starts_with("TER");
}

int cleave(int argc, char** argv) {
  const char* input_path = argc > 1 ? argv[1] : "temp.pdb";
  // The input is opened and checked first, so that a missing input, or one
  // that is an output itself ("modelcleave tail.pdb"), leaves both outputs alone.
  util::file_ptr in = util::open_input(input_path);
  util::refuse_output_as_input(in.get(), input_path, head_path);
  util::refuse_output_as_input(in.get(), input_path, tail_path);
  util::file_ptr head = util::create_output(head_path);
  util::file_ptr tail = util::create_output(tail_path);
  std::string line;
  bool ended = false;
  long line_number = 0;
  for (;;) {
    ++line_number;
    const int length = util::read_line(in.get(), line);
    if (length < 0) break;
    if (length == 0) continue;
    // Written before it is tested, so the ending line itself goes to the head.
    util::write_line(ended ? tail.get() : head.get(), line);
    if (ends_molecule(line)) ended = true;
  }
  util::check_read_to_end(in.get(), input_path, line_number);
  util::finish_output(head, head_path);
  util::finish_output(tail, tail_path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return util::run("modelcleave", usage, argc, argv, cleave); }
