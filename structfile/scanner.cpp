// The record scanner over a file held in memory.
#include "scanner.h"

#include "parallel_parts.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace protkit::structfile {
namespace {

// A carriage return that no line feed follows ends a line, as in old Mac
// files; one in front of a line feed is an ordinary character.
bool lone_return(const char* p, std::size_t at, std::size_t left) {
  return p[at] == '\r' && (at + 1 >= left || p[at + 1] != '\n');
}

#if !defined(__SSE2__)
// The place of the first byte `wanted` in the kPieceLength bytes at p, or
// kPieceLength for none.
std::size_t find_in_piece(const char* p, char wanted) {
  const void* at = std::memchr(p, wanted, kPieceLength);
  return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - p) : kPieceLength;
}
#endif

// The place of the first line feed in the kPieceLength bytes at p, or
// kPieceLength for none; `returns` and `nuls` tell whether a carriage
// return or a NUL byte stands in front of it or at it (or anywhere, when
// there is none).  One pass over the bytes for all three, so that no
// separate search of the whole file is needed.
std::size_t line_feed_in_piece(const char* p, bool& returns, bool& nuls) {
#if defined(__SSE2__)
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i nul = _mm_setzero_si128();
  returns = false;
  nuls = false;
  for (std::size_t k = 0; k < kPieceLength; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i cr_at = _mm_cmpeq_epi8(bytes, carriage_return);
    const __m128i nul_at = _mm_cmpeq_epi8(bytes, nul);
    const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feed)));
    // Most blocks hold neither a carriage return nor a NUL byte: one test
    // for both.
    const bool odd = _mm_movemask_epi8(_mm_or_si128(cr_at, nul_at)) != 0;
    if (!odd) {
      if (feeds == 0) continue;
      return k + static_cast<unsigned>(__builtin_ctz(feeds));
    }
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(cr_at));
    const auto zeros = static_cast<unsigned>(_mm_movemask_epi8(nul_at));
    if (feeds != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(feeds));
      const unsigned before = (2u << at) - 1;
      if ((crs & before) != 0) returns = true;
      if ((zeros & before) != 0) nuls = true;
      return k + at;
    }
    if (crs != 0) returns = true;
    if (zeros != 0) nuls = true;
  }
  return kPieceLength;
#else
  const std::size_t at = find_in_piece(p, '\n');
  const std::size_t length = std::min(at + 1, kPieceLength);
  returns = std::memchr(p, '\r', length) != nullptr;
  nuls = std::memchr(p, '\0', length) != nullptr;
  return at;
#endif
}

// True when none of the kPieceLength bytes at p is a line feed, a carriage
// return or a NUL byte: the columns of a full line, as most lines of a PDB
// file are.  All blocks are tested before the one branch.
bool plain_columns(const char* p) {
#if defined(__SSE2__)
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i nul = _mm_setzero_si128();
  __m128i any = _mm_setzero_si128();
  for (std::size_t k = 0; k < kPieceLength; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    any = _mm_or_si128(any, _mm_or_si128(_mm_cmpeq_epi8(bytes, line_feed),
                                         _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return),
                                                      _mm_cmpeq_epi8(bytes, nul))));
  }
  return _mm_movemask_epi8(any) == 0;
#else
  return std::memchr(p, '\n', kPieceLength) == nullptr &&
         std::memchr(p, '\r', kPieceLength) == nullptr &&
         std::memchr(p, '\0', kPieceLength) == nullptr;
#endif
}

// Length of the piece at p: up to and including a line end, at most 80.
// `nuls` is set when a NUL byte may stand in the piece.
std::size_t piece_length(const char* p, std::size_t left, bool& nuls) {
  std::size_t length = 0;
  bool returns = false;
  if (left >= kPieceLength) {
    const std::size_t newline = line_feed_in_piece(p, returns, nuls);
    length = newline < kPieceLength ? newline + 1 : kPieceLength;
  } else {
    const void* newline = std::memchr(p, '\n', left);
    length = newline != nullptr
                 ? static_cast<std::size_t>(static_cast<const char*>(newline) - p) + 1
                 : left;
    returns = std::memchr(p, '\r', length) != nullptr;
    nuls = std::memchr(p, '\0', length) != nullptr;
  }
  // Most files hold no carriage return at all.
  if (!returns) return length;
  for (const char* cr = static_cast<const char*>(std::memchr(p, '\r', length)); cr != nullptr;) {
    const auto at = static_cast<std::size_t>(cr - p);
    if (lone_return(p, at, left)) return at + 1;
    cr = static_cast<const char*>(std::memchr(cr + 1, '\r', length - at - 1));
  }
  return length;
}

