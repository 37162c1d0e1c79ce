// The ATOM/HETATM card text that put_pdb, caord and protkit embed share:
// the two ways of meeting a value wider than its columns.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <limits>
#include <string>

#include "atom_card.h"

namespace {

using protkit::pdbcard::AtomCard;
using protkit::pdbcard::Fit;

// Compares card text with whole expected lines under both fits, then compares the number writer
// put_fixed_bits with std::to_chars. The card tests start from the one card built here and change
// a field or two, so a differing column points at the change. The number test runs each value
// through four precisions and gathers mismatches in one counter, which must end at 0.
AtomCard alanine_ca() {
  AtomCard c;
  c.serial = 2;
  c.name = "CA";
  c.res_name = "ALA";
  c.chain_id = 'A';
  c.res_num = 1;
  c.x = 2.125;
  c.y = 2.0;
  c.z = -3.5;
  c.occupancy = 1.0;
  c.b_factor = 9.99;
  return c;
}

std::string card_text(const AtomCard& c, Fit fit) {
  std::string out = "#";  // appended, not replaced
  protkit::pdbcard::append_atom_card(out, c, fit);
  return out.substr(1);
}

TEST(AtomCard, ColumnsOfBothFits) {
  const std::string want = "ATOM      2  CA  ALA A   1       2.125   2.000  -3.500  1.00  9.99";
  EXPECT_EQ(card_text(alanine_ca(), Fit::widen), want);
  EXPECT_EQ(card_text(alanine_ca(), Fit::stars), want);
}

// Widen lets a long value push the rest of the card right; stars keeps the columns and fills the
// field with asterisks. Under stars the serial may also use the two blanks behind ATOM, seven
// columns in all, so 123456 fits and 12345678 becomes seven asterisks. NaN would fit its eight
// columns, but stars blots it out too.
TEST(AtomCard, WideValuesShiftOrTurnIntoAsterisks) {
  const struct {
    const char* what;
    void (*change)(AtomCard&);
    const char* widen;
    const char* stars;
  } cases[] = {
      {"four-character name and HETATM",
       [](AtomCard& c) {
         c.name = "HG12";
         c.record = "HETATM";
       },
       "HETATM    2 HG12 ALA A   1       2.125   2.000  -3.500  1.00  9.99",
       "HETATM    2 HG12 ALA A   1       2.125   2.000  -3.500  1.00  9.99"},
      {"six-digit serial", [](AtomCard& c) { c.serial = 123456; },
       "ATOM  123456  CA  ALA A   1       2.125   2.000  -3.500  1.00  9.99",
       "ATOM 123456  CA  ALA A   1       2.125   2.000  -3.500  1.00  9.99"},
      {"eight-digit serial", [](AtomCard& c) { c.serial = 12345678; },
       "ATOM  12345678  CA  ALA A   1       2.125   2.000  -3.500  1.00  9.99",
       "ATOM*******  CA  ALA A   1       2.125   2.000  -3.500  1.00  9.99"},
      {"residue number 10000", [](AtomCard& c) { c.res_num = 10000; },
       "ATOM      2  CA  ALA A10000       2.125   2.000  -3.500  1.00  9.99",
       "ATOM      2  CA  ALA A****       2.125   2.000  -3.500  1.00  9.99"},
      {"coordinate -1000", [](AtomCard& c) { c.x = -1000.0; },
       "ATOM      2  CA  ALA A   1    -1000.000   2.000  -3.500  1.00  9.99",
       "ATOM      2  CA  ALA A   1    ********   2.000  -3.500  1.00  9.99"},
      {"coordinate not a number",
       [](AtomCard& c) { c.y = std::numeric_limits<double>::quiet_NaN(); },
       "ATOM      2  CA  ALA A   1       2.125     nan  -3.500  1.00  9.99",
       "ATOM      2  CA  ALA A   1       2.125********  -3.500  1.00  9.99"},
      {"element and charge",
       [](AtomCard& c) {
         c.element = "C";
         c.charge = "1+";
       },
       "ATOM      2  CA  ALA A   1       2.125   2.000  -3.500  1.00  9.99           C1+",
       "ATOM      2  CA  ALA A   1       2.125   2.000  -3.500  1.00  9.99           C1+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AtomCard card = alanine_ca();
    c.change(card);
    EXPECT_EQ(card_text(card, Fit::widen), c.widen);
    EXPECT_EQ(card_text(card, Fit::stars), c.stars);
  }
}

// Each name takes four columns: the four-character one starts in the first, the others here stand
// behind a blank and are cut to three characters, so HG123 ends as a blank and HG1.
TEST(AtomCard, SheetNamesUseTheAtomNameColumns) {
  std::string out;
  protkit::pdbcard::append_atom_name(out, "N");
  protkit::pdbcard::append_atom_name(out, "CA");
  protkit::pdbcard::append_atom_name(out, "OXT1");
  protkit::pdbcard::append_atom_name(out, "HG123");
  EXPECT_EQ(out, " N   CA OXT1 HG1");
}

// The numbers of a card are written from their bits; they must read as
// std::to_chars (and printf) writes them, ties to even included.
std::string reference_fixed(double v, int precision) {
  // The longest finite double has 309 digits before the point; sign, point and three decimals
  // still leave room, so the call cannot run out of space.
  char text[400];
  const auto end =
      std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, precision).ptr;
  return std::string(text, end);
}

// A refusal is caught before text is made from a null end. The right side of && runs only on a
// mismatch, so differ counts them all while their printing stops after five.
void expect_as_to_chars(double v, long& differ) {
  for (int precision = 0; precision <= 3; ++precision) {
    char text[32];
    char* end = protkit::pdbcard::put_fixed_bits(text, v, precision);
    if (end == nullptr) {
      ADD_FAILURE() << "not written: " << v;
      ++differ;
      continue;
    }
    if (std::string(text, end) != reference_fixed(v, precision) && differ++ < 5)
      ADD_FAILURE() << v << " at " << precision << " decimals: " << std::string(text, end)
                    << " against " << reference_fixed(v, precision);
  }
}

TEST(AtomCard, NumbersFromTheirBitsAsToChars) {
  long differ = 0;
  // Around every value the 8.3 layout holds, and the ties (odd sixteenths
  // are halfway between two thousandths).
  for (long k = -1000000; k <= 10000000; k += 7) {
    const float f = static_cast<float>(k) / 1000.0f;
    expect_as_to_chars(f, differ);
    expect_as_to_chars(std::nextafter(f, 1e9f), differ);
    expect_as_to_chars(std::nextafter(f, -1e9f), differ);
  }
  // 1/16 is 0.0625, which goes down to 0.062, and 3/16 is 0.1875, which goes up to 0.188: both to
  // the even digit.
  for (long j = -160000; j <= 160000; ++j)
    expect_as_to_chars(static_cast<double>(j) / 16.0, differ);
  std::mt19937_64 rng(11);
  for (int i = 0; i < 300000; ++i) {
    std::uint64_t bits = rng();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v) || std::fabs(v) >= 4503599627370496.0) continue;  // beyond 2^52: to_chars
    expect_as_to_chars(v, differ);
    expect_as_to_chars(
        std::ldexp(static_cast<double>(rng() % 100000000) - 5e7, -static_cast<int>(rng() % 40)),
        differ);
  }
  // 2.5 without decimals is a tie and gives 2; -1e-310 is subnormal and keeps its sign as -0.000;
  // the last value is 2^52 - 1, just below the bound.
  for (double v :
       {0.0, -0.0, 0.0005, -0.0005, 0.0015, 2.5, -2.5, 1e-300, -1e-310, 4503599627370495.0})
    expect_as_to_chars(v, differ);
  EXPECT_EQ(differ, 0);
  char text[32];
  // A null result means not written: at 2^52, for infinity and for four decimals, so a caller
  // needs another way for these.
  EXPECT_EQ(protkit::pdbcard::put_fixed_bits(text, 4503599627370496.0, 3), nullptr);
  EXPECT_EQ(protkit::pdbcard::put_fixed_bits(text, std::numeric_limits<double>::infinity(), 3),
            nullptr);
  EXPECT_EQ(protkit::pdbcard::put_fixed_bits(text, 1.5, 4), nullptr);
}

}  // namespace
