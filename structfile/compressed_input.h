// gzip-compressed input, recognised by its first two bytes (not by the
// file's name), so that a .pdb.gz, a .cif.gz or a compressed file under any
// name reads like the plain text inside it.
#ifndef PROTKIT_STRUCTFILE_COMPRESSED_INPUT_H
#define PROTKIT_STRUCTFILE_COMPRESSED_INPUT_H

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace protkit::structfile {

// True when `data` begins with the gzip magic bytes 1f 8b.  No PDB or mmCIF
// text begins with a control character, so plain files never match.
bool is_gzip(std::string_view data);

// The most text a compressed input may inflate to when nothing else is
// set: 64 times its compressed size (structure files compress four- to
// tenfold), and never less than 1 GiB.  A stream of zeros inflates a
// thousandfold; without a bound a small file could take all memory.
inline constexpr std::size_t kInflateRatio = 64;
inline constexpr std::size_t kInflateFloor = std::size_t{1} << 30;

// The bound for `compressed` bytes of input: `setting` when it is not 0,
// else the default above.
std::size_t inflate_limit(std::size_t compressed, unsigned long long setting);

// The text inside a gzip file.
struct Inflated {
  // From malloc: growing it by realloc lets the system move its pages
  // rather than copy them, and never holds the old and the new at once.
  struct Release {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Release> buffer;
  std::size_t size = 0;
  std::string_view view() const { return {buffer.get(), size}; }
};

// Inflates every gzip member of `data` (members written one after another,
// as `cat a.gz b.gz` makes them, give their texts run together), into at
// most `limit` bytes (see inflate_limit).  On a stream that ends early or
// does not decode, returns false and sets `reason` to the words for the
// message ("compressed data is truncated", "compressed data is corrupt
// (...)"); on one whose text is longer than `limit`, "inflates beyond
// LIMIT bytes", found while inflating, so that memory never holds much
// more than `limit` bytes (the buffer grows by doubling up to limit + 1).  Bytes behind the last member that
// begin no new member are set aside in `trailing_bytes`, as gzip does
// with its warning.  Throws std::bad_alloc when memory runs out.
//
// libdeflate decodes each member in one piece, about three times as fast as
// zlib; where it cannot (a damaged stream, whose reason only zlib's
// streaming decoder can tell) zlib decodes the whole file instead.
bool inflate_gzip(std::string_view data, Inflated& out, std::string& reason,
                  std::size_t& trailing_bytes, std::size_t limit);

// The same through zlib's streaming decoder alone.
bool inflate_gzip_streaming(std::string_view data, Inflated& out, std::string& reason,
                            std::size_t& trailing_bytes, std::size_t limit);

}  // namespace protkit::structfile

#endif
