// The record scanner: a PDB file held in memory and searched forward.
// Each get_pdb call makes its own scanner, so the read cursor belongs to the
// call and separate calls can run in separate threads.
//
// The file is read once into memory; searches then run over that copy.
// A search takes the file as the C stream functions would hand it out in
// pieces of at most 80 characters (a longer line comes back as several
// pieces; a carriage return that no line feed follows ends a line too) and finds the next piece,
// from the read cursor on, that begins with the record name.  The piece found becomes a record line
// of exactly 72 characters (line end dropped, text ended at a NUL byte, blanks added or the rest
// cut) and the cursor moves behind the piece.  A failed search leaves the cursor where it was.
//
// The reader searches for a few record names over and over, and a search
// for a name that the file lacks would read to its end each time; so the
// pieces are cut once, and for each name the pieces that begin with it are
// listed up front.  A search is then a binary search
// in that list.
#ifndef PROTKIT_STRUCTFILE_SCANNER_H
#define PROTKIT_STRUCTFILE_SCANNER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace protkit::structfile {

class PartThreads;

// An allocator whose resize leaves the new numbers unset, for the scanner's
// arrays of piece indices: they are filled whole right after, by several
// threads, each of which then touches its own pages first.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using PieceIndices = std::vector<std::size_t, UnsetAllocator<std::size_t>>;

// Columns 1-72 and a terminator; the record line is always 72 characters.
inline constexpr std::size_t kRecordColumns = 72;
// The stream functions are handed a line buffer of this many characters,
// so at most kPieceLength characters come back at a time.
inline constexpr std::size_t kPieceLength = 80;

struct RecordLine {
  std::array<char, kRecordColumns + 1> text{};
  // A NUL byte ended the text within columns 1-72.
  bool cut_at_nul = false;
  // Column n (counting from 1) as a zero-terminated text running to column 72.
  const char* at(std::size_t column) const { return text.data() + column - 1; }
  char column(std::size_t n) const { return text[n - 1]; }
};

class Scanner {
 public:
  // `names`: the record names that will be searched for; their lists are
  // made in the same pass that cuts the pieces (others when first used).
  // With `threads`, each of them cuts a stretch of the text (each beginning
  // behind a line feed, where a piece always begins), and the stretches
  // are joined in order: the same pieces and lists as one pass.
  Scanner(std::string_view data, std::initializer_list<std::string_view> names,
          PartThreads* threads = nullptr);

  // Finds the next record line that begins with `name`, starting at the
  // cursor.  True when one was found (the cursor then stands behind it).
  bool get_record(RecordLine& line, std::string_view name);

  // The list of one record name, for searches in a loop: get_record with a
  // list finds what it finds with the name, without looking the name up on
  // every call.
  struct ListId {
    std::size_t index;
  };
  ListId list_of(std::string_view name);
  bool get_record(RecordLine& line, ListId list);
  // Finds the next record line that begins with either list's name;
  // `second` tells which one it was.  Both names must be among those the
  // scanner was made with.
  bool get_record_of(RecordLine& line, ListId first, ListId second_list, bool& second);

  // The text of the record line found last as the file holds it, to its
  // line end (at most kPieceLength characters): columns 73-80 are read from
  // here, as the record line ends with column 72.
  std::string_view record_piece() const {
    return data_.substr(record_start_, lastpos_ - record_start_);
  }

  // The pieces that searches would find, in file order: piece(i) is the
  // index of the i-th, second(i) whether it begins with the second list's
  // name.  With one list they are the list's own, not copied.
  struct Ahead {
    const std::size_t* pieces = nullptr;
    std::size_t size = 0;
    PieceIndices merged;                     // of two lists
    std::vector<unsigned char> from_second;  // of two lists
    std::size_t piece(std::size_t i) const { return pieces[i]; }
    bool second(std::size_t i) const { return !from_second.empty() && from_second[i] != 0; }
  };
  // The pieces that searches with get_record(line, first) over and over (or
  // with get_record_of when `second` is given) would find from the cursor
  // on, without reading them or moving the cursor.  False when the cursor
  // is no piece boundary (then only the searches themselves know).
  bool pieces_ahead(ListId first, const ListId* second, Ahead& out);
  // The record line and the text (to its line end) of piece `index`, as a
  // search that found it would give them; safe to call from several
  // threads at once.
  void read_piece(std::size_t index, RecordLine& line) const;
  std::string_view piece_text(std::size_t index) const {
    return data_.substr(starts_[index], starts_[index + 1] - starts_[index]);
  }
  std::size_t piece_start(std::size_t index) const { return starts_[index]; }
  // The cursor put where a search that found piece `index` leaves it.
  void move_behind(std::size_t index) {
    record_start_ = starts_[index];
    lastpos_ = starts_[index + 1];
    cursor_piece_ = index + 1;
    cursor_piece_known_ = true;
  }

  std::size_t cursor() const { return lastpos_; }
  // Where the record line found last begins in the file.
  std::size_t record_start() const { return record_start_; }
  // The number, from 1, of the line that holds byte `offset`: lines end at
  // a line feed or at a carriage return that no line feed follows.  Counts
  // on from the last call when offset lies behind it.
  std::size_t line_number(std::size_t offset);
  void set_cursor(std::size_t pos) {
    if (pos != lastpos_) cursor_piece_known_ = false;
    lastpos_ = pos;
  }

 private:
  // The pieces of data_[from, to) appended to `starts`, and each one that
  // begins with a listed name to that list in `pieces` (by its index in
  // `starts`); `to` is a piece boundary.  True when some piece holds a NUL
  // byte.
  bool cut(std::size_t from, std::size_t to, const std::vector<std::size_t>* by_first_byte,
           PieceIndices& starts, std::vector<PieceIndices*>& pieces) const;

  // Pieces that begin with a name, by index, in file order, with the place
  // where the last search in the list ended (searches mostly go forward).
  struct MatchList {
    std::string name;
    PieceIndices pieces;
    std::size_t hint = 0;
    std::uint64_t prefix = 0;  // the name's first (up to 8) bytes, for a quick test
    std::uint64_t mask = 0;
  };
  MatchList& matches(std::string_view name);
  // Position in a list of the first piece at or after piece `first`.
  static std::size_t first_at(MatchList& list, std::size_t first);
  // Index of the piece that starts at the cursor, or npos when the cursor
  // is no piece boundary.
  std::size_t cursor_piece();
  // The piece at `start`, which must be a piece boundary.
  void take(std::size_t index, RecordLine& line);
  // A search from a cursor that is no piece boundary (never made by the
  // reader itself): piece by piece, as the stream would do it.
  bool scan_from(std::size_t pos, RecordLine& line, std::string_view name);
  // The same for either of two names; `second` tells which one began the line.
  bool scan_from(std::size_t pos, RecordLine& line, std::string_view first_name,
                 std::string_view second_name, bool& second);

  std::string_view data_;
  bool nuls_ = false;  // some piece holds a NUL byte
  std::size_t lastpos_ = 0;
  std::size_t record_start_ = 0;
  std::size_t counted_to_ = 0;  // line_number has counted the line ends before this byte
  std::size_t lines_counted_ = 0;
  PieceIndices starts_;  // piece starts, then the file size
  std::vector<MatchList> lists_;
  const char* last_name_ = nullptr;  // the name of the last search, and its list
  std::size_t last_list_ = 0;
  std::size_t cursor_piece_ = 0;  // piece index of lastpos_ when it is known
  bool cursor_piece_known_ = true;
};

}  // namespace protkit::structfile

#endif
