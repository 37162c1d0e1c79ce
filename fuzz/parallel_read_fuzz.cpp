// Fuzz target for the reading of large PDB texts by several threads: every
// input is read as a PDB text by one thread and by three, cut into the
// smallest parts the reader allows (so that part boundaries fall between
// any two lines), in every atom selection; the two trees, with the lists of
// atoms whose numbers could not be read, must agree byte for byte.  mmCIF
// and gzip inputs are left to the other targets.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reader.h"
#include "tree_bytes.h"

namespace {

namespace sf = protkit::structfile;

std::string read_bytes(std::string_view text, const sf::ReadOptions& options) {
  std::vector<pdb_unread> unread;
  std::unique_ptr<pdb_entry, sf::EntryRelease> entry(sf::read_text(text, "input", options, &unread));
  return test_support::tree_bytes(entry.get(), unread);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  if (sf::is_mmcif(text) || (size >= 2 && data[0] == 0x1f && data[1] == 0x8b)) return 0;
  // get_pdb's selection, and one chosen by the input's length as the
  // get_pdb target chooses it.
  sf::ReadOptions chosen;
  chosen.atom_mode = static_cast<int>(size % 4) - 1;
  chosen.aa_only = static_cast<int>((size / 4) % 2);
  chosen.hetatm = (size / 8) % 2 != 0;
  chosen.water = (size / 16) % 2 != 0;
  chosen.hydrogens = (size / 32) % 2 != 0;
  for (sf::ReadOptions one : {sf::ReadOptions{}, chosen}) {
    one.failures = one.warnings = nullptr;
    sf::ReadOptions several = one;
    several.threads = 3;
    several.part_bytes = 1;
    if (read_bytes(text, one) != read_bytes(text, several))
      fuzz::fail("three threads read another tree than one");
  }
  return 0;
}
