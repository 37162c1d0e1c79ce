// Unit tests of the util routines the file tools carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "util.h"

namespace {

// A stream holding exactly `bytes` (zero bytes included), positioned at its start.
struct ByteStream {
  explicit ByteStream(const std::string& bytes) : file(std::tmpfile()) {
    if (!file) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
  }
  ~ByteStream() {
    if (file) std::fclose(file);
  }
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  std::FILE* file;
};

// One call of read_line: its result and what the buffer held afterwards.
using Read = std::pair<int, std::string>;

std::vector<Read> read_all(const std::string& bytes, std::size_t calls,
                           std::size_t longest = util::longest_line) {
  ByteStream in(bytes);
  std::vector<Read> reads;
  std::string line;
  for (std::size_t c = 0; c < calls; ++c) {
    const int result = util::read_line(in.file, line, longest);
    reads.emplace_back(result, line);
  }
  return reads;
}

TEST(ToolsReadLine, SplitsLinesAndMarksTheEnd) {
  const std::string long_line(100000, 'q');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Read> reads;
  };
  const Case cases[] = {
      {"line then end", "abc\n", {{3, "abc"}, {-1, ""}}},
      {"lone newline", "\n", {{0, ""}, {-1, ""}}},
      {"empty stream", "", {{-1, ""}, {-1, ""}}},
      {"last line without newline", "abc", {{-4, "abc"}}},
      {"carriage return stays", "a\r\nb\n", {{2, "a\r"}, {1, "b"}}},
      {"byte 255 is a character", "\xff\xff\n", {{2, "\xff\xff"}, {-1, ""}}},
      {"zero byte ends the text", std::string("ab\0cd\n", 6), {{-3, "ab"}}},
      {"zero byte at a line start", std::string("ab\n\0cd\n", 7), {{2, "ab"}, {-1, ""}}},
      {"100000 characters", long_line + "\nz\n", {{100000, long_line}, {1, "z"}, {-1, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_all(c.bytes, c.reads.size()), c.reads);
  }
}

TEST(ToolsReadLine, HandsBackOverlongLinesInPieces) {
  EXPECT_EQ(read_all("abcdefg\nh\n", 4, 4),
            (std::vector<Read>{{4, "abcd"}, {3, "efg"}, {1, "h"}, {-1, ""}}));
  // A line of exactly the longest length is not split.
  EXPECT_EQ(read_all("abcd\nh", 2, 4), (std::vector<Read>{{4, "abcd"}, {-2, "h"}}));
}

TEST(ToolsNextLine, SkipsToTheNextLine) {
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    Read after;  // what read_line finds next
  };
  const Case cases[] = {
      {"rest of a line", "rest of it\nnext\n", 1, {4, "next"}},
      {"empty rest", "\nnext\n", 1, {4, "next"}},
      {"end of file", "", 0, {-1, ""}},
      {"unterminated rest", "abc", 0, {-1, ""}},
      {"zero byte", std::string("a\0b\nnext\n", 9), 0, {1, "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteStream in(c.bytes);
    EXPECT_EQ(util::next_line(in.file), c.result);
    std::string line;
    const int result = util::read_line(in.file, line);
    EXPECT_EQ(Read(result, line), c.after);
  }
}

// Calls `f` and returns what it printed on standard output.
template <typename F>
std::string printed(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

TEST(ToolsPack, NumbersTheUpperTriangleAndReportsBadArguments) {
  struct Case {
    int i, j, n, result;
    const char* message;
  };
  const Case cases[] = {
      {3, 2, 5, 7, ""},
      {2, 3, 5, 7, ""},
      {1, 1, 5, 1, ""},
      {2, 2, 5, 6, ""},
      {3, 3, 5, 10, ""},
      {4, 4, 5, 13, ""},
      {5, 5, 5, 15, ""},
      {1, 5, 5, 5, ""},
      {1, 1, 65535, 1, ""},
      {1, 65535, 65535, 65535, ""},
      {65535, 65535, 65535, 2147450880, ""},
      // Past 65535 the numbers wrap as 32-bit integers do.
      {65536, 65536, 65536, -2147450880, ""},
      // i and j are not compared with n.
      {7, 7, 5, 16, ""},
      {0, 1, 5, -2, "Bad I in IPACK: i=0\n"},
      {-4, 0, 5, -2, "Bad I in IPACK: i=-4\n"},
      {1, -3, 5, -3, "Bad J in IPACK: j=-3\n"},
      {0, 0, 0, -1, "Bad dimension in IPACK\n"},
      {1, 1, -1, -1, "Bad dimension in IPACK\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pack(" << c.i << ", " << c.j << ", " << c.n << ")");
    int result = 0;
    EXPECT_EQ(printed([&] { result = util::pack(c.i, c.j, c.n); }), c.message);
    EXPECT_EQ(result, c.result);
  }
}

TEST(ToolsUnpack, RecoversTheIndicesAndReportsEveryFault) {
  struct Case {
    int n, id, i, j;
    const char* message;
  };
  const Case cases[] = {
      {5, 9, 2, 5, ""},
      {5, 1, 1, 1, ""},
      {5, 15, 5, 5, ""},
      {65535, 2147450880, 65535, 65535, ""},
      {5, 0, 0, 1, "Bad I in UNPACK: i=0 (n=5 id=0)\n"},
      {0, 0, 0, 1, "Bad J in UNPACK: j=1 (n=0 id=0)\nBad I in UNPACK: i=0 (n=0 id=0)\n"},
      {65536, 1, 1, 1, "Error in UNPACK: n=65536 is too big\n"},
      // Beyond the triangle there is no real row; the results are what the
      // wrapping arithmetic gives, and both are reported.
      {5, 16, -2147483647, 1073741840,
       "Error in UNPACK: n=5, id=16\n"
       "Bad J in UNPACK: j=-2147483647 (n=5 id=16)\n"
       "Bad I in UNPACK: i=1073741840 (n=5 id=16)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unpack(n=" << c.n << ", id=" << c.id << ")");
    int i = 99, j = 99;
    EXPECT_EQ(printed([&] { util::unpack(i, j, c.n, c.id); }), c.message);
    EXPECT_EQ(i, c.i);
    EXPECT_EQ(j, c.j);
  }
}

// Packs (i, j), checks it follows the number before it, and unpacks it again.
// Returns false at the first mismatch so that a fault reports once, not a
// million times.
bool round_trip(int i, int j, int n, int expected_id) {
  const int id = util::pack(i, j, n);
  int lo = 0, hi = 0;
  util::unpack(lo, hi, n, id);
  if (id == expected_id && lo == std::min(i, j) && hi == std::max(i, j)) return true;
  ADD_FAILURE() << "n=" << n << " (" << i << ", " << j << "): id " << id << " (expected "
                << expected_id << "), unpacked (" << lo << ", " << hi << ")";
  return false;
}

TEST(ToolsPackUnpack, RoundTripOverEveryElement) {
  for (int n : {1, 2, 3, 5, 17, 300}) {
    SCOPED_TRACE(testing::Message() << "n=" << n);
    const std::string output = printed([&] {
      int next = 1;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          // Row by row, (i, j) with i <= j takes the next number; (j, i) shares it.
          const int id = j >= i ? next++ : util::pack(j, i, n);
          if (!round_trip(i, j, n, id)) return;
        }
    });
    EXPECT_EQ(output, "");
  }
}

TEST(ToolsPackUnpack, RoundTripAtTheLargestDimension) {
  const int n = 65535;
  const std::string output = printed([&] {
    // Every row's first and last element, and every element of the last rows,
    // where the square root is most sensitive.
    long long row_start = 1;
    for (int i = 1; i <= n; ++i) {
      const int last = static_cast<int>(row_start + (n - i));
      if (!round_trip(i, i, n, static_cast<int>(row_start)) || !round_trip(n, i, n, last)) return;
      if (i > n - 200)
        for (int j = i; j <= n; ++j)
          if (!round_trip(j, i, n, static_cast<int>(row_start + (j - i)))) return;
      row_start = last + 1LL;
    }
    EXPECT_EQ(row_start - 1, 2147450880LL);
  });
  EXPECT_EQ(output, "");
}

TEST(ToolsMinMax, IntegerAndSinglePrecision) {
  EXPECT_EQ(util::min(-1, 1), -1);
  EXPECT_EQ(util::max(-1, 1), 1);
  EXPECT_EQ(util::min(INT_MIN, INT_MAX), INT_MIN);
  EXPECT_EQ(util::max(INT_MIN, INT_MAX), INT_MAX);
  EXPECT_EQ(util::fmin(2, 1), 1.0f);
  EXPECT_EQ(util::fmax(2, 1), 2.0f);
  // Both arguments are taken in single precision.
  EXPECT_EQ(util::fmin(0.1, 0.2), 0.1f);
  // Values that differ in double precision but are both zero in single
  // precision compare equal, so the second comes back (a comparison done in
  // double precision would return the first, with the other sign of zero).
  EXPECT_FALSE(std::signbit(util::fmin(-1e-300, 0.0)));
  EXPECT_TRUE(std::signbit(util::fmax(1e-300, -0.0)));
  // Equal arguments give the second: tell them apart by the sign of zero.
  EXPECT_TRUE(std::signbit(util::fmin(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(util::fmin(-0.0f, 0.0f)));
  EXPECT_TRUE(std::signbit(util::fmax(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(util::fmax(-0.0f, 0.0f)));
  // Not a number on either side: the second argument comes back.
  const float nan = std::nanf("");
  EXPECT_EQ(util::fmin(nan, 1.0f), 1.0f);
  EXPECT_EQ(util::fmax(nan, 1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(util::fmin(1.0f, nan)));
  EXPECT_TRUE(std::isnan(util::fmax(1.0f, nan)));
}

}  // namespace
