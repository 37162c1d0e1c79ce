// Fuzz target for one of the four file tools, driven through its own main.
//
// The program's source is compiled into the target with main renamed to
// TOOL_MAIN; each input is written to the program's fixed input file
// TOOL_INPUT in the scratch folder (the current directory), and the program
// runs as it would from the command line, writing its output files there.
// The exit status must be one that the program documents (TOOL_STATUSES, a
// bit set of allowed statuses; status 2 of a cutting tool is allowed for an
// input that holds a zero byte).  The outputs are checked against the kept
// lines of the input (the text before the first NUL byte, without empty
// lines and without an unterminated last line): modelcleave's two files
// together hold exactly those lines, blockcleave's two files those from the
// first block line on, and blockpick's "seed.aln" a run of them.
#include <string>
#include <string_view>

#include "fuzz_support.h"

int TOOL_MAIN(int argc, char** argv);

namespace {

// The lines the tools keep, each with its newline.
std::string kept_lines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string kept;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string_view::npos; at = end + 1)
    if (end > at) kept.append(text.substr(at, end - at + 1));
  return kept;
}

// The kept lines from the first one that begins with "Block ".
std::string from_first_block(const std::string& kept) {
  if (kept.starts_with("Block ")) return kept;
  const std::size_t at = kept.find("\nBlock ");
  return at == std::string::npos ? std::string() : kept.substr(at + 1);
}

[[maybe_unused]] void check_outputs(const std::string& tool, std::string_view input) {
  const std::string kept = kept_lines(input);
  if (tool == "modelcleave") {
    if (fuzz::read_file("head.pdb") + fuzz::read_file("tail.pdb") != kept)
      fuzz::fail("head.pdb and tail.pdb do not hold the input's lines");
  } else if (tool == "blockcleave") {
    if (fuzz::read_file("head.aln") + fuzz::read_file("tail.aln") != from_first_block(kept))
      fuzz::fail("head.aln and tail.aln do not hold the lines from the first block on");
  } else if (tool == "blockpick") {
    const std::string seed = fuzz::read_file("seed.aln");
    if (!seed.empty() && ("\n" + kept).find("\n" + seed) == std::string::npos)
      fuzz::fail("seed.aln is not a run of the input's lines");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool muted = (fuzz::mute_stdout(), true);
  (void)muted;
  const std::string_view input = fuzz::as_text(data, size);
  fuzz::write_scratch_file(TOOL_INPUT, input);
  char name[] = TOOL_NAME;
  char* argv[] = {name, nullptr};
  const int status = TOOL_MAIN(1, argv);
  // The three cutting tools stop with status 2 at a zero byte, having
  // written the lines before it.
  const bool stopped_at_zero = status == 2 && std::string_view(TOOL_NAME) != "textflip" &&
                               input.find('\0') != std::string_view::npos;
  if ((status < 0 || status > 31 || ((TOOL_STATUSES >> status) & 1u) == 0) && !stopped_at_zero)
    fuzz::fail(std::string(TOOL_NAME) + " ended with status " + std::to_string(status));
  if (status <= 1 || stopped_at_zero) check_outputs(TOOL_NAME, input);
  return 0;
}
