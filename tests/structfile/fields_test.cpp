// The field readers: numbers as the general parser reads them, the float
// nearest to the text, words and widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "fields.h"
#include "layout_fields.h"
#include "scanner.h"

namespace {

using namespace protkit::structfile;

// The short-decimal path must give exactly what std::from_chars gives.
TEST(Fields, FloatsAreTheNearestToTheirText) {
  std::mt19937 rng(7);
  for (int i = 0; i < 200000; ++i) {
    const int decimals = static_cast<int>(rng() % 12);
    const int digits = 1 + static_cast<int>(rng() % 10);
    std::string text = (rng() % 2) ? "-" : "";
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + rng() % 10);
    if (decimals > 0) text.insert(text.size() - std::min<std::size_t>(decimals, digits), ".");
    SCOPED_TRACE(text);
    float expected = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const char* p = text.c_str();
    float got = 1.0f;
    ASSERT_TRUE(read_float(p, got));
    ASSERT_EQ(p, text.c_str() + text.size());
    ASSERT_EQ(std::signbit(got), std::signbit(expected));
    ASSERT_EQ(got, expected);
  }
}

// scaled_float multiplies by the double nearest to 10^-decimals where one
// float division would do; for every mantissa and count of decimals it
// takes, both round to the same float.
TEST(Fields, ScaledFloatEqualsTheQuotientForEveryMantissa) {
  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  for (int decimals = 0; decimals <= 10; ++decimals) {
    SCOPED_TRACE(decimals);
    long differ = 0;
    for (std::uint32_t m = 0; m <= (1u << 24); ++m)
      if (scaled_float(m, decimals) != static_cast<float>(m) / kPowers[decimals]) ++differ;
    EXPECT_EQ(differ, 0);
  }
}

// The text of value / 10^decimals right-aligned in `width` columns, as
// "%8.3f" and "%6.2f" write it.
std::string fixed_text(long value, int decimals, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() <= static_cast<std::size_t>(decimals))
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  if (value < 0) digits.insert(0, "-");
  return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(digits.size(), width),
                     ' ') +
         digits;
}

// Every text of the two number layouts of an ATOM record reads as
// read_float reads the field alone, and as std::from_chars reads it.
template <int Width, int Point>
void check_every_fixed_text(long lowest, long highest) {
  constexpr int decimals = Width - Point - 1;
  long differ = 0;
  for (long v = lowest; v <= highest; ++v) {
    // Something that read_float would read on into stands behind the field.
    std::string text = fixed_text(v, decimals, Width) + "9";
    float got = 1.0f;
    if (!read_fixed_field<Width, Point>(text.c_str(), got)) {
      ADD_FAILURE() << "not read: '" << text << "'";
      return;
    }
    text.pop_back();
    const char* p = text.c_str();
    float expected = 2.0f;
    ASSERT_TRUE(read_float(p, expected)) << text;
    float parsed = 3.0f;
    const char* start = text.c_str() + text.find_first_not_of(' ');
    std::from_chars(start, text.c_str() + text.size(), parsed);
    if (got != expected || std::signbit(got) != std::signbit(expected) || got != parsed) {
      if (differ++ < 5)
        ADD_FAILURE() << "'" << text << "' read as " << got << ", read_float " << expected;
    }
  }
  EXPECT_EQ(differ, 0);
}

TEST(Fields, FixedFieldsReadEveryTextOfTheirLayoutAsReadFloat) {
  check_every_fixed_text<8, 4>(-999999, 9999999);
  check_every_fixed_text<6, 3>(-9999, 99999);
}

// What read_fixed_field must do, written the plain way: the point in its
// column, every column behind it a digit, and before it blanks, a sign and
// digits that read_float reads to the point.
template <int Width, int Point>
bool reference_fixed(const std::string& field, float& out) {
  if (field[Point] != '.') return false;
  for (int i = Point + 1; i < Width; ++i)
    if (!is_digit(field[i])) return false;
  for (int i = 0; i < Point; ++i)
    if (!is_blank(field[i]) && field[i] != '-' && field[i] != '+' && !is_digit(field[i]))
      return false;
  const char* p = field.c_str();
  float value = 0.0f;
  if (!read_float(p, value) || p != field.c_str() + Width) return false;
  out = value;
  return true;
}