// The record line of a piece: text to the line end or a NUL byte, then
// blanks to column 72.
// `nuls`: whether the piece may hold a NUL byte (none of a file's pieces
// do, mostly, which the cutting of the pieces has found out).
void make_record(const char* piece, std::size_t length, bool nuls, RecordLine& line) {
  // A line end can only be the last character of a piece.  A carriage
  // return there is a line end of its own: one in front of a line feed
  // stands before the last character, and one that the 80-character cut
  // left last lies beyond column 72.
  if (length > 0 && (piece[length - 1] == '\n' || piece[length - 1] == '\r')) --length;
  std::size_t text_length = std::min(length, kRecordColumns);
  line.cut_at_nul = false;
  if (nuls) {
    if (const void* nul = std::memchr(piece, '\0', text_length)) {
      text_length = static_cast<std::size_t>(static_cast<const char*>(nul) - piece);
      line.cut_at_nul = true;
    }
  }
  if (text_length == kRecordColumns) {
    // The usual full line: a copy of known size, which the compiler does
    // inline.
    std::memcpy(line.text.data(), piece, kRecordColumns);
  } else {
    std::memcpy(line.text.data(), piece, text_length);
    std::memset(line.text.data() + text_length, ' ', kRecordColumns - text_length);
  }
  line.text[kRecordColumns] = '\0';
}

// Two short texts alike, compared inline: the names searched for are a few
// characters, and a library call for each search costs more.
bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool begins_with(const char* piece, std::size_t length, std::string_view name) {
  return length >= name.size() && piece[0] == name[0] &&
         std::memcmp(piece, name.data(), name.size()) == 0;
}

}  // namespace

Scanner::Scanner(std::string_view data, std::initializer_list<std::string_view> names,
                 PartThreads* threads)
    : data_(data) {
  // Lists by the first byte of their name, so that each piece is compared
  // only with the names that can match it.
  std::array<std::vector<std::size_t>, 256> by_first_byte;
  for (std::string_view name : names) {
    if (name.empty()) continue;
    MatchList list{std::string(name), {}, 0, 0, 0};
    const std::size_t n = std::min<std::size_t>(name.size(), 8);
    std::memcpy(&list.prefix, name.data(), n);
    std::memset(&list.mask, 0xff, n);
    lists_.push_back(std::move(list));
    by_first_byte[static_cast<unsigned char>(name[0])].push_back(lists_.size() - 1);
  }
  // Stretches that begin behind a line feed: a piece begins there whatever
  // came before, so each stretch is cut alone.
  const std::size_t parts = threads != nullptr ? threads->parts() : 1;
  std::vector<std::size_t> bounds{0};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t at = std::max(bounds.back(), data.size() / parts * k);
    const void* feed = at < data.size() ? std::memchr(data.data() + at, '\n', data.size() - at)
                                        : nullptr;
    if (feed == nullptr) break;
    const auto behind = static_cast<std::size_t>(static_cast<const char*>(feed) - data.data()) + 1;
    if (behind < data.size() && behind > bounds.back()) bounds.push_back(behind);
  }
  bounds.push_back(data.size());
  const std::size_t stretches = bounds.size() - 1;
  if (stretches <= 1) {
    // Lines of 80 columns make two pieces each: the columns and the line feed.
    starts_.reserve(data.size() / 40 + 2);
    std::vector<PieceIndices*> pieces;
    for (MatchList& list : lists_) pieces.push_back(&list.pieces);
    nuls_ = cut(0, data.size(), by_first_byte.data(), starts_, pieces);
    starts_.push_back(data.size());
    return;
  }
  struct Stretch {
    PieceIndices starts;
    std::vector<PieceIndices> lists;
    bool nuls = false;
  };
  std::vector<Stretch> cuts(stretches);
  threads->run([&](std::size_t k) {
    if (k >= stretches) return;
    Stretch& part = cuts[k];
    part.starts.reserve((bounds[k + 1] - bounds[k]) / 40 + 2);
    part.lists.resize(lists_.size());
    std::vector<PieceIndices*> pieces;
    for (auto& list : part.lists) pieces.push_back(&list);
    part.nuls = cut(bounds[k], bounds[k + 1], by_first_byte.data(), part.starts, pieces);
  });
  // Joined in order: a stretch's piece indices count on from the pieces of
  // the stretches before it.  The threads copy their own stretch into place
  // and let go of its lists.
  std::vector<std::size_t> first_piece(stretches + 1, 0);
  std::vector<std::vector<std::size_t>> first_listed(lists_.size(),
                                                     std::vector<std::size_t>(stretches + 1, 0));
  for (std::size_t k = 0; k < stretches; ++k) {
    first_piece[k + 1] = first_piece[k] + cuts[k].starts.size();
    for (std::size_t l = 0; l < lists_.size(); ++l)
      first_listed[l][k + 1] = first_listed[l][k] + cuts[k].lists[l].size();
    nuls_ = nuls_ || cuts[k].nuls;
  }
  // Left unset here: each thread's first touch of its pages is its own.
  starts_.resize(first_piece[stretches] + 1);
  for (std::size_t l = 0; l < lists_.size(); ++l) lists_[l].pieces.resize(first_listed[l][stretches]);
  threads->run([&](std::size_t k) {
    if (k >= stretches) return;
    Stretch& part = cuts[k];
    std::copy(part.starts.begin(), part.starts.end(), starts_.begin() + first_piece[k]);
    PieceIndices().swap(part.starts);
    for (std::size_t l = 0; l < lists_.size(); ++l) {
      auto to = lists_[l].pieces.begin() + first_listed[l][k];
      for (std::size_t index : part.lists[l]) *to++ = index + first_piece[k];
      PieceIndices().swap(part.lists[l]);
    }
  });
  starts_.back() = data.size();
}

