// Fields of the front end's CSV and JSON outputs, shared by the writers.
#ifndef PROTKIT_CLI_TEXT_FIELDS_H
#define PROTKIT_CLI_TEXT_FIELDS_H

#include <string>
#include <string_view>

namespace protkit::cli {

// A blank chain identifier or insertion code is written as nothing.
std::string code_text(char c);

// An area with two decimals ("%.2f"), as the selection and interface
// tables write it.
std::string two_decimals(double v);

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csv_field(std::string_view s);

// A JSON string with its quotes, control characters escaped.  The text
// is valid UTF-8 whatever the bytes: valid UTF-8 sequences go out as they
// are, and each byte that belongs to none (a file name in Latin-1, say) as
// \u00XX, the character of that byte in Latin-1 ("caf\xe9" gives
// "caf\u00e9", read back as "café").
std::string json_string(std::string_view s);

}  // namespace protkit::cli

#endif
