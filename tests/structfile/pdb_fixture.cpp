/*
 * Gives the structfile tests both directions of a round trip: text goes to a scratch file and
 * comes back as a tree, and a tree is written to a scratch file and comes back as text. The trees
 * travel in an Entry, which releases them through free_pdb when it goes out of scope. Input text
 * is put together from fixed-column lines, and trees can also be built by hand without the reader,
 * so writer tests need not depend on it.
 */
#include "pdb_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace structfile_test {

Entry read_text(const std::string& text, int atom_mode, int aa_only) {
  const std::string path = scratch_path("in.pdb");
  write_file(path, text);
  Entry e(get_pdb(path.c_str(), atom_mode, aa_only));
  // The tree is complete once get_pdb has returned, so the file can go before the caller looks at
  // the result.
  std::remove(path.c_str());
  return e;
}

Entry read_data(const std::string& name, int atom_mode, int aa_only) {
  const std::string path = std::string(PROTKIT_TEST_DATA) + "/" + name;
  return Entry(get_pdb(path.c_str(), atom_mode, aa_only));
}

std::string written(const pdb_entry& entry, const std::vector<const char*>& remarks) {
  const std::string path = scratch_path("out.pdb");
  put_pdb(path.c_str(), &entry, remarks.data(), static_cast<int>(remarks.size()));
  std::string text = read_file(path);
  std::remove(path.c_str());
  return text;
}

std::string gzip_member(const std::string& text) {
  z_stream z{};
  // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own.
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The buffer is large enough for one deflate call with Z_FINISH to reach the end of the stream.
  std::string out(deflateBound(&z, text.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    // A last line without a line feed is still kept, while a final line feed adds no empty line:
    // "a\nb" and "a\nb\n" both give two lines.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string atom_line(int serial, const std::string& name, char alt, const std::string& res,
                      char chain, int res_num, char ins, float x, float y, float z, float occ,
                      float b) {
  char buf[128];
  // Names shorter than four characters start one column later, so "CA" fills columns 14-15 and
  // "HD21" columns 13-16.
  const std::string name_columns = name.size() == 4 ? name : " " + name;
  std::snprintf(buf, sizeof buf, "ATOM  %5d %-4s%c%3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f", serial,
                name_columns.c_str(), alt, res.c_str(), chain, res_num, ins, x, y, z, occ, b);
  return card(buf);
}

std::string card(const std::string& text) {
  std::string line = text;
  if (line.size() < 80) line.resize(80, ' ');
  return line + "\n";
}

pdb_atom make_atom(int serial, const char* name, char res_code, int res_num, float x, float y,
                   float z) {
  pdb_atom a{};
  a.serial = serial;
  std::strncpy(a.name, name, 4);
  a.alt_loc = ' ';
  a.res_code = res_code;
  a.res_num = res_num;
  a.ins_code = ' ';
  a.x = x;
  a.y = y;
  a.z = z;
  a.occupancy = 1.0f;
  return a;
}

Entry make_entry(const std::vector<std::vector<pdb_atom>>& chains, const std::string& ids) {
  auto* e = static_cast<pdb_entry*>(std::calloc(1, sizeof(pdb_entry)));
  e->compound = static_cast<char*>(std::calloc(1, 1));
  e->source = static_cast<char*>(std::calloc(1, 1));
  std::strcpy(e->id_code, "TEST");
  std::strcpy(e->experiment, "X-RAY DIFFRACTION");
  e->resolution = -1.0f;
  e->nchains = static_cast<int>(chains.size());
  if (!chains.empty())
    e->chains = static_cast<pdb_chain*>(std::calloc(chains.size(), sizeof(pdb_chain)));
  for (std::size_t i = 0; i < chains.size(); ++i) {
    pdb_chain& c = e->chains[i];
    c.chain_id = i < ids.size() ? ids[i] : ' ';
    c.natoms = static_cast<int>(chains[i].size());
    // An empty chain keeps the null atoms pointer from calloc.
    if (c.natoms > 0) {
      c.atoms = static_cast<pdb_atom*>(std::malloc(chains[i].size() * sizeof(pdb_atom)));
      std::memcpy(c.atoms, chains[i].data(), chains[i].size() * sizeof(pdb_atom));
    }
    std::string seq;
    // A residue starts where res_num changes; ins_code is not compared, so residues 5 and 5A in a
    // row count as one.
    for (std::size_t k = 0; k < chains[i].size(); ++k)
      if (k == 0 || chains[i][k].res_num != chains[i][k - 1].res_num) seq += chains[i][k].res_code;
    c.nres = static_cast<int>(seq.size());
    c.sequence = static_cast<char*>(std::calloc(seq.size() + 1, 1));
    std::memcpy(c.sequence, seq.data(), seq.size());
    c.type = 'P';
  }
  return Entry(e);
}

}  // namespace structfile_test
