// blockcleave: splits an alignment file into its first block, "head.aln",
// and all later blocks, "tail.aln", and prints whether the first block
// holds the seed marker.
#include <cstdio>
#include <string>

#include "alignment_lines.h"
#include "util.h"

namespace {

using alignment::is_block_line;
using alignment::is_seed_line;

constexpr char usage[] =
    "Usage: blockcleave [ALIGNMENT]\n"
    "Reads ALIGNMENT (default \"final.aln\"), a file of blocks that each begin\n"
    "with a line starting \"Block \".  Writes the first block to \"head.aln\" and\n"
    "every later block to \"tail.aln\" in the current directory; lines before the\n"
    "first block line go to neither.  Empty lines and a last line without a\n"
    "newline are left out.\n"
    "Prints \"1\" when a line of the first block after its block line, or the\n"
    "second block line, holds \"SEED:\", else \"0\".\n"
    "ALIGNMENT may not be \"head.aln\" or \"tail.aln\" (under any name): it is\n"
    "refused before anything is written.  A zero byte in ALIGNMENT stops the\n"
    "program with a message; the files then hold the lines before it.\n"
    "Exit status: 0 on success, 2 when a file cannot be opened, created, read or\n"
    "written, is one of the outputs, or holds a zero byte.\n";

constexpr char head_path[] = "head.aln";
constexpr char tail_path[] = "tail.aln";

int cleave(int argc, char** argv) {
  const char* input_path = argc > 1 ? argv[1] : "final.aln";
  // The input is opened and checked first, so that a missing input, or one
  // that is an output itself, leaves both outputs alone.
  util::file_ptr in = util::open_input(input_path);
  util::refuse_output_as_input(in.get(), input_path, head_path);
  util::refuse_output_as_input(in.get(), input_path, tail_path);
  util::file_ptr head = util::create_output(head_path);
  util::file_ptr tail = util::create_output(tail_path);
  std::string line;
  // Only none, one and more than one block line matter; the count stops at 2
  // so that it cannot overflow on endless input.
  int blocks = 0;
  bool seed_seen = false;
  long line_number = 0;
  for (;;) {
    ++line_number;
    const int length = util::read_line(in.get(), line);
    if (length < 0) break;
    if (length == 0) continue;
    if (blocks == 1 && is_seed_line(line)) seed_seen = true;
    if (is_block_line(line) && blocks < 2) ++blocks;
    if (blocks == 1) util::write_line(head.get(), line);
    if (blocks > 1) util::write_line(tail.get(), line);
  }
  util::check_read_to_end(in.get(), input_path, line_number);
  util::finish_output(head, head_path);
  util::finish_output(tail, tail_path);
  std::printf("%d\n", seed_seen ? 1 : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return util::run("blockcleave", usage, argc, argv, cleave); }
