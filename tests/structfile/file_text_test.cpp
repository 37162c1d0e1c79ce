// A file's text in memory (read, or mapped when large), and readers that
// stop at its last byte: a mapped file has nothing behind it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "file_text.h"
#include "pdb_fixture.h"
#include "reader.h"

namespace {

using protkit::structfile::FileText;
using structfile_test::Entry;
using structfile_test::scratch_path;
using structfile_test::write_file;

std::string some_bytes(std::size_t n) {
  std::string text(n, ' ');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>("ATOM \n\r\0x"[i % 9]);
  return text;
}

TEST(FileText, ReadsARegularFileAndMapsALargeOne) {
  for (std::size_t size :
       {std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{70000}}) {
    SCOPED_TRACE(size);
    const std::string bytes = some_bytes(size);
    const std::string path = scratch_path("file_text.txt");
    write_file(path, bytes);
    FileText read;
    ASSERT_TRUE(read.load(path.c_str()));
    EXPECT_FALSE(read.mapped());
    EXPECT_EQ(read.view(), bytes);
    // A reader that will share the text among threads maps from a smaller
    // size; the text is the same.
    FileText shared;
    ASSERT_TRUE(shared.load(path.c_str(), 4096));
    EXPECT_EQ(shared.mapped(), size >= 4096);
    EXPECT_EQ(shared.view(), bytes);

    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    FileText by_descriptor;
    ASSERT_TRUE(by_descriptor.load(fileno(f), false));
    std::fclose(f);
    EXPECT_FALSE(by_descriptor.mapped());
    EXPECT_EQ(by_descriptor.view(), bytes);
  }
  // From kMapFrom bytes on the file is mapped (a sparse file: no disk
  // space), unless the caller asks for it to be read.
  const std::string path = scratch_path("file_text_large.txt");
  write_file(path, "ATOM");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(FileText::kMapFrom)), 0);
  for (bool map : {true, false}) {
    SCOPED_TRACE(map);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    FileText large;
    ASSERT_TRUE(large.load(fileno(f), map));
    std::fclose(f);
    EXPECT_EQ(large.mapped(), map);
    ASSERT_EQ(large.view().size(), FileText::kMapFrom);
    EXPECT_EQ(large.view().substr(0, 5), std::string_view("ATOM\0", 5));
    EXPECT_EQ(large.view().back(), '\0');
  }
  FileText by_path;
  ASSERT_TRUE(by_path.load(path.c_str()));
  EXPECT_TRUE(by_path.mapped());
  std::remove(path.c_str());
}

TEST(FileText, ReadsAPipeToItsEnd) {
  // More than a pipe holds and more than the first buffer, so that the
  // reading waits for the writer and the buffer grows.
  const std::string bytes = some_bytes(300000);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(ends[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(ends[1]);
  });
  FileText text;
  const bool loaded = text.load(ends[0], true);
  writer.join();
  close(ends[0]);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(text.mapped());
  EXPECT_EQ(text.view(), bytes);
}

TEST(FileText, EmptyMissingAndUnreadableFiles) {
  const std::string empty = scratch_path("empty.pdb");
  write_file(empty, "");
  FileText text;
  ASSERT_TRUE(text.load(empty.c_str()));
  EXPECT_TRUE(text.view().empty());
  EXPECT_FALSE(text.load(scratch_path("missing.pdb").c_str()));
  EXPECT_FALSE(text.load(nullptr));
  // A directory opens but cannot be read.
  const std::string dir = scratch_path("a_directory");
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  EXPECT_FALSE(text.load(dir.c_str()));
  EXPECT_TRUE(text.view().empty());
}

// Text placed so that its last byte is the last one of a page and the page
// behind it cannot be read: a reader that looks one byte too far crashes.
class PageEnd {
 public:
  explicit PageEnd(const std::string& text) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    pages_ = (text.size() + page - 1) / page + 1;
    void* at =
        mmap(nullptr, pages_ * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return;
    base_ = static_cast<char*>(at);
    char* guard = base_ + (pages_ - 1) * page;
    mprotect(guard, page, PROT_NONE);
    start_ = guard - text.size();
    std::memcpy(start_, text.data(), text.size());
    size_ = text.size();
    length_ = pages_ * page;
  }
  ~PageEnd() {
    if (base_ != nullptr) munmap(base_, length_);
  }
  PageEnd(const PageEnd&) = delete;
  PageEnd& operator=(const PageEnd&) = delete;
  bool ok() const { return base_ != nullptr; }
  std::string_view view() const { return {start_, size_}; }

 private:
  char* base_ = nullptr;
  char* start_ = nullptr;
  std::size_t size_ = 0, pages_ = 0, length_ = 0;
};

std::string tree_text(const pdb_entry* e) {
  if (e == nullptr) return "(none)";
  std::string out = std::to_string(e->nchains) + " chains\n";
  for (int c = 0; c < e->nchains; ++c)
    for (int a = 0; a < e->chains[c].natoms; ++a) {
      const pdb_atom& t = e->chains[c].atoms[a];
      char line[160];
      std::snprintf(line, sizeof line, "%d %s %s %d%c %a %a %a %a %a %s %d\n", t.serial, t.name,
                    t.res_name, t.res_num, t.ins_code, t.x, t.y, t.z, t.occupancy, t.b_factor,
                    t.element, t.charge);
      out += line;
    }
  return out;
}

TEST(FileText, ReadersStopAtTheLastByteOfTheText) {
  const std::string atom = structfile_test::atom_line(1, "CA", ' ', "ALA", 'A', 1, ' ', 1, 2, 3);
  std::string full = atom.substr(0, 78) + " C";  // all 80 columns
  struct Case {
    std::string text;
    int atoms;  // read from it
  };
  const Case cases[] = {
      {atom, 1},                                  // the line without its line end
      {atom.substr(0, 40), 1},                    // cut inside a coordinate
      {atom.substr(0, 34) + "\r", 1},             // a carriage return last
      {"HEADER    x\n" + full, 1},                // 80 columns with the element, no line end
      {"ATOM", 1},                                // a record name and nothing else
      {"TER", 0},                                 // a lookahead name alone
      {atom + "\nCONECT    1", 1},                // a CONECT cut short
      {std::string(4000, 'x') + "\n" + full, 1},  // the last line across a page start
      {"data_x\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.auth_seq_id\n"
       "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\nATOM 1 1 1.5 2.5 3.5",
       1},
      {"data_x\n_entry.id 'abc", -1},  // an unterminated quote: no tree
      {"data_x\n;text field", -1},     // an unterminated text field
  };
  for (const Case& c : cases) {
    const std::string& text = c.text;
    SCOPED_TRACE(text.substr(0, 60));
    for (bool hetatm : {false, true}) {
      protkit::structfile::ReadOptions options;
      options.hetatm = hetatm;
      std::vector<pdb_unread> unread_guarded, unread_copy;
      PageEnd guarded(text);
      ASSERT_TRUE(guarded.ok());
      Entry a(protkit::structfile::read_text(guarded.view(), "guarded", options, &unread_guarded));
      const std::string copy = text;
      Entry b(protkit::structfile::read_text(copy, "copy", options, &unread_copy));
      EXPECT_EQ(tree_text(a.get()), tree_text(b.get()));
      EXPECT_EQ(unread_guarded.size(), unread_copy.size());
      int atoms = a ? 0 : -1;
      for (int k = 0; a && k < a->nchains; ++k) atoms += a->chains[k].natoms;
      EXPECT_EQ(atoms, c.atoms);
    }
  }
}

}  // namespace
