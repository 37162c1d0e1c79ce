// What the files of the surface job share among themselves.
#ifndef PROTKIT_SURFACE_SASA_JOB_INTERNAL_H
#define PROTKIT_SURFACE_SASA_JOB_INTERNAL_H

#include <string>

namespace protkit::surface {

// An interface as asked: "A:B" or "A,C:B".
struct InterfaceGroups {
  std::string text;            // as given
  std::string a, b;            // the identifiers of each group, without the commas
  std::string a_text, b_text;  // each group as given ("A,C")
};

// Reads an interface; returns "" or what is wrong with it.
std::string parse_interface(const std::string& text, InterfaceGroups& groups);

// A malloc'd copy of `text`, or NULL when there is no room.
char* heap_text(const std::string& text);

}  // namespace protkit::surface

#endif
