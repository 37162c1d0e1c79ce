// blockpick: copies the block of an alignment file that holds the seed
// marker into "seed.aln", and prints 1 or 0 for whether the marker was seen.
#include <cstdio>
#include <string>

#include "alignment_lines.h"
#include "util.h"

namespace {

using alignment::is_block_line;
using alignment::is_seed_line;

constexpr char usage[] =
    "Usage: blockpick [ALIGNMENT]\n"
    "Reads ALIGNMENT (default \"final.aln\"), a file of blocks that each begin\n"
    "with a line starting \"Block \", and writes the block holding the line with\n"
    "\"SEED:\" to \"seed.aln\" in the current directory.  Lines before the first\n"
    "block line go with the first block; without a seed line \"seed.aln\" holds\n"
    "the last block.  Empty lines and a last line without a newline are left out.\n"
    "Prints \"1\" when the seed line was seen, else \"0\".\n"
    "ALIGNMENT may not be \"seed.aln\" (under any name): it is refused before\n"
    "anything is written.  A zero byte in ALIGNMENT stops the program with a\n"
    "message; \"seed.aln\" then holds what was written before it.\n"
    "Exit status: 0 at the end of the input, 1 when it stopped at the block after\n"
    "the seed block, 2 when a file cannot be opened, created, read or written, is\n"
    "the output, or holds a zero byte.\n";

constexpr char output_path[] = "seed.aln";

int pick(int argc, char** argv) {
  const char* input_path = argc > 1 ? argv[1] : "final.aln";
  // The input is opened and checked first, so that a missing input, or
  // "seed.aln" itself, leaves "seed.aln" alone.
  util::file_ptr in = util::open_input(input_path);
  util::refuse_output_as_input(in.get(), input_path, output_path);
  util::file_ptr out = util::create_output(output_path);
  std::string line;
  bool block_seen = false;
  bool seed_seen = false;
  long line_number = 0;
  for (;;) {
    ++line_number;
    const int length = util::read_line(in.get(), line);
    if (length < 0) break;
    if (length == 0) continue;
    // The seed test comes first: a block line with the marker counts for the
    // block it closes.
    if (is_seed_line(line)) seed_seen = true;
    if (is_block_line(line)) {
      if (block_seen) {
        if (seed_seen) {
          util::finish_output(out, output_path);
          std::fputs("1\n", stdout);
          return 1;
        }
        // The block just ended held no seed: start the file afresh.
        util::finish_output(out, output_path);
        out = util::create_output(output_path);
      }
      block_seen = true;
    }
    util::write_line(out.get(), line);
  }
  util::check_read_to_end(in.get(), input_path, line_number);
  util::finish_output(out, output_path);
  std::fputs(seed_seen ? "1\n" : "0\n", stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return util::run("blockpick", usage, argc, argv, pick); }
