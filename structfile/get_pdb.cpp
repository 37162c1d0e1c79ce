// get_pdb: the entry point of the reader.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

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

// The whole file in memory; false on a read error.
bool read_whole(std::FILE* file, std::string& data) {
  char block[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) data.append(block, n);
  return std::ferror(file) == 0;
}

pdb_entry* read_entry(const char* path, int atom_mode, int aa_only) {
  std::unique_ptr<std::FILE, FileCloser> file(path != nullptr ? std::fopen(path, "rb") : nullptr);
  std::string data;
  // A file that opens but cannot be read (a directory, for one) is reported
  // like one that cannot be opened rather than read as an empty structure.
  if (!file || !read_whole(file.get(), data)) {
    std::fprintf(stderr, "? get_pdb(): Cannot open %s\n", path != nullptr ? path : "(null)");
    return nullptr;
  }
  file.reset();

  std::unique_ptr<pdb_entry, EntryRelease> entry(static_cast<pdb_entry*>(tree_calloc(1, sizeof(pdb_entry))));
  Scanner scanner(data);
  Annotations notes;
  read_annotations(scanner, *entry, notes);
  read_coordinates(scanner, *entry, notes, atom_mode, aa_only);
  return entry.release();
}

}  // namespace
}  // namespace protkit::structfile

extern "C" pdb_entry* get_pdb(const char* path, int atom_mode, int aa_only) {
  try {
    return protkit::structfile::read_entry(path, atom_mode, aa_only);
  } catch (...) {
    // Only allocations can fail inside the reader; whatever was built has
    // been released on the way out.
    std::fputs("? get_pdb(): Out of memory\n", stderr);
    return nullptr;
  }
}
