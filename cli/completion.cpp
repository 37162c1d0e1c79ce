/*
 * Turns the CLI11 command table into a bash script that completes the command line.
 * write_bash_completion walks the application and has subcommand_branch write one shell `case`
 * branch for each subcommand; describe sorts the options by the text of their CLI11 type names,
 * which decides what the script offers for a value. The branches and word lists are then set into
 * a fixed shell frame and written in one go. The table is read as it stands at the call, so a
 * subcommand added later is absent.
 */
#include "completion.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace protkit::cli {
namespace {

// Text options whose values are not paths: chain identifiers, interface
// groups, remark text. Every other text option without a fixed set of
// values takes a file, so a new file option completes file names unasked.
constexpr std::array<std::string_view, 5> kNotPaths = {"--chain", "--chain-a", "--chain-b",
                                                       "--interface", "--remark"};

enum class Value { none, choices, path, other };

// The names keep their dashes, so they serve both as shell patterns and as words to offer.
struct OptionInfo {
  std::vector<std::string> names;  // -o, --output
  Value value = Value::none;
  std::vector<std::string> choices;
};

// The fixed set of values CLI::IsMember describes as "{a,b,c}" in the type
// name ("TEXT:{a,b,c}"), or none.
std::vector<std::string> choices_of(const std::string& type_name) {
  std::vector<std::string> choices;
  const auto open = type_name.find('{');
  // Without a '{' this searches from npos, which finds nothing, and the next line returns the
  // empty list.
  const auto close = type_name.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return choices;
  std::string item;
  // The loop includes the closing brace, which ends the last item as a comma ends the others; "{}"
  // gives no choices.
  for (std::size_t i = open + 1; i <= close; ++i) {
    if (type_name[i] == ',' || i == close) {
      if (!item.empty()) choices.push_back(item);
      item.clear();
    } else {
      item += type_name[i];
    }
  }
  return choices;
}

bool is_text(const std::string& type_name) { return type_name.rfind("TEXT", 0) == 0; }

OptionInfo describe(const CLI::Option& option) {
  OptionInfo info;
  for (const std::string& name : option.get_snames()) info.names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) info.names.push_back("--" + name);
  // A flag keeps Value::none: its name is offered, but no pattern is written for a value after it.
  if (option.get_expected_max() == 0) return info;  // a flag
  const std::string type_name = option.get_type_name();
  info.choices = choices_of(type_name);
  // Choices are tested before paths because "TEXT:{a,b}" also begins with TEXT and would complete
  // file names.
  if (!info.choices.empty()) {
    info.value = Value::choices;
  } else if (is_text(type_name) &&
             std::none_of(info.names.begin(), info.names.end(), [](const std::string& name) {
               return std::find(kNotPaths.begin(), kNotPaths.end(), name) != kNotPaths.end();
             })) {
    info.value = Value::path;
  } else {
    info.value = Value::other;
  }
  return info;
}

std::string joined(const std::vector<std::string>& words, const char* separator) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : separator) + word;
  return text;
}

// The lines of one subcommand's branch in the script's `case $sub`.
std::string subcommand_branch(const CLI::App& sub) {
  std::vector<std::string> option_names, path_options, other_options;
  std::string choice_lines;
  bool path_positionals = false;
  for (const CLI::Option* option : sub.get_options({})) {
    // A positional has no name for `case $opt` to match; one that takes text is enough to offer
    // file names for plain words.
    if (!option->nonpositional()) {
      path_positionals = path_positionals || is_text(option->get_type_name());
      continue;
    }
    const OptionInfo info = describe(*option);
    option_names.insert(option_names.end(), info.names.begin(), info.names.end());
    const std::string pattern = joined(info.names, "|");
    switch (info.value) {
      // Each set of choices needs its own line. For `--format=p` kept as one word, $eq is
      // `--format=` and goes before each choice, since bash replaces the whole word.
      case Value::choices:
        choice_lines += "        " + pattern + ") _protkit_words \"" + joined(info.choices, " ") +
                        "\" \"$eq\" \"$cur\"; return 0 ;;\n";
        break;
      case Value::path: path_options.push_back(pattern); break;
      case Value::other: other_options.push_back(pattern); break;
      case Value::none: break;
    }
  }
  std::string text = "    " + sub.get_name() + ")\n      case $opt in\n" + choice_lines;
  // An empty group is left out, as a `case` line without a pattern is a shell syntax error.
  if (!path_options.empty())
    text += "        " + joined(path_options, "|") + ") _protkit_files \"$eq\" \"$cur\"; return 0 ;;\n";
  if (!other_options.empty()) text += "        " + joined(other_options, "|") + ") return 0 ;;\n";
  text += "      esac\n";
  // Options that take a value have returned by now, so a word with '=' left here gets no
  // suggestions.
  text += "      [[ -n $eq ]] && return 0\n";
  text += "      if [[ $cur == -* ]]; then\n";
  text += "        _protkit_words \"" + joined(option_names, " ") + "\" \"\" \"$cur\"\n";
  if (path_positionals) text += "      else\n        _protkit_files \"\" \"$cur\"\n";
  text += "      fi ;;\n";
  return text;
}

}  // namespace

void write_bash_completion(const CLI::App& app, std::FILE* out) {
  std::vector<std::string> subcommands, root_options;
  std::string branches;
  // The empty filter selects every subcommand; get_subcommands() without an argument would give
  // only those parsed.
  for (const CLI::App* sub : app.get_subcommands({})) {
    subcommands.push_back(sub->get_name());
    branches += subcommand_branch(*sub);
  }
  for (const CLI::Option* option : app.get_options({})) {
    const OptionInfo info = describe(*option);
    root_options.insert(root_options.end(), info.names.begin(), info.names.end());
  }
  // The raw string breaks off inside shell double quotes, so each joined list becomes one argument
  // of _protkit_words.
  std::string text = R"(# bash completion for protkit, written by `protkit completion bash` from the
# program's own table of subcommands and options.

# _protkit_words WORDS PREFIX CUR: the words that begin with CUR, each after PREFIX.
_protkit_words() {
  local IFS=$' \t\n'
  COMPREPLY=($(compgen -P "$2" -W "$1" -- "$3"))
}

# _protkit_files PREFIX CUR: the file names that begin with CUR.
_protkit_files() {
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -P "$1" -f -- "$2"))
}

_protkit() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev='' opt='' eq='' sub='' i
  COMPREPLY=()
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # The option whose value is being completed: --name VALUE, --name=VALUE
  # in one word, or split at the '=' (as COMP_WORDBREAKS usually does).
  if [[ $cur == -*=* ]]; then
    opt=${cur%%=*} eq=${cur%%=*}= cur=${cur#*=}
  elif [[ $cur == = && $prev == -* ]]; then
    opt=$prev cur=''
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    opt=${COMP_WORDS[COMP_CWORD - 2]}
  else
    opt=$prev
  fi
  # The first word that is not an option names the subcommand.
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in -* | =) ;; *) sub=${COMP_WORDS[i]}; break ;; esac
  done
  case $sub in
    '')
      [[ -n $eq ]] && return 0
      if [[ $cur == -* ]]; then
        _protkit_words ")" +
                     joined(root_options, " ") + R"(" "" "$cur"
      else
        _protkit_words ")" +
                     joined(subcommands, " ") + R"(" "" "$cur"
      fi ;;
)" + branches + R"(  esac
  return 0
}
complete -F _protkit protkit
)";
  // The script holds `%%`, which a printf format would alter, so it is written with fputs.
  std::fputs(text.c_str(), out);
}

}  // namespace protkit::cli
