// The in-memory scanner against the stream it stands for: the same searches
// over the same bytes, one through fgets/fseek/ftell on a file, one through
// the scanner, must find the same record lines and leave the same cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "scanner.h"

namespace {

using protkit::structfile::RecordLine;
using protkit::structfile::Scanner;

// The record scanner written plainly over a C stream.
struct StreamScanner {
  std::FILE* file;
  long lastpos = 0;

  bool get_record(char (&line)[81], const char* name) {
    if (std::ftell(file) != lastpos) std::fseek(file, lastpos, SEEK_SET);
    for (;;) {
      if (std::fgets(line, sizeof line, file) == nullptr) return false;
      if (std::strncmp(line, name, std::strlen(name)) == 0) break;
    }
    if (char* end = std::strchr(line, '\n')) *end = '\0';
    for (std::size_t i = std::strlen(line); i < 72; ++i) line[i] = ' ';
    line[72] = '\0';
    lastpos = std::ftell(file);
    return true;
  }
};

TEST(Scanner, FindsWhatTheStreamFinds) {
  const char* names[] = {"ATOM",  "TER",    "HELIX", "REMARK", "CONECT",
                         "MODEL", "ENDMDL", "A",     "HETATM"};
  const char* pieces[] = {"ATOM  ", "TER", "HELIX ", "REMARK   2", "CONECT", "MODEL", "ENDMDL",
                          "HETATM", "\n",  "\r\n",   "(NUL)",      " ",      "xyz"};
  std::mt19937 rng(42);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Every other file without carriage returns and NUL bytes, as most
    // files are: the scanner cuts those on a shorter way.
    const bool plain = round % 2 == 0;
    std::string data;
    while (data.size() < 3000) {
      if (rng() % 4 == 0) {
        // A line of 79 to 81 columns, which the scanner cuts on its own way
        // when it has exactly 80 and neither a carriage return nor a NUL
        // byte; sometimes a NUL byte stands in it, or a carriage return in
        // front of its line feed (the stream here knows no other kind).
        std::string line = std::string(names[rng() % 3]) + "  ";
        line += std::string(79 + rng() % 3 - line.size(), static_cast<char>('0' + rng() % 10));
        if (!plain && rng() % 2 == 0) {
          if (rng() % 2 == 0)
            line[rng() % line.size()] = '\0';
          else
            line.back() = '\r';
        }
        data += line + "\n";
        continue;
      }
      if (rng() % 3 == 0) {
        data +=
            std::string(rng() % 200, static_cast<char>('a' + rng() % 3));  // runs beyond 80 columns
      } else {
        const std::size_t k = rng() % (sizeof pieces / sizeof *pieces);
        if (plain && (k == 9 || k == 10)) continue;
        if (k == 10) {  // a NUL byte
          data += '\0';
        } else {
          data += pieces[k];
        }
      }
      if (rng() % 4 == 0) data += '\n';
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(data.data(), 1, data.size(), file);
    StreamScanner stream{file};
    Scanner scanner(data, {"ATOM", "TER", "REMARK"});
    std::size_t saved = 0;
    for (int step = 0; step < 60; ++step) {
      const char* name = names[rng() % (sizeof names / sizeof *names)];
      if (rng() % 8 == 0) {  // the lookahead: note the cursor, search, put it back
        saved = scanner.cursor();
        ASSERT_EQ(static_cast<long>(saved), stream.lastpos);
      }
      char expected[81];
      RecordLine got;
      const bool found = stream.get_record(expected, name);
      // Every other search by the name's list, as a reading loop does it.
      const bool listed = step % 2 == 1;
      ASSERT_EQ(
          listed ? scanner.get_record(got, scanner.list_of(name)) : scanner.get_record(got, name),
          found)
          << name << (listed ? " by its list" : "");
      if (found) {
        ASSERT_EQ(std::string(got.text.data(), 72), std::string(expected, 72)) << name;
      }
      ASSERT_EQ(static_cast<long>(scanner.cursor()), stream.lastpos) << name;
      if (rng() % 8 == 0) {
        scanner.set_cursor(saved);
        stream.lastpos = static_cast<long>(saved);
      }
    }
    std::fclose(file);
  }
}

// A carriage return that no line feed follows ends a line (old Mac files);
// the line numbers count such lines too.
TEST(Scanner, CarriageReturnAloneEndsALine) {
  const std::string data = "ATOM  1\rATOM  2\r\nTER\rATOM  3\r";
  Scanner scanner(data, {"ATOM", "TER"});
  RecordLine line;
  const std::string blanks(72, ' ');
  ASSERT_TRUE(scanner.get_record(line, "ATOM"));
  EXPECT_EQ(std::string(line.text.data()), "ATOM  1" + blanks.substr(7));
  EXPECT_EQ(scanner.line_number(scanner.record_start()), 1u);
  ASSERT_TRUE(scanner.get_record(line, "ATOM"));
  EXPECT_EQ(std::string(line.text.data()),
            "ATOM  2\r" + blanks.substr(8));  // in front of a line feed
  EXPECT_EQ(scanner.line_number(scanner.record_start()), 2u);
  ASSERT_TRUE(scanner.get_record(line, "TER"));
  EXPECT_EQ(scanner.line_number(scanner.record_start()), 3u);
  ASSERT_TRUE(scanner.get_record(line, "ATOM"));
  EXPECT_EQ(std::string(line.text.data()), "ATOM  3" + blanks.substr(7));  // at the end of the file
  EXPECT_EQ(scanner.line_number(scanner.record_start()), 4u);
  EXPECT_EQ(scanner.line_number(0), 1u);  // counting again from the start
  EXPECT_FALSE(scanner.get_record(line, "ATOM"));
}

}  // namespace
