// The two kinds of line the alignment block tools look for.
#ifndef PROTKIT_TOOLS_ALIGNMENT_LINES_H
#define PROTKIT_TOOLS_ALIGNMENT_LINES_H

#include <string_view>

namespace alignment {

// A block begins with the word "Block" and one blank, case included.
inline bool is_block_line(std::string_view line) { return line.starts_with("Block "); }

// The seed marker may stand anywhere in its line.
inline bool is_seed_line(std::string_view line) {
  return line.find("SEED:") != std::string_view::npos;
}

}  // namespace alignment

#endif
