// The small pieces of the surface job that its callers use on their own:
// the chain-name and interface checks, the column table, and releasing a
// result.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <protkit/structfile.h>

#include "sasa_job.h"
#include "sasa_job_internal.h"

// Holds the checks, the column table and the clean-up around a surface job. Interface text is
// split at its colon into two comma-separated groups, each name is put to the chain-name check,
// and the groups are then compared for a shared chain. C callers reach that parser through a
// wrapper that returns a malloc'd reason, or NULL when the text is fine. In the table the name
// "area" stands in two rows, told apart by their row flags and by the text after the name.
extern "C" const SasaJobColumn SasaJobColumns[] = {
    {SASA_COLUMN_CHAIN, "chain", "chain", SASA_JOB_RESIDUE_ROWS | SASA_JOB_ATOM_ROWS},
    {SASA_COLUMN_RESNUM, "resnum", "resnum", SASA_JOB_RESIDUE_ROWS | SASA_JOB_ATOM_ROWS},
    {SASA_COLUMN_ICODE, "icode", "icode", SASA_JOB_RESIDUE_ROWS | SASA_JOB_ATOM_ROWS},
    {SASA_COLUMN_RESNAME, "resname", "resname", SASA_JOB_RESIDUE_ROWS | SASA_JOB_ATOM_ROWS},
    {SASA_COLUMN_AREA, "area", "area", SASA_JOB_RESIDUE_ROWS},
    {SASA_COLUMN_RELATIVE, "relative", "relative", SASA_JOB_RESIDUE_ROWS},
    {SASA_COLUMN_ATOM, "atom", "atom_name", SASA_JOB_ATOM_ROWS},
    {SASA_COLUMN_SERIAL, "serial", "atom_serial", SASA_JOB_ATOM_ROWS},
    {SASA_COLUMN_ATOM_AREA, "area", "atom_area", SASA_JOB_ATOM_ROWS},
};
// Worked out from the array itself, so a row added to the table is counted without a change here.
extern "C" const int SasaJobColumnCount =
    static_cast<int>(sizeof SasaJobColumns / sizeof SasaJobColumns[0]);

namespace protkit::surface {
namespace {

// "A,C" -> {"A", "C"}, or none when a part names no chain the job can take.
std::vector<std::string> group_names(std::string_view group) {
  std::vector<std::string> names;
  while (true) {
    // "A,C" gives "A" on the first pass and "C" on the second, where no comma is left. A trailing
    // comma as in "A," leaves an empty last part, which goes through the same name check. One
    // refused part drops the whole group.
    const auto comma = group.find(',');
    const std::string part(group.substr(0, comma));
    if (!SasaJobChainNameFits(part.c_str())) return {};
    names.push_back(part);
    if (comma == std::string_view::npos) return names;
    group.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string parse_interface(const std::string& text, InterfaceGroups& groups) {
  const auto colon = text.find(':');
  // The second search starts just after the first colon, so "A:B:C" is refused as well as "AB".
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
    return "an interface is two groups of chains, as A:B or A,C:B, not '" + text + "'";
  groups.text = text;
  groups.a_text = text.substr(0, colon);
  groups.b_text = text.substr(colon + 1);
  // The groups are filled in before they are checked, so their contents count only when the
  // returned text is empty.
  groups.a_names = group_names(groups.a_text);
  groups.b_names = group_names(groups.b_text);
  if (groups.a_names.empty() || groups.b_names.empty())
    return "the groups of an interface are chain names separated by commas, "
           "as A:B or A,C:B, not '" +
           text + "'";
  // Only names across the colon are compared: "A,B:B" is refused here, while a name repeated
  // within one group passes.
  for (const std::string& c : groups.a_names)
    for (const std::string& d : groups.b_names)
      if (c == d) return "chain '" + c + "' is on both sides of the interface '" + text + "'";
  return {};
}

char* heap_text(const std::string& text) {
  // The extra byte is for the closing zero, which the copy below takes along from c_str().
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace protkit::surface

extern "C" int SasaJobChainNameFits(const char* name) { return pdb_chain_name_usable(name); }

extern "C" char* SasaJobInterfaceProblem(const char* text) {
  // An exception must not cross into a C caller, so the parser's allocation failures end here as a
  // message.
  try {
    protkit::surface::InterfaceGroups groups;
    const std::string problem =
        protkit::surface::parse_interface(text == nullptr ? "" : text, groups);
    return problem.empty() ? nullptr : protkit::surface::heap_text(problem);
  } catch (...) {
    return protkit::surface::heap_text("out of memory");
  }
}

extern "C" void SasaJobResultFree(SasaJobResult* result) {
  if (result == nullptr) return;
  std::free(result->message);
  std::free(result->left_out);  // its texts stand in names
  std::free(result->residues);
  std::free(result->atoms);
  std::free(result->chains);
  // The texts and residue lists hang off each entry, so they have to go before the array that
  // holds their pointers.
  for (int k = 0; k < result->ninterfaces; ++k) {
    SasaJobInterface& f = result->interfaces[k];
    std::free(f.text);
    std::free(f.group_a);
    std::free(f.group_b);
    std::free(f.residues);
  }
  std::free(result->interfaces);
  for (int k = 0; k < result->nselections; ++k) std::free(result->selections[k].name);
  std::free(result->selections);
  // The texts of left_out point into this block, which is why they are not freed one by one above.
  std::free(result->names);
  std::free(result);
}
