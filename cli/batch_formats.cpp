/*
 * Builds the callbacks that turn each file's output into its piece of one batch stream. Each
 * factory returns a lambda that holds no state and rewrites the text in place. The two string
 * helpers scan once, tracking quotes to tell structural line ends from quoted ones.
 */
#include "batch_formats.h"

#include <cstdio>

#include "text_fields.h"

namespace protkit::cli {

std::string json_on_one_line(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  bool in_string = false, escaped = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (in_string) {
      out += c;
      // A backslash covers just the character after it, so a quote that follows two backslashes
      // still ends the string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '\n') {
      while (i + 1 < json.size() && json[i + 1] == ' ') ++i;
      continue;
    }
    if (c == '"') in_string = true;
    out += c;
  }
  return out + "\n";
}

std::string csv_with_first_field(const std::string& csv, const std::string& field) {
  std::string out;
  out.reserve(csv.size() + csv.size() / 16);
  bool row_start = true, quoted = false;
  for (char c : csv) {
    // The field waits for a row's first character, so a final line end starts no extra row and
    // empty text stays empty.
    if (row_start) {
      out += field;
      out += ',';
      row_start = false;
    }
    out += c;
    if (c == '"') quoted = !quoted;  // a doubled quote toggles twice
    if (c == '\n' && !quoted) row_start = true;
  }
  return out;
}

StreamPart csv_with_file_column() {
  return [](std::size_t index, const std::string& path, std::string& text) {
    // Every file's output begins with the same header line.
    std::size_t header_end = text.find('\n');
    // Without a line end the whole text counts as header and no rows follow.
    header_end = header_end == std::string::npos ? text.size() : header_end + 1;
    const std::string rows = csv_with_first_field(text.substr(header_end), csv_field(path));
    text = index == 0 ? "file," + text.substr(0, header_end) + rows : rows;
  };
}

StreamPart json_lines() {
  return [](std::size_t, const std::string&, std::string& text) {
    if (!text.empty()) text = json_on_one_line(text);
  };
}

StreamPart text_headings() {
  return [](std::size_t index, const std::string& path, std::string& text) {
    text = std::string(index == 0 ? "" : "\n") + "==> " + path + " <==\n" + text;
  };
}

StreamPart pdb_models() {
  return [](std::size_t index, const std::string& path, std::string& text) {
    char model[32];
    // Four is a minimum width: number 10000 widens the line rather than being cut.
    std::snprintf(model, sizeof model, "MODEL     %4zu\n", index + 1);
    text = "REMARK   1 FILE: " + path + "\n" + model + text + "ENDMDL\n";
  };
}

}  // namespace protkit::cli
