// bench_gunzip: how fast get_pdb's gzip path (libdeflate, with zlib's
// streaming inflate for damaged streams) decompresses, beside zlib alone.
//
//   bench_gunzip [FILE.gz [REPS]]
//
// Without a file it compresses ten copies of tests/data/2btv.pdb (35 MB of
// text, about 9 MB compressed) in memory first.  Prints the best of REPS
// (default 5) for each decoder in milliseconds and MB of text per second.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "compressed_input.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string gzip_text(const std::string& text) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

template <class F>
double best_ms(int reps, F&& work) {
  double best = 1e30;
  for (int r = 0; r < reps; ++r) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto stop = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string packed;
  if (argc > 1) {
    packed = slurp(argv[1]);
  } else {
    const std::string one = slurp(std::string(PROTKIT_TEST_DATA) + "/2btv.pdb");
    std::string text;
    for (int i = 0; i < 10; ++i) text += one;
    packed = gzip_text(text);
  }
  const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  // The bound get_pdb sets for this input.
  const std::size_t kLimit = protkit::structfile::inflate_limit(packed.size(), 0);

  protkit::structfile::Inflated inflated;
  std::string reason;
  std::size_t trailing = 0;
  if (!protkit::structfile::inflate_gzip_streaming(packed, inflated, reason, trailing, kLimit)) {
    std::fprintf(stderr, "bench_gunzip: %s\n", reason.c_str());
    return 1;
  }
  const std::size_t text_size = inflated.size;
  const double zlib_ms = best_ms(reps, [&] {
    protkit::structfile::Inflated out;
    protkit::structfile::inflate_gzip_streaming(packed, out, reason, trailing, kLimit);
  });
  std::size_t ours_size = 0;
  const double ours_ms = best_ms(reps, [&] {
    protkit::structfile::Inflated out;
    protkit::structfile::inflate_gzip(packed, out, reason, trailing, kLimit);
    ours_size = out.size;
  });
  if (ours_size != text_size) {
    std::fprintf(stderr, "bench_gunzip: get_pdb's decoder gave %zu bytes, zlib %zu\n", ours_size,
                 text_size);
    return 1;
  }

  // libdeflate decodes one member into a buffer of known size: the size
  // that the zlib run found.
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::string out(text_size, '\0');
  std::size_t got = 0;
  const double deflate_ms = best_ms(reps, [&] {
    if (libdeflate_gzip_decompress(d, packed.data(), packed.size(), out.data(), out.size(), &got) !=
        LIBDEFLATE_SUCCESS)
      got = 0;
  });
  libdeflate_free_decompressor(d);
  if (got != text_size) {
    std::fprintf(stderr, "bench_gunzip: libdeflate could not decode the file in one piece\n");
    return 1;
  }

  const double mb = static_cast<double>(text_size) / 1e6;
  std::printf("%.1f MB compressed, %.1f MB of text\n", static_cast<double>(packed.size()) / 1e6,
              mb);
  std::printf("zlib streaming inflate   %8.1f ms  %6.0f MB/s\n", zlib_ms, mb / (zlib_ms / 1e3));
  std::printf("libdeflate alone         %8.1f ms  %6.0f MB/s\n", deflate_ms,
              mb / (deflate_ms / 1e3));
  std::printf("get_pdb (libdeflate)     %8.1f ms  %6.0f MB/s\n", ours_ms, mb / (ours_ms / 1e3));
  return 0;
}
