// The record scanner: a PDB file held in memory and searched forward.
//
// The file is read once into memory; searches then run over that copy.
// A search takes the file as the C stream functions would hand it out in
// pieces of at most 80 characters (a longer line comes back as several
// pieces) and finds the next piece, from the read cursor on, that begins
// with the record name.  The piece found becomes a record line of exactly
// 72 characters (line end dropped, text ended at a NUL byte, blanks added
// or the rest cut) and the cursor moves behind the piece.  A failed search
// leaves the cursor where it was.
#ifndef PROTKIT_STRUCTFILE_SCANNER_H
#define PROTKIT_STRUCTFILE_SCANNER_H

#include <array>
#include <cstddef>
#include <string_view>

namespace protkit::structfile {

// Columns 1-72 and a terminator; the record line is always 72 characters.
inline constexpr std::size_t kRecordColumns = 72;
// The stream functions are handed a line buffer of this many characters,
// so at most kPieceLength characters come back at a time.
inline constexpr std::size_t kPieceLength = 80;

struct RecordLine {
  std::array<char, kRecordColumns + 1> text{};
  // Column n (counting from 1) as a zero-terminated text running to column 72.
  const char* at(std::size_t column) const { return text.data() + column - 1; }
  char column(std::size_t n) const { return text[n - 1]; }
};

class Scanner {
 public:
  explicit Scanner(std::string_view data) : data_(data) {}

  // Finds the next record line that begins with `name`, starting at the
  // cursor.  True when one was found (the cursor then stands behind it).
  bool get_record(RecordLine& line, std::string_view name);

  std::size_t cursor() const { return lastpos_; }
  void set_cursor(std::size_t pos) { lastpos_ = pos; }

 private:
  std::string_view data_;
  std::size_t lastpos_ = 0;
};

}  // namespace protkit::structfile

#endif
