// Fuzz target for the option parsing of protkit embed and protkit
// twosample, run through the front end's own runner with those two
// subcommands in its table.
//
// The input is cut at NUL bytes into up to three parts: the command line,
// one word per line (the first word is the subcommand), then the text of
// the file "d.txt" and of the file "w.txt" in the scratch folder, which the
// command line may name as DIST_FILE or --weights.  A word with a '/' in it
// is dropped, so that no run reads or writes outside the scratch folder;
// a matrix of more than kMaxPoints points is not embedded (it only costs
// time).  The exit status must be 0, 1 or 2.
#include <string>
#include <string_view>
#include <vector>

#include "embed_matrix.h"
#include "fuzz_support.h"
#include "subcommands.h"

namespace {

// Only the subcommands that read nothing but the scratch files written here.
constexpr protkit::cli::Subcommand kCommands[] = {{"twosample", protkit::cli::setup_twosample},
                                                  {"embed", protkit::cli::embed::setup_embed}};

constexpr int kMaxPoints = 12;

std::vector<std::string_view> split(std::string_view text, char at, std::size_t most) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < most) {
    const std::size_t cut = text.find(at);
    if (cut == std::string_view::npos) break;
    parts.push_back(text.substr(0, cut));
    text.remove_prefix(cut + 1);
  }
  parts.push_back(text);
  return parts;
}

bool small_enough(std::string_view matrix) {
  try {
    return protkit::cli::embed::parse_matrix(matrix, "d.txt",
                                             protkit::cli::embed::MatrixKind::distance)
               .n <= kMaxPoints;
  } catch (const protkit::cli::embed::MatrixError&) {
    return true;  // refused before any embedding
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool muted = (fuzz::mute_stdout(), true);
  (void)muted;
  const std::vector<std::string_view> parts = split(fuzz::as_text(data, size), '\0', 3);
  const std::string_view distances = parts.size() > 1 ? parts[1] : std::string_view();
  const std::string_view weights = parts.size() > 2 ? parts[2] : std::string_view();
  if (!small_enough(distances)) return 0;
  fuzz::write_scratch_file("d.txt", distances);
  fuzz::write_scratch_file("w.txt", weights);

  std::vector<std::string> words{"protkit"};
  for (std::string_view word : split(parts[0], '\n', parts[0].size() + 1))
    if (word.find('/') == std::string_view::npos) words.emplace_back(word);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int status = protkit::cli::run(static_cast<int>(words.size()), argv.data(), kCommands);
  if (status < 0 || status > 2) fuzz::fail("protkit ended with status " + std::to_string(status));
  return 0;
}
