// The CIF syntax of an mmCIF file: its first data block cut into tables.
//
// A category given twice in the block (a second _atom_site loop, or pairs
// of a category that a loop gave before) is refused naming both lines, as
// is an item given twice: keeping one of them would drop the other without
// a word.  The blocks behind the first are not read; they are counted, so
// that the reader can say that they were left out.
//
// Written by hand rather than taken from a CIF library: the reader needs a
// handful of categories of one block, and a tokenizer that only cuts the
// text in place (no copy of any value, no document of strings) reads large
// files several times faster than a general CIF document does.
//
// Values are views into the text: an unquoted word, the inside of a quoted
// value ('...' or "...", whose closing quote must be followed by white
// space), or the lines of a text field between a line beginning with ';'
// and the next such line.  '?' and '.' unquoted stand for no value.
#ifndef PROTKIT_STRUCTFILE_MMCIF_TOKENS_H
#define PROTKIT_STRUCTFILE_MMCIF_TOKENS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace protkit::structfile {

struct CifValue {
  std::string_view text;
  bool quoted = false;
  // '?' (unknown) or '.' (not applicable), unquoted.
  bool null() const { return !quoted && text.size() == 1 && (text[0] == '?' || text[0] == '.'); }
};

// One category: its item names (lower case, without the category) and its
// values, row after row.  A category given as tag-value pairs is one row.
// A value is kept as one 64-bit cell (its place in the text, its length and
// whether it was quoted), so that the millions of values of a large
// _atom_site loop take little memory.
struct CifTable {
  std::vector<std::string> items;
  std::vector<std::uint64_t> cells;
  const char* text = nullptr;
  std::size_t first_at = 0;  // where its first tag stands in the text
  bool loop = false;         // given as a loop, not as tag-value pairs

  static constexpr int kLengthBits = 23;
  static constexpr std::uint64_t kMaxLength = (std::uint64_t{1} << kLengthBits) - 1;
  static std::uint64_t cell(std::size_t offset, std::size_t length, bool quoted) {
    return (static_cast<std::uint64_t>(offset) << (kLengthBits + 1)) |
           (static_cast<std::uint64_t>(length) << 1) | (quoted ? 1u : 0u);
  }

  std::size_t rows() const { return items.empty() ? 0 : cells.size() / items.size(); }
  // The column of an item (lower case), or -1.
  int column(std::string_view item) const;
  // The value at a row and column; a null value for column -1.
  CifValue at(std::size_t row, int column) const {
    if (column < 0) return CifValue{"?", false};
    const std::uint64_t c = cells[row * items.size() + static_cast<std::size_t>(column)];
    return CifValue{std::string_view(text + (c >> (kLengthBits + 1)), (c >> 1) & kMaxLength),
                    (c & 1) != 0};
  }
};

// Categories by name, lower case and without the leading '_' ("atom_site").
using CifBlock = std::unordered_map<std::string, CifTable>;

// The data blocks behind the first, which are not read.
struct FurtherBlocks {
  int count = 0;
  std::string first_name;  // "data_B", the first of them
  int first_line = 0;      // its line, counting from 1
};

// Cuts the first data block of `text` into tables; with `further`, counts
// the blocks behind it there.  Throws MmcifError (reader.h) with the line
// and the reason for text that is no valid CIF or that gives a category or
// an item twice.
CifBlock parse_cif_block(std::string_view text, FurtherBlocks* further = nullptr);

}  // namespace protkit::structfile

#endif
