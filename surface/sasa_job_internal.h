// What the files of the surface job share among themselves.
#ifndef PROTKIT_SURFACE_SASA_JOB_INTERNAL_H
#define PROTKIT_SURFACE_SASA_JOB_INTERNAL_H

#include <string>
#include <vector>

namespace protkit::surface {

// An interface as asked: "A:B" or "A,C:B".
struct InterfaceGroups {
  std::string text;            // as given
  std::vector<std::string> a_names, b_names;  // the chain names of each group
  std::string a,
      b;  // each group's chains as the residue model's one-byte codes (the job sets them)
  std::string a_text, b_text;  // each group as given ("A,C")
};

// Reads an interface; returns "" or what is wrong with it.
std::string parse_interface(const std::string& text, InterfaceGroups& groups);

// A malloc'd copy of `text`, or NULL when there is no room.
char* heap_text(const std::string& text);

}  // namespace protkit::surface

#endif
