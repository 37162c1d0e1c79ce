// The fields added to the records (residue name, element, charge, HETATM
// mark, full chain name), get_structure's selection of HETATM records,
// waters and hydrogens, and the two writers of files other programs read:
// put_structure's current PDB layout and put_mmcif.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "pdb_fixture.h"

namespace structfile_test {
namespace {

// The Entry takes over the tree get_structure returns. A failed read shows as an Entry that tests
// false, so callers assert on it before they look inside.
Entry read_with(const std::string& path, const structure_options& o) {
  return Entry(get_structure(path.c_str(), &o));
}

// `text` in a fresh scratch file; its path.
std::string text_file(const std::string& name, const std::string& text) {
  // Tests reuse names such as hetero.pdb and segments.pdb, so a text has to be read before the
  // next call with the same name.
  const std::string path = scratch_path(name);
  write_file(path, text);
  return path;
}

// The path is made a std::string before the slash is added: were the macro a string literal,
// adding '/' to it directly would move a pointer instead of joining text.
std::string data(const std::string& name) {
  std::string path = PROTKIT_TEST_DATA;
  path += '/';
  return path + name;
}

// Sums over the chains. Tests compare this total before they compare or index atoms, so a lost
// atom is reported as a number and not as two long lists.
long atom_count(const pdb_entry& e) {
  long n = 0;
  for (int i = 0; i < e.nchains; ++i) n += e.chains[i].natoms;
  return n;
}

// Everything an atom holds, serial and chain included, as one text.
std::string atom_text(const pdb_chain& c, const pdb_atom& a) {
  // snprintf cuts a longer text to fit and still ends it. Coordinates are rounded to three
  // decimals and occupancy and B factor to two, the precision of the PDB columns, so smaller
  // differences do not show. The segment is not part of the text; SegmentsNameBlankChains compares
  // it on its own.
  char text[256];
  std::snprintf(
      text, sizeof text,
      "%s/%c model %d: %d '%s' '%c' %s(%c) %d'%c' %.3f %.3f %.3f %.2f %.2f el '%s' q %d het %d",
      c.name ? c.name : "(null)", c.chain_id, c.model, a.serial, a.name, a.alt_loc, a.res_name,
      a.res_code, a.res_num, a.ins_code, a.x, a.y, a.z, a.occupancy, a.b_factor, a.element,
      a.charge, a.hetatm);
  return text;
}

// Keeps chain order and, within a chain, atom order, so comparing two results checks the order as
// well. A chain without atoms adds nothing here and shows only in nchains.
std::vector<std::string> atoms_of(const pdb_entry& e) {
  std::vector<std::string> out;
  for (int i = 0; i < e.nchains; ++i)
    for (int k = 0; k < e.chains[i].natoms; ++k)
      out.push_back(atom_text(e.chains[i], e.chains[i].atoms[k]));
  return out;
}

// Each card is here for a case: SE is a HETATM inside a residue of ATOM records, HG21 and OG1 have
// no element, D is deuterium, FE2+ holds element and charge in columns 77-80, TIP3 is a
// four-letter residue name reaching column 21, and WT1 is a segment in 73-76. One water is a
// HETATM, the other an ATOM. TER takes serial 7, so the atoms go from 6 to 8.
const char* const kHetero =
    "ATOM      1  N   MSE A   1      11.000  12.000  13.000  1.00 10.00           N\n"
    "ATOM      2  H   MSE A   1      11.500  12.000  13.000  1.00 10.00           H\n"
    "HETATM    3 SE   MSE A   1      12.000  12.000  13.000  1.00 10.00          SE\n"
    "ATOM      4 HG21 THR A   2      13.000  12.000  13.000  1.00 10.00\n"
    "ATOM      5  OG1 THR A   2      14.000  12.000  13.000  1.00 10.00\n"
    "ATOM      6  D   THR A   2      14.500  12.000  13.000  1.00 10.00           D\n"
    "TER       7      THR A   2\n"
    "HETATM    8 FE   HEM A 101      15.000  12.000  13.000  1.00 10.00          FE2+\n"
    "HETATM    9  O   HOH A 201      16.000  12.000  13.000  1.00 10.00           O\n"
    "ATOM     10  OH2 TIP3W   1      17.000  12.000  13.000  1.00 10.00      WT1  O\n"
    "END\n";

// Both switches are needed to get all nine atoms: hetatm lets in serials 3 and 8, and water then
// lets in serial 9.
TEST(StructureOptions, PdbRecordsKeepNameElementChargeAndHetatm) {
  const std::string path = text_file("hetero.pdb", kHetero);
  structure_options o = structure_defaults;
  o.hetatm = 1;
  o.water = 1;
  const Entry e = read_with(path, o);
  ASSERT_TRUE(e);
  // The reader does not fill in a missing element: HG21 and OG1 keep an empty one. "FE2+" is split
  // into element FE and charge 2. A residue name without a one-letter code, such as MSE or HEM,
  // gives X.
  const std::vector<std::string> want = {
      "A/A model 1: 1 'N' ' ' MSE(X) 1' ' 11.000 12.000 13.000 1.00 10.00 el 'N' q 0 het 0",
      "A/A model 1: 2 'H' ' ' MSE(X) 1' ' 11.500 12.000 13.000 1.00 10.00 el 'H' q 0 het 0",
      "A/A model 1: 3 'SE' ' ' MSE(X) 1' ' 12.000 12.000 13.000 1.00 10.00 el 'SE' q 0 het 1",
      "A/A model 1: 4 'HG21' ' ' THR(T) 2' ' 13.000 12.000 13.000 1.00 10.00 el '' q 0 het 0",
      "A/A model 1: 5 'OG1' ' ' THR(T) 2' ' 14.000 12.000 13.000 1.00 10.00 el '' q 0 het 0",
      "A/A model 1: 6 'D' ' ' THR(T) 2' ' 14.500 12.000 13.000 1.00 10.00 el 'D' q 0 het 0",
      "A/A model 1: 8 'FE' ' ' HEM(X) 101' ' 15.000 12.000 13.000 1.00 10.00 el 'FE' q 2 het 1",
      "A/A model 1: 9 'O' ' ' HOH(X) 201' ' 16.000 12.000 13.000 1.00 10.00 el 'O' q 0 het 1",
      "W/W model 1: 10 'OH2' ' ' TIP3(X) 1' ' 17.000 12.000 13.000 1.00 10.00 el 'O' q 0 het 0",
  };
  EXPECT_EQ(atoms_of(*e), want);
}

TEST(StructureOptions, SelectionOfHetatmWaterAndHydrogens) {
  const std::string path = text_file("hetero.pdb", kHetero);
  // `serials` lists the atoms expected to be left, in file order. Serials are unique in kHetero,
  // so they are enough to tell which atoms were read.
  struct Case {
    int hetatm, water, hydrogens;
    std::vector<int> serials;
  };
  // As an example, 1, 1, 0 starts from all nine atoms and drops 2 (element H), 4 (HG21, by name)
  // and 6 (element D), leaving 1, 3, 5, 8, 9, 10. Serial 10 stays in each case: it is water, but
  // an ATOM record, and the water switch acts on HETATM records.
  const Case cases[] = {
      // get_pdb's reading: ATOM records only, waters written as ATOM too.
      {0, 0, 1, {1, 2, 4, 5, 6, 10}},
      {1, 0, 1, {1, 2, 3, 4, 5, 6, 8, 10}},
      {1, 1, 1, {1, 2, 3, 4, 5, 6, 8, 9, 10}},
      // Hydrogens by element (H, D) and, without one, by name (HG21).
      {0, 0, 0, {1, 5, 10}},
      {1, 1, 0, {1, 3, 5, 8, 9, 10}},
      // water without hetatm reads no HETATM record.
      {0, 1, 1, {1, 2, 4, 5, 6, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "hetatm " << c.hetatm << " water " << c.water << " hydrogens " << c.hydrogens);
    // The three switches under test are all overwritten; the remaining fields keep their defaults.
    structure_options o = structure_defaults;
    o.hetatm = c.hetatm;
    o.water = c.water;
    o.hydrogens = c.hydrogens;
    const Entry e = read_with(path, o);
    ASSERT_TRUE(e);
    std::vector<int> serials;
    for (int i = 0; i < e->nchains; ++i) {
      // No chain is made of left-out atoms alone.
      EXPECT_GT(e->chains[i].natoms, 0) << "chain " << i;
      for (int k = 0; k < e->chains[i].natoms; ++k) serials.push_back(e->chains[i].atoms[k].serial);
    }
    EXPECT_EQ(serials, c.serials);
  }
}

// Three ways to ask for the same reading: get_pdb with zeros, get_structure with null options, and
// get_structure with structure_defaults. Null must mean the defaults.
TEST(StructureOptions, DefaultsReadWhatGetPdbReads) {
  for (const char* name : {"1ubq.pdb", "4oz7.pdb", "1LCD.pdb", "3bkr.cif", "2jo4.pdb"}) {
    SCOPED_TRACE(name);
    const Entry a(get_pdb(data(name).c_str(), 0, 0));
    const Entry b(get_structure(data(name).c_str(), nullptr));
    const Entry c = read_with(data(name), structure_defaults);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(atoms_of(*a), atoms_of(*b));
    EXPECT_EQ(atoms_of(*a), atoms_of(*c));
    // Compared apart from the atoms, because atoms_of would not show an extra chain that has none.
    EXPECT_EQ(a->nchains, b->nchains);
  }
}

// The PDB file and the mmCIF file of one entry give the same new fields.
TEST(StructureOptions, MmcifFillsTheSameFields) {
  // Atoms are matched by position in the two lists, so both files must give the same order of
  // chains and atoms. Serials are left out of the comparison: TER cards use up numbers in a PDB
  // file and have no counterpart in mmCIF.
  for (const char* entry : {"4oz7", "3bkr", "1a0q"}) {
    SCOPED_TRACE(entry);
    structure_options o = structure_defaults;
    o.hetatm = 1;
    o.water = 1;
    const Entry p = read_with(data(std::string(entry) + ".pdb"), o);
    const Entry c = read_with(data(std::string(entry) + ".cif"), o);
    ASSERT_TRUE(p && c);
    ASSERT_EQ(atom_count(*p), atom_count(*c));
    std::vector<std::string> a, b;
    for (const Entry* e : {&p, &c}) {
      // The address tells which entry the loop is at, and so which list gets its atoms.
      auto& out = e == &p ? a : b;
      for (int i = 0; i < (*e)->nchains; ++i)
        for (int k = 0; k < (*e)->chains[i].natoms; ++k) {
          const pdb_atom& at = (*e)->chains[i].atoms[k];
          out.push_back(std::string(at.name) + " " + at.res_name + " " + at.element + " " +
                        std::to_string(at.hetatm) + " " + std::to_string(at.charge) + " " +
                        (*e)->chains[i].name);
        }
    }
    EXPECT_EQ(a, b);
  }
}

// AA and A-2 begin with the same letter and must still become two chains, so chains are told apart
// by the full name. chain_id keeps just the first character. The charge column holds both of CIF's
// marks for a missing value, '?' and '.', besides a real 2.
TEST(StructureOptions, MmcifChainNamesOfMoreThanOneCharacter) {
  const std::string path =
      text_file("long_chains.cif",
                "data_x\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
                "_atom_site.label_atom_id\n_atom_site.label_comp_id\n_atom_site.auth_asym_id\n"
                "_atom_site.auth_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
                "_atom_site.Cartn_z\n_atom_site.pdbx_formal_charge\n"
                "ATOM 1 N N ALA AA 1 1 2 3 ?\n"
                "ATOM 2 C CA ALA AA 1 1 2 3 ?\n"
                "ATOM 3 C CA GLY A-2 1 1 2 3 .\n"
                "HETATM 4 Zn ZN ZN A-2 5 1 2 3 2\n");
  structure_options o = structure_defaults;
  o.hetatm = 1;
  const Entry e = read_with(path, o);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 2);
  EXPECT_STREQ(e->chains[0].name, "AA");
  EXPECT_EQ(e->chains[0].chain_id, 'A');
  EXPECT_STREQ(e->chains[1].name, "A-2");
  ASSERT_EQ(e->chains[1].natoms, 2);
  // type_symbol is written Zn in the file; the element comes back in capitals, as it does from a
  // PDB file.
  EXPECT_STREQ(e->chains[1].atoms[1].element, "ZN");
  EXPECT_EQ(e->chains[1].atoms[1].charge, 2);
  EXPECT_EQ(e->chains[1].atoms[1].hetatm, 1);
  const Entry plain(get_pdb(path.c_str(), 0, 0));
  ASSERT_TRUE(plain);
  // get_pdb reads ATOM records alone, so the zinc, the fourth row, is missing.
  EXPECT_EQ(atom_count(*plain), 3);
}

// Columns 73-76: a segment when 77-80 hold no line number. Blank chains
// are named by their segments and split where they change; a chain of its
// own identifier keeps it and its atoms keep their segments.
TEST(StructureOptions, SegmentsNameBlankChains) {
  // The card ends at column 66, behind the B factor, so a tail starts at column 67. In "      PROA
  // C" six blanks fill 67-72, PROA lands in 73-76 and the element C in 78. In "      1UBQ 123" the
  // digits land in 78-80, which makes it a line stamp.
  const std::string atom = "ATOM      1  CA  ALA     1       1.000   2.000   3.000  1.00  0.00";
  auto line = [&](char chain, const std::string& tail) {
    std::string l = atom;
    // Index 21 is column 22, the chain identifier.
    l[21] = chain;
    return l + tail + "\n";
  };
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> names;  // pdb_chain_label of each chain
    // One entry for each atom, over all chains in order, while `names` has one for each chain. In
    // the case with chain A, one name therefore goes with two segments.
    std::vector<std::string> segments;
  } cases[] = {
      {"two segments",
       line(' ', "      PROA C") + line(' ', "      PROB C"),
       {"PROA", "PROB"},
       {"PROA", "PROB"}},
      {"no element", line(' ', "      WT1") + line(' ', "      WT1"), {"WT1"}, {"WT1", "WT1"}},
      {"a chain identifier",
       line('A', "      PROA C") + line('A', "      PROB C"),
       {"A"},
       {"PROA", "PROB"}},
      {"a line stamp", line(' ', "      1UBQ 123") + line(' ', "      1UBX 124"), {" "}, {"", ""}},
      {"nothing behind the numbers", line(' ', "") + line(' ', ""), {" "}, {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Entry e = read_with(text_file("segments.pdb", c.text), structure_defaults);
    ASSERT_TRUE(e);
    std::vector<std::string> names, segments;
    for (int k = 0; k < e->nchains; ++k) {
      // The label of a chain with neither an identifier nor a segment is a single blank, not an
      // empty string, as the last two cases expect.
      names.push_back(pdb_chain_label(&e->chains[k]));
      for (int i = 0; i < e->chains[k].natoms; ++i)
        segments.push_back(e->chains[k].atoms[i].segment);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(segments, c.segments);
  }
}

// The stamp of put_pdb's cards (digits in 77-80) is no element or charge.
TEST(StructureOptions, LineStampIsNoElement) {
  // The file is written and read back here so that the cards under test are the writer's own. Were
  // the stamp taken for data, its digits would turn up as elements or charges.
  const Entry e = read_data("1ubq.pdb");
  ASSERT_TRUE(e);
  const std::string path = scratch_path("stamped.pdb");
  ASSERT_EQ(put_pdb_checked(path.c_str(), e.get(), nullptr, 0), 0);
  const Entry back(get_pdb(path.c_str(), 0, 0));
  ASSERT_TRUE(back);
  for (int k = 0; k < back->chains[0].natoms; ++k) {
    EXPECT_STREQ(back->chains[0].atoms[k].element, "");
    EXPECT_EQ(back->chains[0].atoms[k].charge, 0);
  }
}

// Returns the contents and not the path, because each call writes to the same scratch file. A null
// `o` is handed on as it is, so tests can check what the writer does without options. A failed
// write is recorded but does not stop the test.
std::string put_text(const pdb_entry& e, const write_options* o,
                     const std::vector<const char*>& remarks = {}) {
  const std::string path = scratch_path("put_structure.pdb");
  EXPECT_EQ(put_structure(path.c_str(), &e, remarks.data(), static_cast<int>(remarks.size()), o),
            0);
  return read_file(path);
}

TEST(StructureWriter, CurrentLayout) {
  const std::string path = text_file("hetero.pdb", kHetero);
  structure_options o = structure_defaults;
  o.hetatm = 1;
  o.water = 1;
  const Entry e = read_with(path, o);
  ASSERT_TRUE(e);
  const std::string text = put_text(*e, nullptr, {"A REMARK"});
  // Drops the header cards, which are checked separately below. Were there no ATOM in the text,
  // substr would throw on npos and the test would fail here.
  const std::string atoms = text.substr(text.find("ATOM"));
  // Atoms keep their serials, and a TER takes the number after the atom before it: 7 after 6, 10
  // after 9, 11 after 10. TER 10 and the water ATOM 10 thus share a number. In chain A one TER
  // closes the residues ahead of the HETATM records and another ends the chain. The elements H of
  // HG21 and O of OG1 are new; the input had none.
  EXPECT_EQ(atoms,
            "ATOM      1  N   MSE A   1      11.000  12.000  13.000  1.00 10.00           N\n"
            "ATOM      2  H   MSE A   1      11.500  12.000  13.000  1.00 10.00           H\n"
            "HETATM    3 SE   MSE A   1      12.000  12.000  13.000  1.00 10.00          SE\n"
            "ATOM      4 HG21 THR A   2      13.000  12.000  13.000  1.00 10.00           H\n"
            "ATOM      5  OG1 THR A   2      14.000  12.000  13.000  1.00 10.00           O\n"
            "ATOM      6  D   THR A   2      14.500  12.000  13.000  1.00 10.00           D\n"
            "TER       7      THR A   2\n"
            "HETATM    8 FE   HEM A 101      15.000  12.000  13.000  1.00 10.00          FE2+\n"
            "HETATM    9  O   HOH A 201      16.000  12.000  13.000  1.00 10.00           O\n"
            "TER      10      HOH A 201\n"
            "ATOM     10  OH2 TIP3W   1      17.000  12.000  13.000  1.00 10.00      WT1  O\n"
            "TER      11      TIP3W   1\n"
            "END\n");
  // The newlines on both sides pin the remark to a whole card, so finding it inside a longer line
  // would not pass.
  EXPECT_NE(text.find("\nREMARK   4 A REMARK\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("NOT A GENUINE"), std::string::npos);
  EXPECT_EQ(text.find("MASTER"), std::string::npos);
  // Read back, the same atoms.
  const std::string again = scratch_path("again.pdb");
  // Passes write_defaults where the call above passed null, so both forms are exercised.
  ASSERT_EQ(put_structure(again.c_str(), e.get(), nullptr, 0, &write_defaults), 0);
  const Entry back = read_with(again, o);
  ASSERT_TRUE(back);
  // `want` is the tree before writing, changed only where the writer adds to it. The replaced
  // text, el '', is five characters long.
  std::vector<std::string> want = atoms_of(*e), got = atoms_of(*back);
  // HG21 had no element; the writer gave it the one its name says.
  for (std::string& s : want)
    if (s.find("'HG21'") != std::string::npos) s.replace(s.find("el ''"), 5, "el 'H'");
  for (std::string& s : want)
    if (s.find("'OG1'") != std::string::npos) s.replace(s.find("el ''"), 5, "el 'O'");
  EXPECT_EQ(got, want);
}

// The whole texts must be equal, so both sides get the same remark; a remark on one side only
// would show as a difference.
TEST(StructureWriter, StampedIsPutPdb) {
  const Entry e = read_data("1ubq.pdb");
  ASSERT_TRUE(e);
  write_options o = write_defaults;
  o.stamped = 1;
  const char* remarks[] = {"R"};
  EXPECT_EQ(put_text(*e, &o, {"R"}), written(*e, {remarks[0]}));
}

TEST(StructureWriter, ModelsAndLargeNumbers) {
  const Entry e = read_data("2jo4_two_models.pdb");
  ASSERT_TRUE(e);
  const std::string text = put_text(*e, nullptr);
  // The line breaks in these patterns matter: they prove that atoms follow MODEL directly, that
  // nothing stands between two models, and that END follows the last ENDMDL.
  EXPECT_NE(text.find("MODEL        1\nATOM"), std::string::npos);
  EXPECT_NE(text.find("ENDMDL\nMODEL        2\nATOM"), std::string::npos);
  EXPECT_NE(text.find("ENDMDL\nEND\n"), std::string::npos);
  const std::string path = scratch_path("models.pdb");
  ASSERT_EQ(put_structure(path.c_str(), e.get(), nullptr, 0, nullptr), 0);
  const Entry back(get_pdb(path.c_str(), 0, 0));
  ASSERT_TRUE(back);
  // Must stop the test on a difference, since the loop below indexes both chain arrays with one
  // count.
  ASSERT_EQ(back->nchains, e->nchains);
  for (int i = 0; i < e->nchains; ++i) EXPECT_EQ(back->chains[i].model, e->chains[i].model);

  // Serials and residue numbers beyond the columns in hybrid-36, silently.
  Entry big = make_entry({{make_atom(123456, "CA", 'A', 23456, 1, 2, 3)}}, "A");
  // Capture has to start before the write and be collected right after it, so that the text holds
  // what this one write printed.
  testing::internal::CaptureStderr();
  const std::string card = put_text(*big, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Hybrid-36 goes on with letters where the decimal digits run out. In five columns A0000 is
  // 100000; 123456 is 23456 further, which is 0I3K in base 36, giving A0I3K. In four columns A000
  // is 10000; 23456 is 13456 further, or ADS, giving AADS. Behind chain A this reads AAADS.
  EXPECT_NE(
      card.find(
          "\nATOM  A0I3K  CA  ALA AAADS       1.000   2.000   3.000  1.00  0.00           C\n"),
      std::string::npos)
      << card;
  // The number of the TER is counted up before it is encoded: 123457 becomes A0I3L.
  EXPECT_NE(card.find("\nTER   A0I3L      ALA AAADS\n"), std::string::npos) << card;
}

// Two kinds of failure with two results: -1 when the file cannot be opened, which also prints a
// message, and 1 when there is no entry to write.
TEST(StructureWriter, Failures) {
  const Entry e = read_data("1ubq.pdb");
  ASSERT_TRUE(e);
  testing::internal::CaptureStderr();
  EXPECT_EQ(put_structure("/nonexistent/dir/x.pdb", e.get(), nullptr, 0, nullptr), -1);
  EXPECT_EQ(put_mmcif("/nonexistent/dir/x.cif", e.get()), -1);
  // Both messages are collected at once, so their order is that of the two calls.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? put_structure: Cannot open /nonexistent/dir/x.pdb\n? put_mmcif: Cannot open "
            "/nonexistent/dir/x.cif\n");
  EXPECT_EQ(put_structure(scratch_path("none.pdb").c_str(), nullptr, nullptr, 0, nullptr), 1);
  EXPECT_EQ(put_mmcif(scratch_path("none.cif").c_str(), nullptr), 1);
}

// put_mmcif and get_pdb: every atom back as it was, whatever its size.
TEST(MmcifWriter, RoundTrip) {
  // "hetero" is no file of the test data; it stands for kHetero and is written to a scratch file
  // below.
  for (const char* name :
       {"4oz7.pdb", "1a0q.pdb", "2jo4.pdb", "alt_model_twochain.cif", "hetero"}) {
    SCOPED_TRACE(name);
    structure_options o = structure_defaults;
    o.hetatm = 1;
    o.water = 1;
    // The same options read the source and the written file, so a difference between the lists
    // comes from writing and reading back, not from the selection.
    o.atom_mode = -1;
    const std::string in =
        std::string(name) == "hetero" ? text_file("hetero.pdb", kHetero) : data(name);
    const Entry e = read_with(in, o);
    ASSERT_TRUE(e);
    // The same atoms must come back from the plain and the gzip name.
    for (const char* out : {"round.cif", "round.cif.gz"}) {
      const std::string path = scratch_path(out);
      ASSERT_EQ(put_mmcif(path.c_str(), e.get()), 0);
      const Entry back = read_with(path, o);
      ASSERT_TRUE(back);
      std::vector<std::string> want = atoms_of(*e), got = atoms_of(*back);
      // Atoms without an element get the one their name says; a blank
      // chain name comes back empty.
      for (std::string& s : want) {
        const auto at = s.find("el ''");
        if (at != std::string::npos) {
          // Finds the first letter of the atom name in the text. In "A/A model 1: 4 'HG21' ..." q
          // is at the serial 4, the next quote opens the name, and n is at H. One letter is enough
          // for the atoms without an element here, such as HG21 and OG1.
          const auto q = s.find(": ") + 2;
          const auto n = s.find('\'', q) + 1;
          s.replace(at, 5, std::string("el '") + s[n] + "'");
        }
      }
      EXPECT_EQ(got, want);
    }
  }
  // Large values written whole.
  Entry big = make_entry({{make_atom(123456789, "CA", 'A', -123456, 1, 2, 3)}}, "A");
  const std::string path = scratch_path("big.cif");
  ASSERT_EQ(put_mmcif(path.c_str(), big.get()), 0);
  const Entry back(get_pdb(path.c_str(), 0, 0));
  ASSERT_TRUE(back);
  ASSERT_EQ(atom_count(*back), 1);
  EXPECT_EQ(back->chains[0].atoms[0].serial, 123456789);
  EXPECT_EQ(back->chains[0].atoms[0].res_num, -123456);
  // The row is written without column limits. The element C is derived from the name CA, and '.'
  // and '?' are CIF's marks for a value that is absent, here the alternate location and the
  // insertion code.
  EXPECT_NE(read_file(path).find("\nATOM 123456789 C CA . ALA A -123456 ? 1.000 2.000 3.000 "),
            std::string::npos)
      << read_file(path);
}

// Values that CIF must quote: blanks, quotes, leading underscores.
TEST(MmcifWriter, QuotesWhatCifNeedsQuoted) {
  Entry e = make_entry(
      {{make_atom(1, "O5'", 'X', 1), make_atom(2, "_N", 'X', 1), make_atom(3, "'Q", 'X', 1)}}, "A");
  std::strcpy(e->chains[0].atoms[0].res_name, "DA");
  // The blank in this value would split it into two CIF tokens if it were written bare.
  std::strcpy(e->experiment, "SOLUTION NMR");
  const std::string path = scratch_path("quoted.cif");
  ASSERT_EQ(put_mmcif(path.c_str(), e.get()), 0);
  const std::string text = read_file(path);
  EXPECT_NE(text.find("_exptl.method 'SOLUTION NMR'\n"), std::string::npos) << text;
  // A quote inside a value needs no quoting; one in front does.
  EXPECT_NE(text.find(" O5' "), std::string::npos) << text;
  // A bare leading underscore would make the value a data name.
  EXPECT_NE(text.find(" '_N' "), std::string::npos) << text;
  // This value starts with a single quote, so double quotes go around it.
  EXPECT_NE(text.find(" \"'Q\" "), std::string::npos) << text;
  const Entry back(get_pdb(path.c_str(), 0, 0));
  ASSERT_TRUE(back);
  ASSERT_EQ(atom_count(*back), 3);
  // The names must come back without the quotes the writer put around them.
  EXPECT_STREQ(back->chains[0].atoms[2].name, "'Q");
  EXPECT_STREQ(back->chains[0].atoms[0].name, "O5'");
  EXPECT_STREQ(back->chains[0].atoms[1].name, "_N");
  // SOLUTION NMR has twelve characters; the thirteenth compared is a blank, so the field comes
  // back padded behind the text.
  EXPECT_EQ(std::string(back->experiment).substr(0, 13), "SOLUTION NMR ");
}

// What the front ends ask the library to decide for them, each in one
// table: file names, the stamped clash, atom modes, remarks, chain names
// and the hydrogen rule.
TEST(FrontEndChoices, FileNamesChooseTheFormat) {
  // The ending alone decides, in upper or lower case, and the dot belongs to it: ".cif" is an
  // mmCIF name, "cif" is not. A final .gz is looked behind for the format, so a.cif.gz is both
  // while a.gz is gzip and PDB.
  const struct {
    const char* path;
    int mmcif, gzip;
  } names[] = {
      {"a.cif", 1, 0},       {"a.CIF", 1, 0},    {"a.cif.gz", 1, 1}, {"a.cif.GZ", 1, 1},
      {"a.Cif.Gz", 1, 1},    {"a.pdb", 0, 0},    {"a.pdb.gz", 0, 1}, {"a.gz", 0, 1},
      {"cif", 0, 0},         {".cif", 1, 0},     {"a.cifx", 0, 0},   {"a.cif.gzip", 0, 0},
      {"a.mmcif", 0, 0},     {"", 0, 0},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.path);
    EXPECT_EQ(structure_names_mmcif(n.path), n.mmcif);
    EXPECT_EQ(structure_names_gzip(n.path), n.gzip);
    // Neither flag can rightly be 9, so a field the call forgot to set would fail the checks
    // below.
    write_options o{9, 9};
    EXPECT_EQ(structure_write_options_for(n.path, 0, &o), 0);
    EXPECT_EQ(o.mmcif, n.mmcif);
    EXPECT_EQ(o.stamped, 0);
    // Stamped cards are PDB cards: refused for an mmCIF name.
    EXPECT_EQ(structure_write_options_for(n.path, 1, &o), n.mmcif ? -1 : 0);
    // After a refusal `stamped` must be 0, so the options never ask for stamped cards and mmCIF
    // together.
    EXPECT_EQ(o.stamped, n.mmcif ? 0 : 1);
  }
  EXPECT_EQ(structure_names_mmcif(nullptr), 0);
  EXPECT_EQ(structure_names_gzip(nullptr), 0);
}

TEST(FrontEndChoices, AtomModesRemarksChainNamesHydrogens) {
  // The two switches give four different modes. The second one alone gives -1; with the first it
  // gives 2.
  EXPECT_EQ(structure_atom_mode(0, 0), 0);
  EXPECT_EQ(structure_atom_mode(1, 0), 1);
  EXPECT_EQ(structure_atom_mode(1, 1), 2);
  EXPECT_EQ(structure_atom_mode(0, 1), -1);

  EXPECT_EQ(structure_remark_check(""), STRUCTURE_REMARK_FITS);
  // The limit is 61 characters: 61 fit, 62 do not.
  EXPECT_EQ(structure_remark_check(std::string(61, 'r').c_str()), STRUCTURE_REMARK_FITS);
  EXPECT_EQ(structure_remark_check(std::string(62, 'r').c_str()), STRUCTURE_REMARK_TOO_LONG);
  EXPECT_EQ(structure_remark_check("a\nTER"), STRUCTURE_REMARK_CONTROL);
  EXPECT_EQ(structure_remark_check("a\x7f"), STRUCTURE_REMARK_CONTROL);
  // Too long and holding a control character: the length is reported first.
  EXPECT_EQ(structure_remark_check((std::string(70, 'r') + "\t").c_str()),
            STRUCTURE_REMARK_TOO_LONG);
  EXPECT_EQ(structure_remark_check(nullptr), STRUCTURE_REMARK_TOO_LONG);

  // Exactly one character fits column 22. A blank counts as one; an empty name does not.
  EXPECT_EQ(pdb_chain_name_fits("A"), 1);
  EXPECT_EQ(pdb_chain_name_fits(" "), 1);
  EXPECT_EQ(pdb_chain_name_fits("AB"), 0);
  EXPECT_EQ(pdb_chain_name_fits(""), 0);
  EXPECT_EQ(pdb_chain_name_fits(nullptr), 0);

  // A given element decides, so HG with element HG is mercury and no hydrogen. Without one the
  // name decides, in either case of letter and past leading digits: 1HB and hd1 are hydrogens,
  // while OD1 begins with O and is not.
  const struct {
    const char* name;
    const char* element;
    int hydrogen;
  } atoms[] = {{"HG21", "", 1}, {"1HB", "", 1}, {"D", "", 1}, {"hd1", "", 1}, {"CA", "", 0},
               {"HG", "HG", 0}, {"H1", "H", 1},  {"DX", "D", 1}, {"N", "", 0},   {"OD1", "", 0}};
  for (const auto& a : atoms) {
    SCOPED_TRACE(a.name);
    // Starts zeroed, so nothing but the name and the element can affect the answer.
    pdb_atom atom{};
    std::strcpy(atom.name, a.name);
    std::strcpy(atom.element, a.element);
    EXPECT_EQ(pdb_atom_is_hydrogen(&atom), a.hydrogen);
  }
  EXPECT_EQ(pdb_atom_is_hydrogen(nullptr), 0);
}

// put_structure writes segments back and refuses a name column 22 cannot
// hold, through the error channel as well; put_pdb writes first letters.
TEST(StructureWriter, SegmentsBackAndLongNamesRefused) {
  const Entry segments = read_data("segments.pdb");
  ASSERT_TRUE(segments);
  const std::string text = put_text(*segments, nullptr);
  // Six blanks after the B factor put PROA in columns 73-76, and the element follows right-aligned
  // in 77-78.
  EXPECT_NE(text.find("  1.00  9.67      PROA N\n"), std::string::npos) << text.substr(0, 300);
  EXPECT_NE(text.find("      PROB N\n"), std::string::npos);

  const Entry names = read_data("long_chains.cif");
  ASSERT_TRUE(names);
  const std::string path = scratch_path("long_names.pdb");
  // Removes what an earlier run may have left, so the empty read below shows that the refused call
  // wrote no cards.
  std::remove(path.c_str());
  // Clears any older error, so the kind and message checked below belong to this call.
  protkit_clear_error();
  EXPECT_EQ(put_structure(path.c_str(), names.get(), nullptr, 0, nullptr), -1);
  EXPECT_EQ(read_file(path), "");
  EXPECT_EQ(protkit_last_error()->kind, PROTKIT_ERROR_BAD_ARGUMENT);
  EXPECT_NE(std::string(protkit_last_error()->message).find("'AA', 'AB', 'A-2'"), std::string::npos)
      << protkit_last_error()->message;
  EXPECT_EQ(put_structure_ex(path.c_str(), names.get(), nullptr, 0, nullptr, nullptr), -1);
  EXPECT_EQ(read_file(path), "");
  // mmCIF has no one-column limit on chain names, so the same entry is accepted in that format.
  write_options cif = write_defaults;
  cif.mmcif = 1;
  EXPECT_EQ(put_structure(scratch_path("long_names.cif").c_str(), names.get(), nullptr, 0, &cif),
            0);
  // The same entry and path as the refused calls, but put_pdb accepts it and shortens AA to A.
  EXPECT_EQ(put_pdb_checked(path.c_str(), names.get(), nullptr, 0), 0);
  EXPECT_NE(read_file(path).find("ATOM      1  N   MET A   1"), std::string::npos);
}

}  // namespace
}  // namespace structfile_test