bool Scanner::cut(std::size_t from, std::size_t to, const std::vector<std::size_t>* by_first_byte,
                  PieceIndices& starts, std::vector<PieceIndices*>& pieces) const {
  const std::string_view data = data_;
  bool any_nuls = false;
  const bool feed_named = !by_first_byte[static_cast<unsigned char>('\n')].empty();
  for (std::size_t pos = from; pos < to;) {
    const char* piece = data.data() + pos;
    // A line of exactly 80 columns makes two pieces, its columns and its
    // line feed, which no name matches; both at once.
    const bool full_line = !feed_named && data.size() - pos > kPieceLength &&
                           piece[kPieceLength] == '\n' && plain_columns(piece);
    bool nuls = false;
    const std::size_t length =
        full_line ? kPieceLength : piece_length(piece, data.size() - pos, nuls);
    any_nuls = any_nuls || nuls;
    const std::size_t index = starts.size();
    starts.push_back(pos);
    if (full_line) starts.push_back(pos + kPieceLength);
    const auto& candidates = by_first_byte[static_cast<unsigned char>(*piece)];
    if (!candidates.empty()) {
      // Eight bytes at once where the buffer has them.
      std::uint64_t head = 0;
      const bool whole = data.size() - pos >= 8;
      if (whole) std::memcpy(&head, piece, 8);
      for (std::size_t l : candidates) {
        const MatchList& list = lists_[l];
        if (length < list.name.size()) continue;
        const bool match = whole && list.name.size() <= 8 ? (head & list.mask) == list.prefix
                                                          : begins_with(piece, length, list.name);
        if (match) pieces[l]->push_back(index);
      }
    }
    pos += full_line ? kPieceLength + 1 : length;
  }
  return any_nuls;
}

bool Scanner::pieces_ahead(ListId first_list, const ListId* second_list, Ahead& out) {
  out = Ahead{};
  if (lastpos_ >= data_.size()) return true;
  const std::size_t first = cursor_piece();
  if (first == std::string::npos) return false;
  const PieceIndices& a = lists_[first_list.index].pieces;
  std::size_t ia = first_at(lists_[first_list.index], first);
  if (second_list == nullptr) {
    out.pieces = a.data() + ia;
    out.size = a.size() - ia;
    return true;
  }
  const PieceIndices& b = lists_[second_list->index].pieces;
  std::size_t ib = first_at(lists_[second_list->index], first);
  out.size = a.size() - ia + b.size() - ib;
  out.merged.reserve(out.size);
  out.from_second.reserve(out.size);
  while (ia < a.size() || ib < b.size()) {
    const bool second = ia == a.size() || (ib < b.size() && b[ib] < a[ia]);
    out.merged.push_back(second ? b[ib++] : a[ia++]);
    out.from_second.push_back(second ? 1 : 0);
  }
  out.pieces = out.merged.data();
  return true;
}

void Scanner::read_piece(std::size_t index, RecordLine& line) const {
  make_record(data_.data() + starts_[index], starts_[index + 1] - starts_[index], nuls_, line);
}

Scanner::MatchList& Scanner::matches(std::string_view name) {
  // The reader searches with the same literal many times in a row.
  if (name.data() == last_name_ && last_list_ < lists_.size() &&
      same_text(lists_[last_list_].name, name))
    return lists_[last_list_];
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    if (lists_[i].name == name) {
      last_name_ = name.data();
      last_list_ = i;
      return lists_[i];
    }
  }
  MatchList list;
  list.name = std::string(name);
  for (std::size_t i = 0; i + 1 < starts_.size(); ++i) {
    if (begins_with(data_.data() + starts_[i], starts_[i + 1] - starts_[i], name))
      list.pieces.push_back(i);
  }
  lists_.push_back(std::move(list));
  return lists_.back();
}

