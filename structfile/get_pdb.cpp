// get_pdb: the entry point of the reader.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "compressed_input.h"
#include "heap.h"
#include "reader.h"
#include "scanner.h"

namespace protkit::structfile {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct EntryRelease {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

// The whole file in memory, read straight into one buffer of the file's
// size (grown when the file turns out longer, as a pipe does).
class FileData {
 public:
  // False on a read error.
  bool load(std::FILE* file) {
    std::size_t capacity = 1 << 16;
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
      capacity = static_cast<std::size_t>(info.st_size) + 1;
    buffer_.reset(new char[capacity]);
    for (;;) {
      size_ += std::fread(buffer_.get() + size_, 1, capacity - size_, file);
      if (size_ < capacity) break;
      std::unique_ptr<char[]> bigger(new char[capacity * 2]);
      std::memcpy(bigger.get(), buffer_.get(), size_);
      buffer_ = std::move(bigger);
      capacity *= 2;
    }
    return std::ferror(file) == 0;
  }
  std::string_view view() const { return {buffer_.get(), size_}; }
  void release() {
    buffer_.reset();
    size_ = 0;
  }

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
};

}  // namespace

pdb_entry* read_entry(const char* path, const ReadOptions& options,
                      std::vector<pdb_unread>* unread) {
  std::unique_ptr<std::FILE, FileCloser> file(path != nullptr ? std::fopen(path, "rb") : nullptr);
  FileData data;
  // A file that opens but cannot be read (a directory, for one) is reported
  // like one that cannot be opened rather than read as an empty structure.
  if (!file || !data.load(file.get())) {
    std::fprintf(stderr, "? get_pdb(): Cannot open %s\n", path != nullptr ? path : "(null)");
    return nullptr;
  }
  file.reset();
  Inflated inflated;
  std::string_view text = data.view();
  if (is_gzip(text)) {
    std::string reason;
    std::size_t trailing = 0;
    if (!inflate_gzip(text, inflated, reason, trailing)) {
      std::fprintf(stderr, "? get_pdb(): %s: %s\n", path, reason.c_str());
      return nullptr;
    }
    if (trailing > 0)
      std::fprintf(stderr, "! get_pdb(): %s: %zu bytes behind the compressed data ignored\n", path,
                   trailing);
    data.release();
    text = inflated.view();
  }

  std::unique_ptr<pdb_entry, EntryRelease> entry(
      static_cast<pdb_entry*>(tree_calloc(1, sizeof(pdb_entry))));
  if (is_mmcif(text)) {
    try {
      read_mmcif(text, *entry, options, unread);
    } catch (const MmcifError& error) {
      std::fprintf(stderr, "? get_pdb(): %s: %s\n", path, error.reason.c_str());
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
