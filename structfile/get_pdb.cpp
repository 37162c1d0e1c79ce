// get_pdb: the entry point of the reader.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compressed_input.h"
#include "error_channel.h"
#include "file_text.h"
#include "heap.h"
#include "parallel_parts.h"
#include "reader.h"
#include "scanner.h"

namespace protkit::structfile {

pdb_entry* read_entry(const char* path, const ReadOptions& options,
                      std::vector<pdb_unread>* unread) {
  if (path == nullptr) {
    if (options.failures != nullptr)
      std::fputs("? get_pdb(): Cannot open (null)\n", options.failures);
    record_error(PROTKIT_ERROR_BAD_ARGUMENT, "", "no file named (the path is NULL)");
    return nullptr;
  }
  FileText data;
  // A file that opens but cannot be read (a directory, for one) is reported
  // like one that cannot be opened rather than read as an empty structure.
  // A text that several threads will share is mapped from a smaller size.
  const std::size_t map_from =
      options.threads > 1 ? std::min(FileText::kMapFrom, 2 * options.part_bytes) : FileText::kMapFrom;
  if (!data.load(path, map_from)) {
    if (options.failures != nullptr)
      std::fprintf(options.failures, "? get_pdb(): Cannot open %s\n", path);
    record_file_error(path, "cannot be read", data.error());
    return nullptr;
  }
  Inflated inflated;
  std::string_view text = data.view();
  if (is_gzip(text)) {
    std::string reason;
    std::size_t trailing = 0;
    if (!inflate_gzip(text, inflated, reason, trailing,
                      inflate_limit(text.size(), options.max_inflated))) {
      if (options.failures != nullptr)
        std::fprintf(options.failures, "? get_pdb(): %s: %s\n", path, reason.c_str());
      record_error(PROTKIT_ERROR_UNREADABLE, path, reason);
      return nullptr;
    }
    if (trailing > 0 && options.warnings != nullptr)
      std::fprintf(options.warnings,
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
  // A UTF-8 byte-order mark, which some editors put first, is no part of
  // the first line.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
  if (is_mmcif(text)) {
    std::string left_out;
    try {
      left_out = read_mmcif(text, *entry, options, unread);
    } catch (const MmcifError& error) {
      if (options.failures != nullptr)
        std::fprintf(options.failures, "? get_pdb(): %s: %s\n", path, error.reason.c_str());
      record_error(PROTKIT_ERROR_BAD_FORMAT, path, error.reason, error.line);
      return nullptr;
    }
    if (!left_out.empty()) std::fprintf(stderr, "! get_pdb(): %s: %s\n", path, left_out.c_str());
    return entry.release();
  }
  // A large text is shared out among threads, started once for all passes.
  std::optional<PartThreads> threads;
  if (const std::size_t parts = text_parts(text.size(), options); parts > 1) {
    if (options.team != nullptr)
      threads.emplace(*options.team, parts);
    else
      threads.emplace(parts);
  }
  PartThreads* shared = threads && threads->parts() > 1 ? &*threads : nullptr;
  Scanner scanner(text,
                  {"HEADER", "COMPND", "SOURCE", "EXPDTA", "REMARK", "HELIX", "SHEET", "TURN",
                   "SSBOND", "MODEL", "TER", "ENDMDL", "ATOM", "HETATM", "CONECT"},
                  shared);
  Annotations notes;
  read_annotations(scanner, *entry, notes);
  read_coordinates(scanner, *entry, notes, options, unread, shared);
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
    protkit::structfile::record_exception(path);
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
