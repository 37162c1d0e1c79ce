// aa_code31 and aa_code13: the name tables and their boundaries.
#include <protkit/structfile.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the lookups between residue names and one-letter codes in each direction, then chains
// them: a name goes to its code and back to the main name of that code. A text longer than one
// name counts only as a run of neighbouring names, so ALAALB gives A but ALAX gives X.
TEST(ResidueCodes, NamesToCodes) {
  struct Case {
    const char* name;
    char code;
  };
  const Case cases[] = {
      {"", 'X'},     {"A", 'X'},   {"GL", 'X'},     {"UNK", 'U'},  {"XXX", 'X'}, {"PTR", 'X'},
      {"GAS", 'X'},  {"LAA", 'X'},  // only across entry boundaries
      {"PR0", 'P'},  {"PRO", 'P'}, {"pro", 'X'},    {"ala", 'X'},  {" CA", 'X'}, {"ALAALB", 'A'},
      {"ALAX", 'X'}, {"HYP", 'P'}, {"ASX", 'B'},    {"GLX", 'Z'},  {"TRY", 'W'}, {"ILU", 'I'},
      {"CYX", 'C'},  {"VAL", 'V'}, {"UNKXXX", 'U'}, {"XXXA", 'X'}, {"MSE", 'X'}, {"DA", 'X'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(aa_code31(c.name), c.code);
  }
  EXPECT_EQ(aa_code31(nullptr), 'X');
}

TEST(ResidueCodes, CodesToNames) {
  struct Case {
    int code;
    const char* name;
  };
  // 200 and -56 have the same lowest byte, 0xC8, as a char may be signed or not; both give XXX.
  const Case cases[] = {
      {'A', "ALA"}, {'J', "JJJ"}, {'O', "OOO"},         {'U', "UNK"}, {'X', "XXX"},
      {'Z', "GLX"}, {'a', "XXX"}, {'@', "XXX"},         {'[', "XXX"}, {0, "XXX"},
      {200, "XXX"}, {-56, "XXX"}, {0x100 + 'C', "CYS"},  // only the lowest byte counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(aa_code13(c.code), c.name);
  }
}

TEST(ResidueCodes, EveryNameComesBackAsTheNameOfItsCode) {
  const std::string names =
      "ALAALBARGASNASPASXCYSCYHCSHCSSCYXGLNGLUGLXGLYHISILEILULEULYSMETPHEPROPR0PRZHYPSERTHRTRPTRYTY"
      "RVALUNKXXX";
  const std::string canonical =
      "ALAALAARGASNASPASXCYSCYSCYSCYSCYSGLNGLUGLXGLYHISILEILELEULYSMETPHEPROPROPROPROSERTHRTRPTRPTY"
      "RVALUNKXXX";
  // The two strings run in parallel, three letters a name: at 3, ALB becomes A and must come back
  // as ALA.
  for (std::size_t i = 0; i < names.size(); i += 3) {
    const std::string name = names.substr(i, 3);
    SCOPED_TRACE(name);
    EXPECT_EQ(aa_code13(aa_code31(name.c_str())), canonical.substr(i, 3));
  }
}

}  // namespace
