// The four file tools run as built, each in a fresh scratch directory, on a
// table of cases: the files given, the arguments, and the exit status,
// standard output, standard error and the files found afterwards.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sandbox.h"

namespace {

using tools_test::Files;
using tools_test::Outcome;
using tools_test::Sandbox;

// Compares what four command-line programs print, return and leave on disk with exact expected
// values. Three builder functions describe the runs as Case values, all_cases joins them, and
// gtest makes one ToolsRun test of each. That test sets up the files, directories and links of its
// case, looks the program up by name, runs it, and then compares the outcome and the complete
// contents of the directory. Two separate tests cover the help flags and a standard output that
// cannot be written.
const std::map<std::string, std::string>& programs() {
  // The keys are the names that Case::program holds and that the usage texts start with; the paths
  // are macros set by the build. The map is built on the first call and lives on, so the returned
  // reference stays valid.
  static const std::map<std::string, std::string> paths = {
      {"blockpick", PROTKIT_BLOCKPICK},
      {"blockcleave", PROTKIT_BLOCKCLEAVE},
      {"modelcleave", PROTKIT_MODELCLEAVE},
      {"textflip", PROTKIT_TEXTFLIP},
  };
  return paths;
}

// One run and all it should leave behind. The cases fill it by position, so a new field belongs at
// the end, with a default, or every case has to change.
struct Case {
  std::string name;
  std::string program;
  std::vector<std::string> args;
  Files given;   // files in the directory before the run
  Outcome want;  // exit status, standard output, standard error
  // Empty when the run should change nothing, as in the cases where an input is refused or
  // missing.
  Files made;    // files the run leaves besides the given ones (or given ones it changes)
  // The defaults of this field and the next let most cases stop after `made`. A case with links
  // but no directories still has to give an empty {} here.
  std::vector<std::string> dirs = {};                           // directories made before the run
  std::vector<std::pair<std::string, std::string>> links = {};  // name -> target, made before
};

// gtest prints a failing parameter through this operator, which it finds because it stands in the
// same namespace as Case. Without it the message would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// Each string followed by a newline.
std::string lines(std::initializer_list<std::string> texts) {
  // The last string gets its newline too: {"a", "b"} gives "a\nb\n". Cases about an unterminated
  // last line therefore write their text as a plain literal.
  std::string joined;
  for (const std::string& t : texts) joined += t + "\n";
  return joined;
}

std::string repeat(const std::string& text, int times) {
  // Stays empty when `times` is 0 or less. Calls can be nested, as flip_cases does to repeat a row
  // that is itself made of repeated blanks.
  std::string joined;
  for (int k = 0; k < times; ++k) joined += text;
  return joined;
}

// The end of the message is the system's text for a missing file. Outcomes are compared whole, so
// the wording, the spacing and the final newline all count.
std::string not_found(const std::string& program, const std::string& file) {
  return program + ": cannot open " + file + ": No such file or directory\n";
}

// `input` is the name as typed on the command line and `output` the fixed name the program writes
// to. They can differ for one and the same file, as with "./seed.aln" and "seed.aln".
std::string is_output(const std::string& program, const std::string& input,
                      const std::string& output) {
  return program + ": cannot read " + input + ": it is the output file " + output +
         ", which would be emptied before it is read; copy or rename it first\n";
}

std::string zero_byte(const std::string& program, const std::string& file, int line) {
  return program + ": stopped at a zero byte in line " + std::to_string(line) + " of " + file +
         ": the input is not text; the output holds the lines before it\n";
}

// Shared by both block programs, which split it differently: blockpick keeps the three lines of
// block 2, while blockcleave puts block 1 in the head and the other two blocks in the tail.
const std::string three_blocks = lines({"Block 1", "a", "Block 2", "SEED: x", "b", "Block 3", "c"});
// Holds no newline, so that each use decides how the line ends. One blockpick case puts "SEED:"
// after these 100000 characters, where it is found only if the whole line is searched.
const std::string long_line(100000, 'L');

// The blockpick cases fix these rules. Each line starting with "Block " begins the kept text anew
// until a line containing "SEED:" has been seen; the next such line then ends the run with status
// 1. Reaching the end of the input gives status 0. The number printed is 1 if a seed was seen,
// otherwise 0. A seed in a block line counts for the block before it: "Block 1", "a", "Block 2
// SEED: x" keeps only the first two lines.
std::vector<Case> block_cases() {
  // In the blockcleave cases the head is the first block and the tail everything from the second
  // block line on; lines before the first block are dropped. The printed 1 means a seed was found
  // after the first block line, up to and including the second one, and the status is 0 either
  // way. Texts with a zero byte give their length explicitly, because a std::string made from a
  // plain literal would end at that byte; change the number along with the text.
  return {
      // blockpick
      {"pick_seed_in_middle_block_stops_at_next_block",
       "blockpick",
       {},
       {{"final.aln", three_blocks}},
       {1, "1\n", ""},
       {{"seed.aln", lines({"Block 2", "SEED: x", "b"})}}},
      {"pick_seed_in_last_block_reaches_the_end",
       "blockpick",
       {},
       {{"final.aln", lines({"Block 1", "a", "Block 2", "b", "Block 3", "SEED: c", "d"})}},
       {0, "1\n", ""},
       {{"seed.aln", lines({"Block 3", "SEED: c", "d"})}}},
      {"pick_seed_before_first_block_keeps_leading_lines",
       "blockpick",
       {},
       {{"final.aln", lines({"SEED: lead", "x", "Block 1", "a", "Block 2", "b"})}},
       {1, "1\n", ""},
       {{"seed.aln", lines({"SEED: lead", "x", "Block 1", "a"})}}},
      {"pick_without_seed_keeps_last_block",
       "blockpick",
       {},
       {{"final.aln", lines({"Block 1", "a", "Block 2", "b"})}},
       {0, "0\n", ""},
       {{"seed.aln", lines({"Block 2", "b"})}}},
      {"pick_without_blocks_copies_all",
       "blockpick",
       {},
       {{"final.aln", lines({"x", "SEED: y", "z"})}},
       {0, "1\n", ""},
       {{"seed.aln", lines({"x", "SEED: y", "z"})}}},
      {"pick_without_blocks_or_seed",
       "blockpick",
       {},
       {{"final.aln", lines({"x", "y"})}},
       {0, "0\n", ""},
       {{"seed.aln", lines({"x", "y"})}}},
      {"pick_seed_on_block_line_closes_previous_block",
       "blockpick",
       {},
       {{"final.aln", lines({"Block 1", "a", "Block 2 SEED: x", "b"})}},
       {1, "1\n", ""},
       {{"seed.aln", lines({"Block 1", "a"})}}},
      {"pick_only_exact_block_word_and_blank_start_blocks",
       "blockpick",
       {},
       {{"final.aln",
         lines({"Block 1", "Blocks 2", "block 3", "Block", " Block 4", "Block\t5", "SEED:"})}},
       {0, "1\n", ""},
       {{"seed.aln",
         lines({"Block 1", "Blocks 2", "block 3", "Block", " Block 4", "Block\t5", "SEED:"})}}},
      {"pick_skips_empty_lines",
       "blockpick",
       {},
       {{"final.aln", "\nBlock 1\n\n\na\n\nBlock 2\nSEED:\n\n"}},
       {0, "1\n", ""},
       {{"seed.aln", lines({"Block 2", "SEED:"})}}},
      {"pick_ignores_unterminated_last_line",
       "blockpick",
       {},
       {{"final.aln", "Block 1\na\nBlock 2\nSEED: x"}},
       {0, "0\n", ""},
       {{"seed.aln", lines({"Block 2"})}}},
      // A zero byte is not text: the program stops there and says so.
      {"pick_stops_with_a_message_at_zero_byte",
       "blockpick",
       {},
       {{"final.aln", std::string("Block 1\nab\0cd\nSEED:\n", 20)}},
       {2, "", zero_byte("blockpick", "final.aln", 2)},
       {{"seed.aln", lines({"Block 1"})}}},
      {"pick_zero_byte_in_the_last_line",
       "blockpick",
       {},
       {{"final.aln", std::string("Block 1\nSEED:\n\n\0", 16)}},
       {2, "", zero_byte("blockpick", "final.aln", 4)},
       {{"seed.aln", lines({"Block 1", "SEED:"})}}},
      {"pick_keeps_a_100000_character_line_whole",
       "blockpick",
       {},
       {{"final.aln", lines({"Block 1", "a", "Block 2", long_line + "SEED:", "Block 3"})}},
       {1, "1\n", ""},
       {{"seed.aln", lines({"Block 2", long_line + "SEED:"})}}},
      {"pick_reads_named_file_and_ignores_extra_arguments",
       "blockpick",
       {"my.aln", "extra"},
       {{"my.aln", three_blocks}},
       {1, "1\n", ""},
       {{"seed.aln", lines({"Block 2", "SEED: x", "b"})}}},
      {"pick_missing_input_leaves_output_alone",
       "blockpick",
       {},
       {{"seed.aln", "earlier\n"}},
       {2, "", not_found("blockpick", "final.aln")},
       {}},
      // The input is the output: refused before "seed.aln" is emptied, by
      // its own name, another spelling of it or a link to it.
      {"pick_refuses_its_output_as_input",
       "blockpick",
       {"seed.aln"},
       {{"seed.aln", three_blocks}},
       {2, "", is_output("blockpick", "seed.aln", "seed.aln")},
       {}},
      {"pick_refuses_its_output_by_another_path",
       "blockpick",
       {"./seed.aln"},
       {{"seed.aln", three_blocks}},
       {2, "", is_output("blockpick", "./seed.aln", "seed.aln")},
       {}},
      {"pick_refuses_an_input_the_output_links_to",
       "blockpick",
       {"my.aln"},
       {{"my.aln", three_blocks}},
       {2, "", is_output("blockpick", "my.aln", "seed.aln")},
       {},
       {},
       {{"seed.aln", "my.aln"}}},
      {"pick_input_directory_is_refused",
       "blockpick",
       {"in"},
       {},
       {2, "", "blockpick: cannot open in: Is a directory\n"},
       {},
       {"in"}},
      {"pick_output_that_cannot_be_created",
       "blockpick",
       {},
       {{"final.aln", three_blocks}},
       {2, "", "blockpick: cannot create seed.aln: Is a directory\n"},
       {},
       {"seed.aln"}},
      {"pick_output_that_cannot_be_written",
       "blockpick",
       {},
       {{"final.aln", three_blocks}},
       {2, "", "blockpick: cannot write seed.aln: No space left on device\n"},
       {},
       {},
       {{"seed.aln", "/dev/full"}}},

      // blockcleave
      {"cleave_seed_in_middle_block",
       "blockcleave",
       {},
       {{"final.aln", three_blocks}},
       {0, "0\n", ""},
       {{"head.aln", lines({"Block 1", "a"})},
        {"tail.aln", lines({"Block 2", "SEED: x", "b", "Block 3", "c"})}}},
      {"cleave_seed_in_first_block",
       "blockcleave",
       {},
       {{"final.aln", lines({"lead", "Block 1", "SEED: a", "Block 2", "b"})}},
       {0, "1\n", ""},
       {{"head.aln", lines({"Block 1", "SEED: a"})}, {"tail.aln", lines({"Block 2", "b"})}}},
      {"cleave_seed_on_second_block_line_counts",
       "blockcleave",
       {},
       {{"final.aln", lines({"Block 1", "a", "Block 2 SEED:", "b"})}},
       {0, "1\n", ""},
       {{"head.aln", lines({"Block 1", "a"})}, {"tail.aln", lines({"Block 2 SEED:", "b"})}}},
      {"cleave_first_block_line_and_leading_lines_are_not_tested",
       "blockcleave",
       {},
       {{"final.aln", lines({"SEED: lead", "Block 1 SEED:", "a", "Block 2", "b"})}},
       {0, "0\n", ""},
       {{"head.aln", lines({"Block 1 SEED:", "a"})}, {"tail.aln", lines({"Block 2", "b"})}}},
      {"cleave_without_blocks_writes_nothing",
       "blockcleave",
       {},
       {{"final.aln", lines({"x", "SEED: y"})}},
       {0, "0\n", ""},
       {{"head.aln", ""}, {"tail.aln", ""}}},
      {"cleave_skips_empty_lines_and_unterminated_last_line",
       "blockcleave",
       {},
       {{"final.aln", "Block 1\n\nSEED: a\n\nBlock 2\n\nb\nlast"}},
       {0, "1\n", ""},
       {{"head.aln", lines({"Block 1", "SEED: a"})}, {"tail.aln", lines({"Block 2", "b"})}}},
      {"cleave_keeps_a_100000_character_line_whole",
       "blockcleave",
       {"big.aln"},
       {{"big.aln", lines({"Block 1", long_line, "Block 2", long_line})}},
       {0, "0\n", ""},
       {{"head.aln", lines({"Block 1", long_line})}, {"tail.aln", lines({"Block 2", long_line})}}},
      {"cleave_refuses_its_head_as_input",
       "blockcleave",
       {"head.aln"},
       {{"head.aln", three_blocks}, {"tail.aln", "earlier\n"}},
       {2, "", is_output("blockcleave", "head.aln", "head.aln")},
       {}},
      {"cleave_refuses_its_tail_as_input",
       "blockcleave",
       {"tail.aln"},
       {{"tail.aln", three_blocks}},
       {2, "", is_output("blockcleave", "tail.aln", "tail.aln")},
       {}},
      {"cleave_stops_with_a_message_at_zero_byte",
       "blockcleave",
       {},
       {{"final.aln", std::string("Block 1\na\nBlock 2\nb\0\nc\n", 23)}},
       {2, "", zero_byte("blockcleave", "final.aln", 4)},
       {{"head.aln", lines({"Block 1", "a"})}, {"tail.aln", lines({"Block 2"})}}},
      {"cleave_missing_input_leaves_outputs_alone",
       "blockcleave",
       {"absent.aln"},
       {{"head.aln", "earlier\n"}},
       {2, "", not_found("blockcleave", "absent.aln")},
       {}},
      // The head is created before the tail is found to be impossible.
      {"cleave_output_that_cannot_be_created",
       "blockcleave",
       {},
       {{"final.aln", three_blocks}},
       {2, "", "blockcleave: cannot create tail.aln: Is a directory\n"},
       {{"head.aln", ""}},
       {"tail.aln"}},
  };
}

// The modelcleave cases put everything up to and including the first line that starts with "TER"
// or "ENDMOL" in the head, and the rest in the tail. Later lines of that kind do not split again.
// The match is by prefix, so "TERMINAL" counts, but "ENDMDL", "END", "ter" and " TER" do not. The
// path "sub/../x.pdb" resolves only because its case also creates the directory "sub".
std::vector<Case> model_cases() {
  // Both data files are read while gtest builds the list of cases, before the first test runs.
  const std::string incomplete = tools_test::read_file(PROTKIT_TEST_DATA "/incomplete.pdb");
  const std::string lzh = tools_test::read_file(PROTKIT_TEST_DATA "/1lzh.pdb");
  // 1lzh: chain A ends with the TER record on line 388.
  std::size_t cut = 0;
  for (int k = 0; k < 388; ++k) cut = lzh.find('\n', cut) + 1;
  // For incomplete.pdb the head ends after the four characters "TER\n". With that text at offset p
  // and the last newline at r, the tail starts at p + 4 and has r - p - 3 characters, so it ends
  // with the newline at r and leaves out the unterminated rest. With p = 10 and r = 50 it starts
  // at 14 and takes 37 characters, 14 to 50.
  return {
      {"model_two_chains_cut_after_first_ter",
       "modelcleave",
       {},
       {{"temp.pdb", lines({"ATOM 1", "ATOM 2", "TER", "ATOM 3", "TER 4", "END"})}},
       {0, "", ""},
       {{"head.pdb", lines({"ATOM 1", "ATOM 2", "TER"})},
        {"tail.pdb", lines({"ATOM 3", "TER 4", "END"})}}},
      {"model_without_ending_line_all_in_head",
       "modelcleave",
       {},
       {{"temp.pdb", lines({"ATOM 1", "ENDMDL", "END", "ENDMO", "ter", " TER", "ATOM 2"})}},
       {0, "", ""},
       {{"head.pdb", lines({"ATOM 1", "ENDMDL", "END", "ENDMO", "ter", " TER", "ATOM 2"})},
        {"tail.pdb", ""}}},
      {"model_endmol_ends_the_head",
       "modelcleave",
       {},
       {{"temp.pdb", lines({"ATOM 1", "ENDMOLECULE", "ATOM 2"})}},
       {0, "", ""},
       {{"head.pdb", lines({"ATOM 1", "ENDMOLECULE"})}, {"tail.pdb", lines({"ATOM 2"})}}},
      {"model_any_line_starting_ter_counts",
       "modelcleave",
       {},
       {{"temp.pdb", lines({"ATOM 1", "TERMINAL", "ATOM 2"})}},
       {0, "", ""},
       {{"head.pdb", lines({"ATOM 1", "TERMINAL"})}, {"tail.pdb", lines({"ATOM 2"})}}},
      {"model_ending_first_line_alone_in_head",
       "modelcleave",
       {},
       {{"temp.pdb", lines({"TER", "ATOM 1", "TER"})}},
       {0, "", ""},
       {{"head.pdb", lines({"TER"})}, {"tail.pdb", lines({"ATOM 1", "TER"})}}},
      {"model_skips_empty_lines_keeps_carriage_returns",
       "modelcleave",
       {},
       {{"temp.pdb", "\nATOM 1\r\n\nTER\r\n\nATOM 2\r\n"}},
       {0, "", ""},
       {{"head.pdb", "ATOM 1\r\nTER\r\n"}, {"tail.pdb", "ATOM 2\r\n"}}},
      {"model_keeps_a_100000_character_line_whole",
       "modelcleave",
       {},
       {{"temp.pdb", lines({long_line, "TER", long_line})}},
       {0, "", ""},
       {{"head.pdb", lines({long_line, "TER"})}, {"tail.pdb", lines({long_line})}}},
      // Real file: two models, each closed by TER, and no newline after the last ENDMDL.
      {"model_incomplete_pdb_drops_unterminated_last_line",
       "modelcleave",
       {"incomplete.pdb"},
       {{"incomplete.pdb", incomplete}},
       {0, "", ""},
       {{"head.pdb", incomplete.substr(0, incomplete.find("TER\n") + 4)},
        {"tail.pdb", incomplete.substr(incomplete.find("TER\n") + 4,
                                       incomplete.rfind('\n') - incomplete.find("TER\n") - 3)}}},
      {"model_1lzh_two_chains",
       "modelcleave",
       {"1lzh.pdb"},
       {{"1lzh.pdb", lzh}},
       {0, "", ""},
       {{"head.pdb", lzh.substr(0, cut)}, {"tail.pdb", lzh.substr(cut)}}},
      // Peeling a file model by model: "modelcleave tail.pdb" must not empty
      // the file it is about to read.
      {"model_refuses_its_tail_as_input",
       "modelcleave",
       {"tail.pdb"},
       {{"tail.pdb", lines({"ATOM 1", "TER", "ATOM 2"})}, {"head.pdb", "earlier\n"}},
       {2, "", is_output("modelcleave", "tail.pdb", "tail.pdb")},
       {}},
      {"model_refuses_its_head_as_input",
       "modelcleave",
       {"head.pdb"},
       {{"head.pdb", lines({"ATOM 1", "TER"})}},
       {2, "", is_output("modelcleave", "head.pdb", "head.pdb")},
       {}},
      {"model_refuses_an_input_the_tail_links_to",
       "modelcleave",
       {"sub/../x.pdb"},
       {{"x.pdb", lines({"ATOM 1", "TER"})}},
       {2, "", is_output("modelcleave", "sub/../x.pdb", "tail.pdb")},
       {},
       {"sub"},
       {{"tail.pdb", "x.pdb"}}},
      {"model_stops_with_a_message_at_zero_byte",
       "modelcleave",
       {},
       {{"temp.pdb", std::string("ATOM 1\nTER\nATOM\0 2\nATOM 3\n", 26)}},
       {2, "", zero_byte("modelcleave", "temp.pdb", 3)},
       {{"head.pdb", lines({"ATOM 1", "TER"})}, {"tail.pdb", ""}}},
      {"model_missing_input_leaves_outputs_alone",
       "modelcleave",
       {},
       {{"tail.pdb", "earlier\n"}},
       {2, "", not_found("modelcleave", "temp.pdb")},
       {}},
      {"model_output_that_cannot_be_created",
       "modelcleave",
       {},
       {{"temp.pdb", "TER\n"}},
       {2, "", "modelcleave: cannot create head.pdb: Is a directory\n"},
       {},
       {"head.pdb"}},
  };
}

// The textflip cases expect rows and columns exchanged, with short lines padded with blanks. The
// output has one row more than the longest line has characters, up to 2000 rows, so "ab" and "cd"
// give "ac", "bd" and a row of two blanks. An empty line ends the input. Status 1 is the normal
// result here, 2 means the input cannot be opened, and 3 that it is too large.
std::vector<Case> flip_cases() {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  // At 2000 characters the limit on rows is reached, so this transpose has no blank row at its
  // end.
  std::string full_row, one_per_line;  // a line of 2000 characters, and its transpose
  for (int k = 0; k < 2000; ++k) {
    // The letters change from column to column, so a character put in a neighbouring row shows up
    // as a difference.
    full_row += alphabet[k % 26];
    one_per_line += std::string(1, alphabet[k % 26]) + "\n";
  }
  // Exactly the largest number of lines accepted. One more terminated line is refused, while an
  // unterminated one, even of 5000 characters, is not counted.
  const std::string x_lines = repeat("x\n", 2000);
  const std::string last_full = repeat("x\n", 1999) + std::string(2000, 'y') + "\n";
  // Row 1 takes the 1999 x and the first y. The other 1999 rows have blanks where the short lines
  // have ended and a y in the last column, which makes 2000 rows in all.
  const std::string last_full_out =
      repeat("x", 1999) + "y\n" + repeat(repeat(" ", 1999) + "y\n", 1999);
  const std::string too_long =
      "textflip: line 2 of text.dat has 2001 characters, more than 2000; "
      "nothing was printed\n";
  // A refused input gives status 3 and an empty standard output, so a program that printed rows
  // before it had checked the whole input would fail these cases.
  return {
      {"flip_two_lines",
       "textflip",
       {},
       {{"text.dat", lines({"ab", "cd"})}},
       {1, "ac\nbd\n  \n", ""},
       {}},
      {"flip_short_line_padded_with_blanks",
       "textflip",
       {},
       {{"text.dat", lines({"abc", "d"})}},
       {1, "ad\nb \nc \n  \n", ""},
       {}},
      {"flip_empty_file", "textflip", {}, {{"text.dat", ""}}, {1, "\n", ""}, {}},
      {"flip_empty_first_line", "textflip", {}, {{"text.dat", "\nab\n"}}, {1, "\n", ""}, {}},
      {"flip_empty_line_ends_the_input",
       "textflip",
       {},
       {{"text.dat", "ab\n\ncd\n"}},
       {1, "a\nb\n \n", ""},
       {}},
      {"flip_unterminated_last_line_not_counted",
       "textflip",
       {},
       {{"text.dat", "ab\ncd"}},
       {1, "a\nb\n \n", ""},
       {}},
      // A zero byte ends the text; the line it stands in is not counted.
      {"flip_zero_byte_ends_the_input",
       "textflip",
       {},
       {{"text.dat", std::string("ab\ncd\0ef\ngh\n", 12)}},
       {1, "a\nb\n \n", ""},
       {}},
      {"flip_copies_control_characters",
       "textflip",
       {"ignored"},
       {{"text.dat", "a\tb\r\n"}},
       {1, "a\n\t\nb\n\r\n \n", ""},
       {}},
      {"flip_2000_character_line_fills_every_column",
       "textflip",
       {},
       {{"text.dat", full_row + "\n"}},
       {1, one_per_line, ""},
       {}},
      {"flip_2000_lines",
       "textflip",
       {},
       {{"text.dat", x_lines}},
       {1, repeat("x", 2000) + "\n" + repeat(" ", 2000) + "\n", ""},
       {}},
      {"flip_2000th_line_of_2000_characters",
       "textflip",
       {},
       {{"text.dat", last_full}},
       {1, last_full_out, ""},
       {}},
      {"flip_unterminated_line_after_2000_lines_not_counted",
       "textflip",
       {},
       {{"text.dat", x_lines + std::string(5000, 'z')}},
       {1, repeat("x", 2000) + "\n" + repeat(" ", 2000) + "\n", ""},
       {}},
      {"flip_refuses_more_than_2000_lines",
       "textflip",
       {},
       {{"text.dat", x_lines + "x\n"}},
       {3, "", "textflip: text.dat has more than 2000 lines; nothing was printed\n"},
       {}},
      {"flip_refuses_a_2001_character_line",
       "textflip",
       {},
       {{"text.dat", "ab\n" + full_row + "z\n"}},
       {3, "", too_long},
       {}},
      {"flip_refuses_a_100000_character_line",
       "textflip",
       {},
       {{"text.dat", long_line + "\n"}},
       {3, "",
        "textflip: line 1 of text.dat has 100000 characters, more than 2000; nothing "
        "was printed\n"},
       {}},
      {"flip_missing_input", "textflip", {}, {}, {2, "", not_found("textflip", "text.dat")}, {}},
  };
}

std::vector<Case> all_cases() {
  std::vector<Case> cases = block_cases();
  // A further group of cases has to be added to this list, or its tests are never registered.
  for (auto more : {model_cases(), flip_cases()})
    cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

// Needs no members: the fixture only carries the Case that GetParam returns, and each test makes
// its own Sandbox.
class ToolsRun : public testing::TestWithParam<Case> {};

TEST_P(ToolsRun, GivesStatusOutputAndFiles) {
  const Case& c = GetParam();
  Sandbox box;
  // All of this has to exist before the run, since several cases depend on what the program finds
  // under its input or output name.
  for (const auto& [name, contents] : c.given) box.write(name, contents);
  // Makes one level only, so a nested directory needs its parent listed before it.
  for (const std::string& dir : c.dirs) std::filesystem::create_directory(box.work() / dir);
  // The target is stored as written. A relative one such as "my.aln" is resolved from the
  // directory the link is in, so it means the file written above; "/dev/full" leads out of the
  // sandbox to a device on which every write fails for lack of space.
  for (const auto& [name, target] : c.links)
    std::filesystem::create_symlink(target, box.work() / name);

  // A program name missing from the map makes at() throw, which fails the test. EXPECT rather than
  // ASSERT lets the files be compared even when the outcome differs.
  EXPECT_EQ(box.run(programs().at(c.program), c.args), c.want);

  // Starting from the given files also checks that the input is still there, unchanged, after the
  // run.
  Files expected = c.given;
  // A directory is expected under its name with empty contents.
  for (const std::string& dir : c.dirs) expected[dir] = "";
  // A link is expected with empty contents too, even when its target holds text. The target is
  // checked under its own name if it is one of the given files.
  for (const auto& link : c.links) expected[link.first] = "";
  // Comes last so that a file the run rewrites replaces its earlier contents in the map.
  for (const auto& [name, contents] : c.made) expected[name] = contents;
  // The whole maps are compared, so a file left over or missing fails the test just as wrong
  // contents do.
  EXPECT_EQ(box.entries(), expected);
}

// The case name becomes the end of the test name, as in
// Tools/ToolsRun.GivesStatusOutputAndFiles/flip_two_lines. gtest requires these names to be unique
// and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Tools, ToolsRun, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// -h or --help as the first argument: a usage text on standard output, status
// 0, and no file read or written.
TEST(ToolsHelp, PrintsUsageAndTouchesNoFile) {
  for (const auto& [name, path] : programs()) {
    for (const char* flag : {"-h", "--help"}) {
      SCOPED_TRACE(name + " " + flag);
      Sandbox box;
      // Neither name exists in the empty sandbox, so a program that took the flag for a file name,
      // or went on to its default input, would end with status 2.
      const Outcome got = box.run(path, {flag, "final.aln"});
      EXPECT_EQ(got.status, 0);
      // Searching backwards from position 0 can match only at the start, so the usage text has to
      // come first in the output.
      EXPECT_EQ(got.out.rfind("Usage: " + name, 0), 0u) << got.out;
      EXPECT_NE(got.out.find("Exit status"), std::string::npos);
      EXPECT_EQ(got.err, "");
      // Shows that no output file was created, not even an empty one.
      EXPECT_TRUE(box.entries().empty());
    }
  }
}

// Output that cannot reach standard output is reported, not passed over.
TEST(ToolsOutput, FullStandardOutputIsAFailure) {
  Sandbox box;
  box.write("text.dat", "ab\n");
  // The last argument sends standard output to a device that accepts no data. The input is valid,
  // so the failure can come only from the printing.
  const Outcome got = box.run(programs().at("textflip"), {}, "/dev/full");
  // Differs from the 1 that textflip returns after printing its result, so a caller can tell lost
  // output from a normal run.
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.err, "textflip: cannot write standard output: No space left on device\n");
}

}  // namespace
