// textflip: prints the lines of "text.dat" as columns: output line k holds
// the k-th character of every input line, with a blank where a line is too
// short.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "util.h"

namespace {

constexpr char usage[] =
    "Usage: textflip\n"
    "Reads \"text.dat\" in the current directory up to its first empty line (a\n"
    "zero byte also ends the text) and prints it transposed: output line k holds\n"
    "character k of every input line, in input order, with a blank where a line\n"
    "is shorter.  The output ends with the first column that no line reaches,\n"
    "printed as blanks, or after column 2000.  A last line without a newline is\n"
    "left out.\n"
    "At most 2000 lines of at most 2000 characters are taken; larger input is\n"
    "refused with a message and nothing is printed.\n"
    "Exit status: 1 after printing, 2 when \"text.dat\" cannot be opened or read,\n"
    "3 when the input is larger than 2000 lines or 2000 characters in a line.\n";

constexpr char input_path[] = "text.dat";
constexpr std::size_t table_rows = 2000;
constexpr std::size_t table_columns = 2000;
constexpr int status_printed = 1;
constexpr int status_too_large = 3;

// Reads the lines that will be printed: up to the first empty line or the
// end of the text.  The whole input is checked before anything is printed,
// so refused input leaves standard output empty.
std::vector<std::string> read_rows(std::FILE* in) {
  std::vector<std::string> rows;
  std::string line;
  while (util::read_line(in, line) > 0) {
    if (rows.size() == table_rows)
      throw util::failure(status_too_large,
                          "text.dat has more than 2000 lines; nothing was printed");
    if (line.size() > table_columns)
      throw util::failure(status_too_large, "line " + std::to_string(rows.size() + 1) +
                                                " of text.dat has " + std::to_string(line.size()) +
                                                " characters, more than 2000; nothing was printed");
    rows.push_back(line);
  }
  util::check_input(in, input_path);
  return rows;
}

int flip(int, char**) {
  util::file_ptr in = util::open_input(input_path);
  const std::vector<std::string> rows = read_rows(in.get());
  for (std::size_t column = 0; column < table_columns; ++column) {
    bool reached = false;
    for (const std::string& row : rows) {
      if (column < row.size()) {
        std::putchar(static_cast<unsigned char>(row[column]));
        reached = true;
      } else {
        std::putchar(' ');
      }
    }
    std::putchar('\n');
    if (!reached) break;
  }
  return status_printed;
}

}  // namespace

int main(int argc, char** argv) { return util::run("textflip", usage, argc, argv, flip); }