// Random texts of the characters that matter, every one compared with the
// plain reading.
template <int Width, int Point>
void check_random_fixed_texts() {
  // Besides blanks, signs and the point: the neighbours of the digits, other
  // white space, and a byte above 127 (negative as a char).
  static const char alphabet[] = " -+.e\t\r\v\x85/:,";
  std::mt19937 rng(5);
  long accepted = 0;
  for (int n = 0; n < 2000000; ++n) {
    std::string field(Width, ' ');
    for (char& c : field) {
      // Mostly blanks and digits, as in files, so that many texts read.
      const unsigned r = rng() % 64;
      c = r < 16 ? ' ' : r < 52 ? static_cast<char>('0' + r % 10) : alphabet[r - 52];
    }
    if (rng() % 2) field[Point] = '.';
    float expected = 7.0f, got = 7.0f;
    const bool reads = reference_fixed<Width, Point>(field, expected);
    const std::string text = field + "1";  // read alone, whatever follows
    ASSERT_EQ((read_fixed_field<Width, Point>(text.c_str(), got)), reads) << "'" << field << "'";
    ASSERT_EQ(got, expected) << "'" << field << "'";
    ASSERT_EQ(std::signbit(got), std::signbit(expected)) << "'" << field << "'";
    accepted += reads;
  }
  EXPECT_GT(accepted, 10000);
}

TEST(Fields, FixedFieldsReadRandomTextsAsThePlainReading) {
  check_random_fixed_texts<8, 4>();
  check_random_fixed_texts<6, 3>();
}

// A random character of the kinds that matter around the integer and name
// fields: mostly blanks and digits, then letters, signs, other white space,
// NUL bytes and the neighbours of the digits.
char random_column(std::mt19937& rng) {
  static const char others[] = {'-', '+', '\t', '\r', '\0', '/', ':', '\'', 'A', 'h'};
  const unsigned r = rng() % 64;
  if (r < 24) return ' ';
  if (r < 48) return static_cast<char>('0' + r % 10);
  if (r < 56) return static_cast<char>('A' + r % 26);
  return others[r % sizeof others];
}

// Record lines of random columns 5-30, half of them first written in the
// layout (serial, name, residue number) and then changed in a column or
// two: the layout readers take only what the general readers read, and
// read it the same.
TEST(Fields, LayoutFieldsReadAsTheGeneralReaders) {
  std::mt19937 rng(11);
  long serials = 0, names = 0, residues = 0;
  for (int n = 0; n < 1000000; ++n) {
    char line[kRecordColumns + 1 + 16] = {};
    std::memset(line, ' ', kRecordColumns);
    const bool hetatm = rng() % 2 != 0;
    std::memcpy(line, hetatm ? "HETATM" : "ATOM  ", 6);
    if (rng() % 2 != 0) {
      char text[40];
      std::snprintf(text, sizeof text, "%5d %-4s ALA A%4d", static_cast<int>(rng() % 100000),
                    std::string(1 + rng() % 4, static_cast<char>('A' + rng() % 26)).c_str(),
                    static_cast<int>(rng() % 10000));
      std::memcpy(line + 6, text, std::strlen(text));
      if (rng() % 2 != 0) line[12] = ' ';  // a short name behind its blank
      for (unsigned k = rng() % 3; k > 0; --k) line[4 + rng() % 26] = random_column(rng);
    } else {
      for (int c = 4; c < 30; ++c) line[c] = random_column(rng);
    }
    int fast = 77, general = 77;
    const char* p = line + (hetatm ? 6 : 4);
    if (read_layout_serial(line, hetatm, fast)) {
      ASSERT_TRUE(read_int(p, general)) << line;
      ASSERT_EQ(fast, general) << line;
      ++serials;
    } else {
      ASSERT_EQ(fast, 77) << line;
    }
    fast = general = 77;
    p = line + 22;
    if (read_layout_residue_number(line, fast)) {
      ASSERT_TRUE(read_int(p, general, 4)) << line;
      ASSERT_EQ(fast, general) << line;
      ++residues;
    } else {
      ASSERT_EQ(fast, 77) << line;
    }
    char fast_name[5] = {}, general_name[5] = {};
    if (read_layout_atom_name(line, fast_name)) {
      ASSERT_TRUE(read_atom_name(line + 12, general_name)) << line;
      ASSERT_EQ(std::memcmp(fast_name, general_name, sizeof fast_name), 0) << line;
      ++names;
    }
  }
#if defined(__SSE2__)
  EXPECT_GT(serials, 200000);
  EXPECT_GT(residues, 200000);
  EXPECT_GT(names, 200000);
#else
  // Without SSE2 the layout readers take nothing, and the general reading
  // does it all.
  EXPECT_EQ(serials, 0);
  EXPECT_EQ(residues, 0);
  EXPECT_EQ(names, 0);
#endif
}

