// The ATOM/HETATM card text that put_pdb, caord and protkit embed share:
// the two ways of meeting a value wider than its columns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "atom_card.h"

namespace {

using protkit::pdbcard::AtomCard;
using protkit::pdbcard::Fit;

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

TEST(AtomCard, WideValuesShiftOrTurnIntoAsterisks) {
  const struct {
    const char* what;
    void (*change)(AtomCard&);
    const char* widen;
    const char* stars;
  } cases[] = {
      {"four-character name and HETATM", [](AtomCard& c) { c.name = "HG12"; c.record = "HETATM"; },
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
      {"coordinate not a number", [](AtomCard& c) { c.y = std::numeric_limits<double>::quiet_NaN(); },
       "ATOM      2  CA  ALA A   1       2.125     nan  -3.500  1.00  9.99",
       "ATOM      2  CA  ALA A   1       2.125********  -3.500  1.00  9.99"},
      {"element and charge", [](AtomCard& c) { c.element = "C"; c.charge = "1+"; },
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

TEST(AtomCard, SheetNamesUseTheAtomNameColumns) {
  std::string out;
  protkit::pdbcard::append_atom_name(out, "N");
  protkit::pdbcard::append_atom_name(out, "CA");
  protkit::pdbcard::append_atom_name(out, "OXT1");
  protkit::pdbcard::append_atom_name(out, "HG123");
  EXPECT_EQ(out, " N   CA OXT1 HG1");
}

}  // namespace
