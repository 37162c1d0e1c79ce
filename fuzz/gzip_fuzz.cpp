// Fuzz target for the gzip input of the structure reader: its two decoders
// against each other. inflate_gzip (libdeflate, one member at a time,
// falling back to zlib for a stream it refuses) and inflate_gzip_streaming
// (zlib alone) must agree on every input: both succeed with the same text
// and the same bytes set aside behind the last member, or both fail.
//
// One difference is known and allowed: libdeflate does not check the CRC
// of a member's header (the FHCRC flag), zlib does, so a damaged header CRC
// is decoded by the first and refused by the second.
//
// An input that does not begin with the gzip magic bytes gets a gzip header
// (no name, no time) before it, so that mutations reach the deflate data
// rather than the check of the first two bytes.
#include <cstring>
#include <string>

#include "compressed_input.h"
#include "fuzz_support.h"

namespace sf = protkit::structfile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(fuzz::as_text(data, size));
  if (!sf::is_gzip(input))
    input = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + input;

  sf::Inflated fast, streaming;
  std::string fast_reason, streaming_reason;
  std::size_t fast_trailing = 0, streaming_trailing = 0;
  // The bound every read applies, so that a small input that inflates to
  // gigabytes stops both decoders alike.
  const std::size_t limit = sf::inflate_limit(input.size(), 0);
  const bool fast_ok = sf::inflate_gzip(input, fast, fast_reason, fast_trailing, limit);
  const bool streaming_ok =
      sf::inflate_gzip_streaming(input, streaming, streaming_reason, streaming_trailing, limit);
  if (fast_ok && !streaming_ok && streaming_reason.find("header crc mismatch") != std::string::npos)
    return 0;
  if (fast_ok != streaming_ok)
    fuzz::fail(std::string("the decoders disagree: libdeflate ") +
               (fast_ok ? "decoded it" : "refused it (" + fast_reason + ")") + ", zlib " +
               (streaming_ok ? "decoded it" : "refused it (" + streaming_reason + ")"));
  if (!fast_ok) {
    if (fast_reason.empty() || streaming_reason.empty()) fuzz::fail("a refusal without a reason");
    return 0;
  }
  if (fast.size != streaming.size || fast_trailing != streaming_trailing ||
      (fast.size > 0 && std::memcmp(fast.buffer.get(), streaming.buffer.get(), fast.size) != 0))
    fuzz::fail("the decoders give different texts: " + std::to_string(fast.size) + " bytes (" +
               std::to_string(fast_trailing) + " behind) against " +
               std::to_string(streaming.size) + " bytes (" + std::to_string(streaming_trailing) +
               " behind)");
  return 0;
}