std::size_t Scanner::cursor_piece() {
  if (!cursor_piece_known_) {
    const auto boundary = std::lower_bound(starts_.begin(), starts_.end(), lastpos_);
    cursor_piece_ = *boundary == lastpos_ ? static_cast<std::size_t>(boundary - starts_.begin())
                                          : std::string::npos;
    cursor_piece_known_ = true;
  }
  return cursor_piece_;
}

void Scanner::take(std::size_t index, RecordLine& line) {
  make_record(data_.data() + starts_[index], starts_[index + 1] - starts_[index], nuls_, line);
  record_start_ = starts_[index];
  lastpos_ = starts_[index + 1];
  cursor_piece_ = index + 1;
  cursor_piece_known_ = true;
}

std::size_t Scanner::first_at(MatchList& list, std::size_t first) {
  const PieceIndices& pieces = list.pieces;
  // The first listed piece at or after the cursor: usually right at the
  // hint, since the reader moves forward.
  std::size_t at = list.hint;
  if (!(at <= pieces.size() && (at == pieces.size() || pieces[at] >= first) &&
        (at == 0 || pieces[at - 1] < first)))
    at = static_cast<std::size_t>(std::lower_bound(pieces.begin(), pieces.end(), first) -
                                  pieces.begin());
  return at;
}

Scanner::ListId Scanner::list_of(std::string_view name) {
  const MatchList& list = matches(name);
  return ListId{static_cast<std::size_t>(&list - lists_.data())};
}

bool Scanner::get_record_of(RecordLine& line, ListId first_list, ListId second_list, bool& second) {
  second = false;
  if (lastpos_ >= data_.size()) return false;
  const std::size_t first = cursor_piece();
  if (first == std::string::npos)
    return scan_from(lastpos_, line, lists_[first_list.index].name, lists_[second_list.index].name,
                     second);
  MatchList& a = lists_[first_list.index];
  const std::size_t ia = first_at(a, first);
  MatchList& b = lists_[second_list.index];
  const std::size_t ib = first_at(b, first);
  const bool a_left = ia < a.pieces.size(), b_left = ib < b.pieces.size();
  if (!a_left && !b_left) return false;
  second = !a_left || (b_left && b.pieces[ib] < a.pieces[ia]);
  MatchList& list = second ? b : a;
  const std::size_t at = second ? ib : ia;
  take(list.pieces[at], line);
  list.hint = at + 1;
  return true;
}

bool Scanner::get_record(RecordLine& line, std::string_view name) {
  if (lastpos_ >= data_.size()) return false;
  if (cursor_piece() == std::string::npos) return scan_from(lastpos_, line, name);
  return get_record(line, list_of(name));
}

bool Scanner::get_record(RecordLine& line, ListId id) {
  if (lastpos_ >= data_.size()) return false;
  const std::size_t first = cursor_piece();
  MatchList& list = lists_[id.index];
  if (first == std::string::npos) return scan_from(lastpos_, line, list.name);
  const PieceIndices& pieces = list.pieces;
  const std::size_t at = first_at(list, first);
  if (at == pieces.size()) {
    list.hint = at;
    return false;
  }
  take(pieces[at], line);
  list.hint = at + 1;
  return true;
}

bool Scanner::scan_from(std::size_t pos, RecordLine& line, std::string_view name) {
  bool second = false;
  return scan_from(pos, line, name, name, second);
}

bool Scanner::scan_from(std::size_t pos, RecordLine& line, std::string_view first_name,
                        std::string_view second_name, bool& second) {
  while (pos < data_.size()) {
    const char* piece = data_.data() + pos;
    bool nuls = false;
    const std::size_t length = piece_length(piece, data_.size() - pos, nuls);
    pos += length;
    const bool a = begins_with(piece, length, first_name);
    if (!a && !begins_with(piece, length, second_name)) continue;
    second = !a;
    make_record(piece, length, nuls, line);
    record_start_ = static_cast<std::size_t>(piece - data_.data());
    lastpos_ = pos;
    cursor_piece_known_ = false;
    return true;
  }
  return false;
}

std::size_t Scanner::line_number(std::size_t offset) {
  if (offset < counted_to_) {
    counted_to_ = 0;
    lines_counted_ = 0;
  }
  offset = std::min(offset, data_.size());
  const char* p = data_.data();
  for (std::size_t i = counted_to_; i < offset; ++i)
    if (p[i] == '\n' || lone_return(p, i, data_.size())) ++lines_counted_;
  counted_to_ = offset;
  return lines_counted_ + 1;
}

}  // namespace protkit::structfile
