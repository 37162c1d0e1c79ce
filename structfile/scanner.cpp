// The record scanner over a file held in memory.
#include "scanner.h"

#include <algorithm>
#include <cstring>

namespace protkit::structfile {

bool Scanner::get_record(RecordLine& line, std::string_view name) {
  std::size_t pos = lastpos_;
  const std::size_t size = data_.size();
  while (pos < size) {
    const char* piece = data_.data() + pos;
    const std::size_t room = std::min(kPieceLength, size - pos);
    const void* newline = std::memchr(piece, '\n', room);
    const std::size_t length =
        newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - piece) + 1 : room;
    pos += length;
    if (length < name.size() || std::memcmp(piece, name.data(), name.size()) != 0) continue;

    // The text ends at the line end or at a NUL byte, whichever comes first;
    // then blanks to column 72.
    std::size_t text_length = 0;
    const std::size_t limit = std::min(length, kRecordColumns);
    while (text_length < limit && piece[text_length] != '\n' && piece[text_length] != '\0') ++text_length;
    std::memcpy(line.text.data(), piece, text_length);
    std::memset(line.text.data() + text_length, ' ', kRecordColumns - text_length);
    line.text[kRecordColumns] = '\0';
    lastpos_ = pos;
    return true;
  }
  return false;
}

}  // namespace protkit::structfile
