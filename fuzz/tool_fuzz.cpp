// Fuzz target for one of the four file tools, driven through its own main.
//
// The program's source is compiled into the target with main renamed to
// TOOL_MAIN; each input is written to the program's fixed input file
// TOOL_INPUT in the scratch folder (the current directory), and the program
// runs as it would from the command line, writing its output files there.
// The exit status must be one that the program documents (TOOL_STATUSES, a
// bit set of allowed statuses).  For modelcleave the two outputs together
// must hold exactly the input's lines, empty lines and an unterminated last
// line left out, the text ending at the first NUL byte.
#include <string>
#include <string_view>

#include "fuzz_support.h"

int TOOL_MAIN(int argc, char** argv);

namespace {

#ifdef TOOL_CHECK_MODELCLEAVE
// The lines modelcleave keeps: every newline-terminated, non-empty line of
// the text before the first NUL byte.
std::string kept_lines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string kept;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string_view::npos; at = end + 1)
    if (end > at) kept.append(text.substr(at, end - at + 1));
  return kept;
}

void check_modelcleave(std::string_view input) {
  const std::string out = fuzz::read_file("head.pdb") + fuzz::read_file("tail.pdb");
  if (out != kept_lines(input)) fuzz::fail("head.pdb and tail.pdb do not hold the input's lines");
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool muted = (fuzz::mute_stdout(), true);
  (void)muted;
  const std::string_view input = fuzz::as_text(data, size);
  fuzz::write_scratch_file(TOOL_INPUT, input);
  char name[] = TOOL_NAME;
  char* argv[] = {name, nullptr};
  const int status = TOOL_MAIN(1, argv);
  if (status < 0 || status > 31 || ((TOOL_STATUSES >> status) & 1u) == 0)
    fuzz::fail(std::string(TOOL_NAME) + " ended with status " + std::to_string(status));
#ifdef TOOL_CHECK_MODELCLEAVE
  if (status == 0) check_modelcleave(input);
#endif
  return 0;
}