TEST(Fields, FixedFieldsTakeOnlyTheLayout) {
  struct Case {
    const char* text;  // the field, then what follows it
    bool read;
    float value;
  };
  const Case cases[] = {
      {"  12.345 ", true, 12.345f}, {"-999.999 ", true, -999.999f}, {"    .500 ", true, 0.5f},
      {"   -.500 ", true, -0.5f},   {"  +1.000 ", true, 1.0f},      {"\t  1.000 ", true, 1.0f},
      {"  -0.000 ", true, -0.0f},   {"  12.345.", true, 12.345f},   {"12345678 ", false, 0},
      {"  12 345 ", false, 0},      {"  12.34  ", false, 0},        {"  12.3 4 ", false, 0},
      {"  1-2.345", false, 0},      {" - 2.345 ", false, 0},        {"  --.345 ", false, 0},
      {"     .   ", false, 0},      {"  ab.345 ", false, 0},        {"  1e.345 ", false, 0},
      {"  12,345 ", false, 0},      {"1.2.3456 ", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float got = 42.0f;
    EXPECT_EQ((read_fixed_field<8, 4>(c.text, got)), c.read);
    if (c.read) {
      EXPECT_EQ(got, c.value);
      EXPECT_EQ(std::signbit(got), std::signbit(c.value));
    } else {
      EXPECT_EQ(got, 42.0f);
    }
  }
}

TEST(Fields, Numbers) {
  struct Case {
    const char* text;
    int width;
    bool read;
    int value;
    std::size_t used;
  };
  const Case ints[] = {
      {"  42x", kNoWidth, true, 42, 4},
      {"+7", kNoWidth, true, 7, 2},
      {"-2147483648", kNoWidth, true, -2147483648, 11},
      {"2147483648", kNoWidth, false, 0, 0},
      {"99999999999999999999", kNoWidth, false, 0, 0},
      {"  12345", 4, true, 1234, 6},
      {"-123", 3, true, -12, 3},
      {"-", kNoWidth, false, 0, 0},
      {"   ", kNoWidth, false, 0, 0},
      {"\t\r 5", kNoWidth, true, 5, 4},
  };
  for (const Case& c : ints) {
    SCOPED_TRACE(c.text);
    const char* p = c.text;
    int value = 0;
    EXPECT_EQ(read_int(p, value, c.width), c.read);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(static_cast<std::size_t>(p - c.text), c.used);
  }
  struct FloatCase {
    const char* text;
    bool read;
    float value;
    std::size_t used;
  };
  const FloatCase floats[] = {
      {"  1.5e2 ", true, 150.0f, 7}, {"-.25", true, -0.25f, 4},
      {"3.", true, 3.0f, 2},         {"1.5e", true, 1.5f, 3},
      {"inf", false, 0.0f, 0},       {"nan", false, 0.0f, 0},
      {".", false, 0.0f, 0},         {"1e39", false, 0.0f, 0},
      {"12.5-3.25", true, 12.5f, 4}, {"+16777217", true, 16777216.0f, 9},
  };
  for (const FloatCase& c : floats) {
    SCOPED_TRACE(c.text);
    const char* p = c.text;
    float value = 0.0f;
    EXPECT_EQ(read_float(p, value), c.read);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(static_cast<std::size_t>(p - c.text), c.used);
  }
}

TEST(Fields, Words) {
  char word[5] = "zzzz";
  const char* p = "  ABCDEFG HI";
  ASSERT_TRUE(read_word(p, word, sizeof word));
  EXPECT_STREQ(word, "ABCD");  // the rest of the word is passed over
  EXPECT_STREQ(p, " HI");
  p = "ABCDEF";
  ASSERT_TRUE(read_word(p, word, sizeof word, 3));
  EXPECT_STREQ(word, "ABC");
  EXPECT_STREQ(p, "DEF");
  p = "   ";
  EXPECT_FALSE(read_word(p, word, sizeof word));
  char name[5] = {};
  EXPECT_TRUE(read_atom_name(" CA  ", name));
  EXPECT_STREQ(name, "CA");
  EXPECT_TRUE(read_atom_name("HD21", name));
  EXPECT_STREQ(name, "HD21");
  EXPECT_TRUE(read_atom_name(" OXTX", name));  // at most 3 from the column after a blank
  EXPECT_STREQ(name, "OXT");
}

}  // namespace
