// Fields of the front end's CSV and JSON outputs, shared by the writers.
#ifndef PROTKIT_CLI_TEXT_FIELDS_H
#define PROTKIT_CLI_TEXT_FIELDS_H

#include <string>
#include <string_view>

namespace protkit::cli {

// A blank chain identifier or insertion code is written as nothing.
std::string code_text(char c);

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csv_field(std::string_view s);

// A JSON string with its quotes, control characters escaped.
std::string json_string(std::string_view s);

}  // namespace protkit::cli

#endif
