// caord's records in the current PDB layout.
#include "rebuild_layout.h"

#include <cctype>
#include <cstdlib>

namespace protkit::cli {

std::string current_layout(std::string_view records) {
  std::string out;
  out.reserve(records.size() + records.size() / 5 + 16);
  std::string_view last_atom;
  while (!records.empty()) {
    const std::size_t end = records.find('\n');
    std::string_view line = records.substr(0, end);
    records = end == std::string_view::npos ? std::string_view() : records.substr(end + 1);
    if (line.rfind("ATOM", 0) != 0 || line.size() > 76) {
      out.append(line);
      out += '\n';
      continue;
    }
    out.append(line);
    out.append(76 - line.size(), ' ');
    // The name stands in columns 13-16; its first letter is the element
    // of every atom the rebuild places.
    char element = ' ';
    for (std::size_t c = 12; c < 16 && c < line.size(); ++c)
      if (std::isalpha(static_cast<unsigned char>(line[c]))) {
        element = line[c];
        break;
      }
    out += ' ';
    out += element;
    out += '\n';
    last_atom = line;
  }
  if (last_atom.size() >= 26) {
    // TER takes the serial after the last atom's and that atom's residue.
    const long serial = std::strtol(std::string(last_atom.substr(6, 5)).c_str(), nullptr, 10);
    std::string ter = "TER   ";
    const std::string number =
        serial > 0 && serial < 99999 ? std::to_string(serial + 1) : std::string();
    ter.append(5 - number.size(), ' ');
    ter += number;
    ter += "      ";
    ter.append(last_atom.substr(17, 9));
    out += ter;
    out += '\n';
  }
  out += "END\n";
  return out;
}

}  // namespace protkit::cli
