// gzip input: libdeflate's whole-buffer decoder for speed, zlib's
// streaming inflate for the streams libdeflate refuses, which it can
// describe.
#include "compressed_input.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace protkit::structfile {

bool is_gzip(std::string_view data) {
  return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
         static_cast<unsigned char>(data[1]) == 0x8b;
}

namespace {

struct InflateStream {
  z_stream z{};
  bool open = false;
  ~InflateStream() {
    if (open) inflateEnd(&z);
  }
};

// zlib counts in unsigned int; larger buffers are handed over in pieces.
constexpr std::size_t kMaxStep = std::numeric_limits<uInt>::max() / 2 + 1;

// Room for one byte beyond the limit tells a text of exactly `limit` bytes
// from a longer one.
std::size_t room_for(std::size_t limit) {
  return limit < std::numeric_limits<std::size_t>::max() ? limit + 1 : limit;
}

// The buffer twice as large, or as large as the limit lets it be.
void grow(Inflated& out, std::size_t& capacity, std::size_t limit) {
  const std::size_t bigger =
      capacity > room_for(limit) / 2 ? room_for(limit) : std::max<std::size_t>(capacity * 2, 1);
  void* moved = std::realloc(out.buffer.get(), bigger);
  if (moved == nullptr) throw std::bad_alloc();
  out.buffer.release();
  out.buffer.reset(static_cast<char*>(moved));
  capacity = bigger;
}

void allocate(Inflated& out, std::size_t capacity) {
  out.buffer.reset(static_cast<char*>(std::malloc(capacity)));
  if (!out.buffer) throw std::bad_alloc();
}

void beyond(std::string& reason, std::size_t limit) {
  reason = "inflates beyond " + std::to_string(limit) + " bytes";
}

}  // namespace

std::size_t inflate_limit(std::size_t compressed, unsigned long long setting) {
  if (setting != 0)
    return setting < std::numeric_limits<std::size_t>::max() ? static_cast<std::size_t>(setting)
                                                             : std::numeric_limits<std::size_t>::max();
  if (compressed > kInflateFloor / kInflateRatio) {
    if (compressed > std::numeric_limits<std::size_t>::max() / kInflateRatio)
      return std::numeric_limits<std::size_t>::max();
    return compressed * kInflateRatio;
  }
  return kInflateFloor;
}

bool inflate_gzip_streaming(std::string_view data, Inflated& out, std::string& reason,
                            std::size_t& trailing_bytes, std::size_t limit) {
  trailing_bytes = 0;
  // Structure files compress about fourfold; start there and double.
  std::size_t capacity =
      std::min(std::max<std::size_t>(data.size() * 4, 1 << 16), room_for(limit));
  allocate(out, capacity);
  out.size = 0;

  InflateStream stream;
  // 16 + MAX_WBITS: the gzip wrapper, whose trailer (CRC-32 and length)
  // zlib checks.
  const int init = inflateInit2(&stream.z, 16 + MAX_WBITS);
  if (init == Z_MEM_ERROR) throw std::bad_alloc();
  if (init != Z_OK) {
    reason = "compressed data cannot be decoded";
    return false;
  }
  stream.open = true;
  z_stream& z = stream.z;

  const auto* next = reinterpret_cast<const Bytef*>(data.data());
  std::size_t left = data.size();
  for (;;) {
    if (out.size > limit) {
      beyond(reason, limit);
      return false;
    }
    if (out.size == capacity) grow(out, capacity, limit);
    const std::size_t in_step = std::min(left, kMaxStep);
    const std::size_t out_step = std::min(capacity - out.size, kMaxStep);
    z.next_in = const_cast<Bytef*>(next);
    z.avail_in = static_cast<uInt>(in_step);
    z.next_out = reinterpret_cast<Bytef*>(out.buffer.get() + out.size);
    z.avail_out = static_cast<uInt>(out_step);
    const int status = inflate(&z, Z_NO_FLUSH);
    const std::size_t used = in_step - z.avail_in;
    next += used;
    left -= used;
    out.size += out_step - z.avail_out;

    if (status == Z_STREAM_END) {
      if (out.size > limit) {
        beyond(reason, limit);
        return false;
      }
      // Another member may follow; anything else behind the member is
      // not compressed text of this file.
      if (left == 0) return true;
      if (!is_gzip(std::string_view(reinterpret_cast<const char*>(next), left))) {
        trailing_bytes = left;
        return true;
      }
      if (inflateReset(&z) != Z_OK) {
        reason = "compressed data cannot be decoded";
        return false;
      }
      continue;
    }
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
      reason = "compressed data is corrupt";
      if (z.msg != nullptr) {
        reason += " (";
        reason += z.msg;
        reason += ")";
      }
      return false;
    }
    // Z_OK or Z_BUF_ERROR: no progress is possible only when the input has
    // run out before the member's end.
    if (left == 0 && z.avail_out != 0) {
      reason = "compressed data is truncated";
      return false;
    }
  }
}

namespace {

struct DecompressorRelease {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// No deflate stream expands more than 1032-fold.
constexpr std::size_t kMaxRatio = 1032;

}  // namespace

bool inflate_gzip(std::string_view data, Inflated& out, std::string& reason,
                  std::size_t& trailing_bytes, std::size_t limit) {
  std::unique_ptr<libdeflate_decompressor, DecompressorRelease> d(libdeflate_alloc_decompressor());
  if (!d) throw std::bad_alloc();
  trailing_bytes = 0;
  // The last four bytes hold the size of the last member's text (modulo
  // 2^32): the whole text when there is one member, as there mostly is.
  std::size_t guess = 0;
  if (data.size() >= 18) {
    const auto* tail = reinterpret_cast<const unsigned char*>(data.data() + data.size() - 4);
    guess = tail[0] | (std::size_t{tail[1]} << 8) | (std::size_t{tail[2]} << 16) |
            (std::size_t{tail[3]} << 24);
  }
  // A size beyond what text plausibly compresses to is no guide (a damaged
  // trailer, or a member before it): start from fourfold and grow.
  if (guess < data.size() || guess > data.size() * 64) guess = data.size() * 4;
  std::size_t capacity = std::min(std::max<std::size_t>(guess, 1 << 16), room_for(limit));
  allocate(out, capacity);
  out.size = 0;

  std::size_t pos = 0;
  bool too_long = false;
  while (pos < data.size() && !too_long) {
    const std::string_view rest = data.substr(pos);
    if (pos > 0 && !is_gzip(rest)) {
      trailing_bytes = rest.size();
      return true;
    }
    std::size_t used = 0, got = 0;
    const libdeflate_result r = libdeflate_gzip_decompress_ex(d.get(), rest.data(), rest.size(),
                                                              out.buffer.get() + out.size,
                                                              capacity - out.size, &used, &got);
    if (r == LIBDEFLATE_SUCCESS) {
      pos += used;
      out.size += got;
      too_long = out.size > limit;
      continue;
    }
    // The text so far already fills the room the limit leaves: decoding
    // runs in order, so what came before was sound and the text is longer.
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE && capacity == room_for(limit)) {
      too_long = true;
      continue;
    }
    // Too little room: more, and the member again, as long as the input
    // can fill it; a stream that asks for more is damaged.
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE &&
        capacity - out.size < rest.size() * kMaxRatio + (1 << 16)) {
      grow(out, capacity, limit);
      continue;
    }
    out.buffer.reset();
    return inflate_gzip_streaming(data, out, reason, trailing_bytes, limit);
  }
  if (!too_long) return true;
  out.buffer.reset();
  out.size = 0;
  beyond(reason, limit);
  return false;
}

}  // namespace protkit::structfile
