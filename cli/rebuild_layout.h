// The rebuilt chain in the current PDB layout, which gemmi, Biopython and
// the PDB read: caord's ATOM records with the element in columns 77-78,
// then TER and END.
#ifndef PROTKIT_CLI_REBUILD_LAYOUT_H
#define PROTKIT_CLI_REBUILD_LAYOUT_H

#include <string>
#include <string_view>

namespace protkit::cli {

// `records`: caord's text.  Each ATOM line gets columns 67-76 blank and the
// element, the first letter of its atom name (N, C, O); a TER record
// (serial one past the last atom's) follows the last atom, and END ends the
// text.  Other lines are kept as they are.
std::string current_layout(std::string_view records);

}  // namespace protkit::cli

#endif
