// get_pdb: the entry point of the reader.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "compressed_input.h"
#include "file_text.h"
#include "heap.h"
#include "reader.h"
#include "scanner.h"

namespace protkit::structfile {

pdb_entry* read_entry(const char* path, const ReadOptions& options,
                      std::vector<pdb_unread>* unread) {
  FileText data;
  // A file that opens but cannot be read (a directory, for one) is reported
  // like one that cannot be opened rather than read as an empty structure.
  if (!data.load(path)) {
    std::fprintf(options.messages, "? get_pdb(): Cannot open %s\n",
                 path != nullptr ? path : "(null)");
    return nullptr;
  }
  Inflated inflated;
  std::string_view text = data.view();
  if (is_gzip(text)) {
    std::string reason;
    std::size_t trailing = 0;
    if (!inflate_gzip(text, inflated, reason, trailing,
                      inflate_limit(text.size(), options.max_inflated))) {
      std::fprintf(options.messages, "? get_pdb(): %s: %s\n", path, reason.c_str());
      return nullptr;
    }
    if (trailing > 0)
      std::fprintf(options.messages,
                   "! get_pdb(): %s: %zu bytes behind the compressed data ignored\n", path,
                   trailing);
    data.release();
    text = inflated.view();
  }
  return read_text(text, path, options, unread);
}

pdb_entry* read_text(std::string_view text, const char* path, const ReadOptions& options,
                     std::vector<pdb_unread>* unread) {
  std::unique_ptr<pdb_entry, EntryRelease> entry(
      static_cast<pdb_entry*>(tree_calloc(1, sizeof(pdb_entry))));
  if (is_mmcif(text)) {
    try {
      read_mmcif(text, *entry, options, unread);
    } catch (const MmcifError& error) {
      std::fprintf(options.messages, "? get_pdb(): %s: %s\n", path, error.reason.c_str());
      return nullptr;
    }
    return entry.release();
  }
  Scanner scanner(text, {"HEADER", "COMPND", "SOURCE", "EXPDTA", "REMARK", "HELIX", "SHEET", "TURN",
                         "SSBOND", "MODEL", "TER", "ENDMDL", "ATOM", "HETATM", "CONECT"});
  Annotations notes;
  read_annotations(scanner, *entry, notes);
  read_coordinates(scanner, *entry, notes, options, unread);
  return entry.release();
}

}  // namespace protkit::structfile

extern "C" pdb_entry* get_pdb(const char* path, int atom_mode, int aa_only) {
  try {
    protkit::structfile::ReadOptions options;
    options.atom_mode = atom_mode;
    options.aa_only = aa_only;
    return protkit::structfile::read_entry(path, options, nullptr);
  } catch (...) {
    // Only allocations can fail inside the reader; whatever was built has
    // been released on the way out.
    std::fputs("? get_pdb(): Out of memory\n", stderr);
    return nullptr;
  }
}

extern "C" pdb_entry* get_pdb_checked(const char* path, int atom_mode, int aa_only,
                                      pdb_unread** unread, int* nunread) {
  // get_structure_checked with the options that read what get_pdb reads.
  structure_options options = structure_defaults;
  options.atom_mode = atom_mode;
  options.aa_only = aa_only;
  return get_structure_checked(path, &options, unread, nunread);
}
