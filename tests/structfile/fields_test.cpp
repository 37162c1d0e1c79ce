// The field readers: numbers as the general parser reads them, the float
// nearest to the text, words and widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "fields.h"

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

TEST(Fields, Numbers) {
  struct Case {
    const char* text;
    int width;
    bool read;
    int value;
    std::size_t used;
  };
  const Case ints[] = {
      {"  42x", kNoWidth, true, 42, 4},       {"+7", kNoWidth, true, 7, 2},
      {"-2147483648", kNoWidth, true, -2147483648, 11}, {"2147483648", kNoWidth, false, 0, 0},
      {"99999999999999999999", kNoWidth, false, 0, 0},  {"  12345", 4, true, 1234, 6},
      {"-123", 3, true, -12, 3},              {"-", kNoWidth, false, 0, 0},
      {"   ", kNoWidth, false, 0, 0},         {"\t\r 5", kNoWidth, true, 5, 4},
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
      {"  1.5e2 ", true, 150.0f, 7},  {"-.25", true, -0.25f, 4},   {"3.", true, 3.0f, 2},
      {"1.5e", true, 1.5f, 3},        {"inf", false, 0.0f, 0},     {"nan", false, 0.0f, 0},
      {".", false, 0.0f, 0},          {"1e39", false, 0.0f, 0},    {"12.5-3.25", true, 12.5f, 4},
      {"+16777217", true, 16777216.0f, 9},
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
