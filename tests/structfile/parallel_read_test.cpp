// A PDB text read by several threads gives the tree that one thread gives:
// every field of every record, the atoms byte for byte (padding included),
// and the list of atoms with unreadable numbers with its line numbers.  The
// texts are cut into the smallest parts the reader allows, so that part
// boundaries fall everywhere: between the atoms of a residue, between a
// TER or MODEL record and the atoms it ends or begins, among alternate
// locations and among lines that take the residue code of the line before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pdb_fixture.h"
#include "parallel_parts.h"
#include "reader.h"
#include "tree_bytes.h"
#include "scanner.h"

namespace structfile_test {
namespace {

namespace sf = protkit::structfile;

std::string read_all(const std::string& text, const sf::ReadOptions& options) {
  std::vector<pdb_unread> unread;
  std::unique_ptr<pdb_entry, sf::EntryRelease> e(
      sf::read_text(text, "text", options, &unread));
  return test_support::tree_bytes(e.get(), unread);
}

// The selections the reader knows, each read by one thread and by several.
std::vector<sf::ReadOptions> selections() {
  std::vector<sf::ReadOptions> all(6);
  all[1].hetatm = true;
  all[1].water = true;
  all[2].hetatm = true;
  all[2].hydrogens = false;
  all[3].atom_mode = 1;
  all[4].atom_mode = 2;
  all[4].aa_only = 1;
  all[5].hydrogens = false;
  all[5].aa_only = 1;
  for (sf::ReadOptions& o : all) o.failures = o.warnings = nullptr;
  return all;
}

// Large files, which take long under the sanitizers, with fewer selections
// and thread counts.
void expect_same_reads(const std::string& text) {
  const bool large = text.size() > (1u << 20);
  const std::vector<sf::ReadOptions> all = selections();
  for (std::size_t k = 0; k < all.size(); ++k) {
    const sf::ReadOptions& one = all[k];
    if (large && k != 0 && k != 2) continue;
    const std::string alone = read_all(text, one);
    for (int threads : {2, 3, 16}) {
      if (large && threads == 2) continue;
      SCOPED_TRACE("atom_mode " + std::to_string(one.atom_mode) + ", aa_only " +
                   std::to_string(one.aa_only) + ", hetatm " + std::to_string(one.hetatm) +
                   ", water " + std::to_string(one.water) + ", hydrogens " +
                   std::to_string(one.hydrogens) + ", threads " + std::to_string(threads));
      sf::ReadOptions several = one;
      several.threads = threads;
      several.part_bytes = 1;
      const std::string parted = read_all(text, several);
      EXPECT_EQ(parted.size(), alone.size());
      EXPECT_EQ(std::mismatch(parted.begin(), parted.end(), alone.begin(), alone.end()).first -
                    parted.begin(),
                static_cast<std::ptrdiff_t>(parted.size()))
          << "the reads differ first at this byte of their dumps";
    }
  }
}

TEST(ParallelRead, EveryPdbFileOfTheTestDataAndTheFuzzCorpus) {
  std::vector<std::filesystem::path> files;
  for (const char* dir : {PROTKIT_TEST_DATA, PROTKIT_FUZZ_CORPUS})
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
      const std::string ext = f.path().extension().string();
      if (ext == ".pdb" || ext == ".ent" || std::string(dir) == PROTKIT_FUZZ_CORPUS)
        files.push_back(f.path());
    }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 40u);
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const std::string text = read_file(path);
    if (sf::is_mmcif(text) || text.rfind("\x1f\x8b", 0) == 0) continue;  // not read in parts
    expect_same_reads(text);
  }
}

// Lines of every kind the filing depends on, mixed at random: chains that
// change and come back, TER, MODEL and ENDMDL records, waters, hydrogens,
// alternate locations, hybrid-36 serials, blank chains told apart by their
// segments, NUL bytes and blanks in column 18, unreadable coordinates,
// long lines, carriage returns, and CONECT records behind the atoms.
std::string mixed_text(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string text = card("HEADER    TEST") + card("HELIX    1   1 ALA A    1  ALA A    4  1");
  int serial = 1, resnum = 1;
  int model = 1;
  for (int i = 0; i < 600; ++i) {
    const int kind = pick(20);
    std::string line;
    if (kind == 0) {
      line = "TER";
    } else if (kind == 1) {
      line = "ENDMDL";
    } else if (kind == 2) {
      line = "MODEL     " + std::to_string(pick(3) == 0 ? model : ++model);
    } else {
      const char chains[] = "AAAABBC ";
      const char chain = chains[pick(8)];
      if (pick(4) == 0) ++resnum;
      const std::string names[] = {"N", "CA", "C", "O", "CB", "H", "1HB", "OW"};
      const std::string res[] = {"ALA", "GLY", "HOH", "LIG", "TIP3"};
      const char alts[] = "  AB C";
      line = atom_line(serial++, names[pick(8)], alts[pick(6)], res[pick(5)], chain, resnum, ' ',
                       static_cast<float>(pick(100)), 1.5f, -2.25f);
      if (pick(3) == 0) line.replace(0, 6, "HETATM");
      if (pick(10) == 0) line[17] = '\0';
      if (pick(15) == 0) line[17] = ' ';
      if (pick(12) == 0) line.replace(30, 8, "   1.2x ");
      if (pick(10) == 0) line.replace(6, 5, "A0" + std::to_string(100 + pick(800)));
      if (chain == ' ' && line.size() >= 80) line.replace(72, 4, pick(2) == 0 ? "SEGA" : "SEGB");
      if (pick(20) == 0) line += std::string(40, 'x');
    }
    const int end = pick(30);
    text += line + (end == 0 ? "\r" : end == 1 ? "\r\n" : "\n");
  }
  text += "CONECT    1    2    3\nCONECT    4    5\nEND\n";
  return text;
}

TEST(ParallelRead, MixedLinesOfEveryKind) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    expect_same_reads(mixed_text(seed));
  }
}

// The scanner cut in parts finds the record lines, and the lines' numbers,
// that one pass finds, for texts whose lines end every way.
TEST(ParallelRead, ScannerInPartsFindsThePiecesOfOnePass) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const std::string text = mixed_text(seed) + std::string(200, 'y') + "\nATOM  tail";
    for (std::size_t parts : {2u, 5u, 64u}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", parts " + std::to_string(parts));
      sf::Scanner one(text, {"ATOM", "TER", "MODEL", "\n"});
      sf::PartThreads threads(parts);
      sf::Scanner cut(text, {"ATOM", "TER", "MODEL", "\n"}, &threads);
      for (const char* name : {"ATOM", "TER", "MODEL", "\n", "HETATM", "CONECT"}) {
        sf::RecordLine a, b;
        one.set_cursor(0);
        cut.set_cursor(0);
        for (;;) {
          const bool found_a = one.get_record(a, name);
          ASSERT_EQ(found_a, cut.get_record(b, name)) << name;
          if (!found_a) break;
          ASSERT_EQ(std::string(a.text.data()), std::string(b.text.data())) << name;
          ASSERT_EQ(one.record_start(), cut.record_start()) << name;
          ASSERT_EQ(one.line_number(one.record_start()), cut.line_number(cut.record_start()));
        }
      }
    }
  }
}

}  // namespace
}  // namespace structfile_test
