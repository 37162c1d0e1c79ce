// Any bytes at all must leave the reader well-defined: NUL bytes, binary
// data, lines of any length.  The sanitizer build checks every access.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "pdb_fixture.h"

namespace {

using namespace structfile_test;

std::string random_bytes(std::mt19937& rng, std::size_t n, const std::string& alphabet = "") {
  std::string s(n, '\0');
  for (char& c : s)
    c = alphabet.empty() ? static_cast<char>(rng() & 0xff) : alphabet[rng() % alphabet.size()];
  return s;
}

// Read, then write what was read and read that too.
void survives(const std::string& text) {
  Entry e = read_text(text, -1, 0);
  ASSERT_TRUE(e);
  for (int i = 0; i < e->nchains; ++i) {
    const pdb_chain& c = e->chains[i];
    ASSERT_GE(c.natoms, 0);
    ASSERT_NE(c.sequence, nullptr);
    ASSERT_LE(static_cast<int>(std::strlen(c.sequence)), c.nres);
  }
  testing::internal::CaptureStderr();  // wide values make warnings
  const std::string out = written(*e);
  testing::internal::GetCapturedStderr();
  Entry again = read_text(out);
  ASSERT_TRUE(again);
}

TEST(Garbage, FixedShapes) {
  const std::string atom = atom_line(1, "CA", ' ', "ALA", 'A', 1);
  const std::string cases[] = {
      std::string(1 << 20, 'A'),         // one huge line
      std::string(1 << 16, '\n'),        // only line ends
      std::string(1000, '\0'),           // only NUL bytes
      "ATOM" + std::string(5000, '\0'),  // record name, then NULs
      [] {
        static const char with_nul[] = "ATOM\0\0  1  CA  ALA A   1      1.0 2.0 3.0";
        return std::string(with_nul, sizeof with_nul - 1);
      }(),
      "ATOM",  // a record name and nothing else
      "CONECT",
      "HELIX 99999999999999999999999999 ABCDEFGHIJKLMNOPQRSTUVWXYZ" + std::string(200, 'Z'),
      "SHEET  -2147483648 A 2147483647 XXX -99999999999999",
      "ATOM  99999999999 ABCDE ALA A99999   1e39 -1e39 nan inf 1e-50\n" + atom,
      "ATOM      1  CA  ALA A   1    1e30000000000000000000000000000000000000000000000\n",
      "REMARK   2 RESOLUTION." + std::string(100, '9'),
      "MODEL\nTER\nTER\nENDMDL\nENDMDL\nATOM\nTER\nATOM\nCONECT    1    1    1    1    1    1    1 "
      "   1\n",
      atom + "CONECT    1" + std::string(100, ' ') + "1\n" +
          "CONECT    1         -1   -1   -1   -1   -1   -1\n",
      std::string("\r\n\r\n\t\v\f ATOM\r") + atom,
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 60));
    survives(text);
  }
}

TEST(Garbage, RandomBytes) {
  std::mt19937 rng(20261218);
  const std::string record_chars = "ATOMHEXLSCNDRFBQ0123456789.-+ \n\r\t\0";
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::string text;
    // Mix real-looking records with binary noise of any length.
    for (int piece = 0; piece < 20; ++piece) {
      switch (rng() % 4) {
        case 0:
          text += random_bytes(rng, rng() % 300);
          break;
        case 1:
          text += random_bytes(rng, rng() % 120, record_chars);
          break;
        case 2:
          text += atom_line(static_cast<int>(rng() % 100), "CA", 'A', "GLY", 'A' + rng() % 3,
                            rng() % 50);
          break;
        default: {
          const char* names[] = {"ATOM  ", "HELIX ", "SHEET ", "TURN  ", "SSBOND",
                                 "CONECT", "TER   ", "MODEL ", "ENDMDL", "REMARK   2 RESOLUTION.",
                                 "COMPND", "HEADER"};
          text += names[rng() % 12] + random_bytes(rng, rng() % 90, record_chars) + "\n";
        }
      }
    }
    survives(text);
  }
}

}  // namespace

namespace {

// Real files with odd shapes: CRLF line ends, lines of 200 characters,
// serial numbers past 99999, residue numbers reaching column 27, broken
// entries.
TEST(Garbage, OddRealFiles) {
  struct Case {
    const char* file;
    int natoms;
  };
  const Case cases[] = {
      {"WIN_nmr_neopetrosiamide.pdb", 8976},
      {"rosetta_model.pdb", 1871},
      {"xl_serial.pdb", 4},
      {"5digitResid.pdb", 5},
      {"a_structure.pdb", -1},
      {"incomplete.pdb", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Built by appending: GCC 12's link-time optimiser misreads the
    // temporary of a chained + here as an overflow (-Wstringop-overflow).
    std::string path = PROTKIT_TEST_DATA;
    path.append("/").append(c.file);
    const std::string text = read_file(path);
    ASSERT_FALSE(text.empty());
    survives(text);
    Entry e = read_data(c.file, -1);
    ASSERT_TRUE(e);
    int natoms = 0;
    for (int i = 0; i < e->nchains; ++i) natoms += e->chains[i].natoms;
    if (c.natoms >= 0) {
      EXPECT_EQ(natoms, c.natoms);
    }
  }
}

}  // namespace
