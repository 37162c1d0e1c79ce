// mmCIF input: real PDB/mmCIF pairs of one entry read to the same records,
// the CIF syntax (quotes, text fields, '?' and '.', columns in any order,
// author items with label fallbacks), and malformed files refused with the
// line and the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdb_fixture.h"

namespace structfile_test {
namespace {

// Puts the fields of an atom into one string, so a failed comparison shows the whole atom at once.
// A blank insertion code prints as a space, which is why the expected texts below have two spaces
// before the bracket, as in "A 10  (1 2 3)". Numbers go through %g and are thus compared to six
// significant digits.
std::string describe(const pdb_atom& a) {
  char text[160];
  std::snprintf(text, sizeof text, "%d '%s' alt '%c' %c %d%c (%g %g %g) %g %g", a.serial, a.name,
                a.alt_loc, a.res_code, a.res_num, a.ins_code, a.x, a.y, a.z, a.occupancy,
                a.b_factor);
  return text;
}

// Serials are left out: gemmi numbers the atoms of the mmCIF files it
// writes anew, without the gaps that TER records leave in PDB files.
std::string atom_text(const pdb_atom& a) {
  // The serial is cleared in a copy, so the entry under test keeps its own.
  pdb_atom b = a;
  b.serial = 0;
  return describe(b);
}

// Characters that may be NUL are printed as '0'. A NUL written by %c would end the returned string
// there, and two records that differ only in later fields would compare equal. For types other
// than 0 the identifier is part of the text.
std::string secstr_text(const pdb_secstr& s) {
  char text[256];
  // The helix identifier is left out: gemmi's files carry their own.
  std::snprintf(text, sizeof text,
                "type %d serial %d id '%s' %c %c%d%c-%c%d%c sense %d strands %d reg '%s' %c%d%c "
                "'%s' %c%c%d%c",
                s.type, s.serial, s.type == 0 ? "" : s.id, s.chain_id, s.init_code, s.init_num,
                s.init_ins, s.end_code, s.end_num, s.end_ins, s.sense, s.nstrands, s.cur_atom,
                s.cur_code, s.cur_num, s.cur_ins ? s.cur_ins : '0', s.prev_atom,
                s.prev_chain ? s.prev_chain : '0', s.prev_code ? s.prev_code : '0', s.prev_num,
                s.prev_ins ? s.prev_ins : '0');
  return text;
}

// Compares two trees from the top down: entry fields, then each chain with its atoms, secondary
// structure and disulphides. The counts are checked with ASSERT because the loops index both trees
// by the count of the first. A failed ASSERT leaves only this function, so the calling test goes
// on. Bonds held by the entry itself are compared by number alone.
void expect_same_structure(const pdb_entry& pdb, const pdb_entry& cif) {
  EXPECT_STREQ(pdb.id_code, cif.id_code);
  EXPECT_STREQ(pdb.classification, cif.classification);
  EXPECT_STREQ(pdb.dep_date, cif.dep_date);
  EXPECT_STREQ(pdb.experiment, cif.experiment);
  EXPECT_FLOAT_EQ(pdb.resolution, cif.resolution);
  ASSERT_EQ(pdb.nchains, cif.nchains);
  for (int c = 0; c < pdb.nchains; ++c) {
    SCOPED_TRACE("chain " + std::to_string(c));
    const pdb_chain& p = pdb.chains[c];
    const pdb_chain& q = cif.chains[c];
    EXPECT_EQ(p.chain_id, q.chain_id);
    EXPECT_EQ(p.type, q.type);
    EXPECT_EQ(p.nres, q.nres);
    EXPECT_STREQ(p.sequence, q.sequence);
    ASSERT_EQ(p.natoms, q.natoms);
    // ASSERT stops at the first atom that differs; one shifted atom would otherwise report a
    // failure for each atom behind it.
    for (int i = 0; i < p.natoms; ++i)
      ASSERT_EQ(atom_text(p.atoms[i]), atom_text(q.atoms[i])) << "atom " << i;
    ASSERT_EQ(p.nsecstr, q.nsecstr);
    for (int i = 0; i < p.nsecstr; ++i)
      EXPECT_EQ(secstr_text(p.secstr[i]), secstr_text(q.secstr[i]));
    ASSERT_EQ(p.nssbonds, q.nssbonds);
    for (int i = 0; i < p.nssbonds; ++i) {
      const pdb_ssbond& a = p.ssbonds[i];
      const pdb_ssbond& b = q.ssbonds[i];
      EXPECT_EQ(a.serial, b.serial);
      EXPECT_EQ(a.res_num1, b.res_num1);
      EXPECT_EQ(a.res_num2, b.res_num2);
      EXPECT_EQ(a.chain1, b.chain1);
      EXPECT_EQ(a.ins2, b.ins2);
    }
  }
  EXPECT_EQ(pdb.nssbonds, cif.nssbonds);
}

// The mmCIF files were written from the PDB files beside them by gemmi's
// `gemmi convert`, which leaves out group_PDB and the auth_* items that
// equal their label_* items, so the fallbacks are what these pairs test.
class PdbMmcifPair : public testing::TestWithParam<const char*> {};

// Reads both files of a pair under the same eight selections, four atom modes times two settings
// of aa_only, so a rule applied to only one of the formats shows up as a difference.
TEST_P(PdbMmcifPair, SameRecordsInEveryAtomSelection) {
  const std::string name = GetParam();
  for (const int atom_mode : {-1, 0, 1, 2}) {
    for (const int aa_only : {0, 1}) {
      SCOPED_TRACE(name + " atom_mode " + std::to_string(atom_mode) + " aa_only " +
                   std::to_string(aa_only));
      const Entry pdb = read_data(name + ".pdb", atom_mode, aa_only);
      const Entry cif = read_data(name + ".cif", atom_mode, aa_only);
      // Both entries must exist before they are dereferenced below.
      ASSERT_TRUE(pdb);
      ASSERT_TRUE(cif);
      expect_same_structure(*pdb, *cif);
    }
  }
}

// Each name stands for two files in the test data, name.pdb and name.cif, and is spelled as the
// files are, upper case included.
INSTANTIATE_TEST_SUITE_P(Files, PdbMmcifPair,
                         testing::Values("1ubq", "1a0q", "3bkr", "4oz7", "alt_model_twochain",
                                         "1LCD"));

// The packed mmCIF text is compared with the PDB file of the same entry rather than with the plain
// .cif file. That works because 1a0q is also one of the pairs above, whose two formats must agree.
TEST(Mmcif, CompressedFileReadsAsItsText) {
  const std::string path = scratch_path("1a0q.cif.gz");
  write_file(path, gzip_member(read_file(std::string(PROTKIT_TEST_DATA) + "/1a0q.cif")));
  const Entry packed(get_pdb(path.c_str(), 0, 0));
  const Entry pdb = read_data("1a0q.pdb");
  ASSERT_TRUE(packed);
  expect_same_structure(*pdb, *packed);
  std::remove(path.c_str());
}

// An archive-style file: group_PDB, author and label items that differ,
// columns in an unusual order, quoted names, a text field, comments, two
// models, a chain name of two characters and HETATM rows among the atoms.
const char kArchiveStyle[] =
    "# a comment before the block\n"
    "\n"
    "data_9XYZ\n"
    "_entry.id   9XYZ\n"
    "_struct.title\n"
    ";A title on a text field; it has 'quotes' and\n"
    "data_ and loop_ inside, which are no keywords here\n"
    ";\n"
    "_struct_keywords.pdbx_keywords 'DNA BINDING PROTEIN'\n"
    "_pdbx_database_status.recvd_initial_deposition_date 2001-11-30\n"
    "loop_\n"
    "_exptl.method\n"
    "'X-RAY DIFFRACTION' \"NEUTRON DIFFRACTION\"\n"
    "_refine.ls_d_res_high ?\n"
    "_reflns.d_resolution_high 2.25\n"
    "loop_\n"
    "_struct_conf.conf_type_id\n"
    "_struct_conf.id\n"
    "_struct_conf.pdbx_PDB_helix_id\n"
    "_struct_conf.beg_label_comp_id _struct_conf.beg_auth_comp_id\n"
    "_struct_conf.beg_label_asym_id _struct_conf.beg_auth_asym_id\n"
    "_struct_conf.beg_label_seq_id _struct_conf.beg_auth_seq_id "
    "_struct_conf.pdbx_beg_PDB_ins_code\n"
    "_struct_conf.end_auth_comp_id _struct_conf.end_auth_asym_id _struct_conf.end_auth_seq_id\n"
    "_struct_conf.pdbx_end_PDB_ins_code _struct_conf.pdbx_PDB_helix_class\n"
    "HELX_P HELX_P1 AA1 ALA ALA C A 1 10 ? GLY A 11 A 1\n"
    "STRN   STRN1   ?   ALA ALA C A 1 10 ? GLY A 11 ? ?\n"
    "loop_\n"
    "_struct_conn.id _struct_conn.conn_type_id\n"
    "_struct_conn.ptnr1_auth_asym_id _struct_conn.ptnr1_auth_seq_id "
    "_struct_conn.pdbx_ptnr1_PDB_ins_code\n"
    "_struct_conn.ptnr2_auth_asym_id _struct_conn.ptnr2_auth_seq_id "
    "_struct_conn.pdbx_ptnr2_PDB_ins_code\n"
    "covale1 covale A 10 ? A 11 A\n"
    "disulf1 disulf A 10 ? A 11 A\n"
    "disulf2 disulf A 10 ? B 3 ?\n"
    "loop_\n"
    "_atom_site.pdbx_PDB_model_num\n"
    "_atom_site.group_PDB\n"
    "_atom_site.Cartn_z _atom_site.Cartn_y _atom_site.Cartn_x\n"
    "_atom_site.id\n"
    "_atom_site.label_atom_id _atom_site.auth_atom_id\n"
    "_atom_site.label_alt_id\n"
    "_atom_site.label_comp_id _atom_site.auth_comp_id\n"
    "_atom_site.label_asym_id _atom_site.auth_asym_id\n"
    "_atom_site.label_seq_id _atom_site.auth_seq_id _atom_site.pdbx_PDB_ins_code\n"
    "_atom_site.occupancy _atom_site.B_iso_or_equiv\n"
    "1 ATOM 3.0 2.0 1.0 1 N N . ALA ALA C A 1 10 ? 1.0 11.5\n"
    "1 ATOM 3.5 2.5 1.5 2 CA CA A ALA ALA C A 1 10 ? 0.6 12.5\n"
    "1 ATOM 3.6 2.6 1.6 3 CA CA B ALA ALA C A 1 10 ? 0.4 12.6\n"
    "1 HETATM 9 9 9 4 O O . HOH HOH W A . 900 ? 1 30\n"
    "# a comment between rows\n"
    "1 ATOM 4.0 3.0 2.0\n"
    "  5 \"O5'\" \"O5'\" . G G C A 2 11 A 1.0 13.0\n"
    "1 ATOM 5.0 4.0 3.0 6 CA CA . MSE MET D AA 1 3 ? 1 14\n"
    "2 ATOM 6.0 5.0 4.0 7 N N . ALA ALA C A 1 10 ? 1 15\n";

TEST(Mmcif, ArchiveStyleFile) {
  // Atom mode -1 keeps both alternate locations of the CA atom, which the atom counts below rely
  // on.
  const Entry e = read_text(kArchiveStyle, -1, 0);
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->id_code, "9XYZ");
  // Text fields come out in the form of PDB cards: the classification is filled up with blanks and
  // the date 2001-11-30 turns into 30-NOV-01.
  EXPECT_STREQ(e->classification, "DNA BINDING PROTEIN                     ");
  EXPECT_STREQ(e->dep_date, "30-NOV-01");
  // The two values of the _exptl loop are joined by "; ". That makes 17 + 2 + 19 = 38 characters,
  // and 22 blanks fill the field to 60.
  EXPECT_EQ(std::string(e->experiment),
            "X-RAY DIFFRACTION; NEUTRON DIFFRACTION" + std::string(22, ' '));
  EXPECT_FLOAT_EQ(e->resolution, 2.25f);  // _refine has '?': the reflections give it
  // The text has a _struct.title, but a title is not a compound, so this field stays empty.
  EXPECT_STREQ(e->compound, "");

  // Chains A (model 1), AA (model 1, its first character), A (model 2).
  ASSERT_EQ(e->nchains, 3);
  const pdb_chain& a = e->chains[0];
  // The rows give C as the label chain and A as the author's chain; the author's name wins.
  EXPECT_EQ(a.chain_id, 'A');
  ASSERT_EQ(a.natoms, 4);  // the water is HETATM
  // The columns stand in the order z, y, x, so the row's "3.0 2.0 1.0" must come out as (1 2 3).
  // Values are found by their tag and not by their position.
  EXPECT_EQ(describe(a.atoms[0]), "1 'N' alt ' ' A 10  (1 2 3) 1 11.5");
  EXPECT_EQ(describe(a.atoms[1]), "2 'CA' alt 'A' A 10  (1.5 2.5 3.5) 0.6 12.5");
  EXPECT_EQ(describe(a.atoms[2]), "3 'CA' alt 'B' A 10  (1.6 2.6 3.6) 0.4 12.6");
  // This row is spread over two lines with a comment before it, since a row ends by its number of
  // values and not at a line end. Serial 5 follows 3 because the water had 4. The nucleotide G
  // gets the code X, and the inner quote of O5' belongs to the name.
  EXPECT_EQ(describe(a.atoms[3]), "5 'O5'' alt ' ' X 11A (2 3 4) 1 13");
  // Residues 10 and 11A; the two CA locations belong to the same residue and add none.
  EXPECT_EQ(a.nres, 2);
  // Chain A has atoms other than CA and is of type 'P'. Chain AA below, which holds a single CA,
  // is of type 'A'.
  EXPECT_EQ(a.type, 'P');
  const pdb_chain& aa = e->chains[1];
  EXPECT_EQ(aa.chain_id, 'A');
  ASSERT_EQ(aa.natoms, 1);
  // The label items say MSE and number 1, the author items MET and number 3. The code M and the
  // number 3 show that the author items are used for both.
  EXPECT_EQ(describe(aa.atoms[0]), "6 'CA' alt ' ' M 3  (3 4 5) 1 14");  // the author's MET
  EXPECT_EQ(aa.type, 'A');
  // Model 2 repeats the chain name A, yet its atom starts a chain of its own instead of joining
  // the first.
  ASSERT_EQ(e->chains[2].natoms, 1);
  EXPECT_EQ(e->chains[2].atoms[0].serial, 7);

  // The helix in both chains named A (a strand of struct_conf is no helix).
  ASSERT_EQ(a.nsecstr, 1);
  // The first 40 characters end right after "sense ", so the comparison covers the helix's serial,
  // chain and both ends but leaves out its class and the strand fields.
  EXPECT_EQ(secstr_text(a.secstr[0]).substr(0, 40), "type 0 serial 1 id '' A A10 -G11A sense ");
  // Checked on its own because secstr_text() blanks the identifier of a helix.
  EXPECT_STREQ(a.secstr[0].id, "AA1");
  // Helices are handed out by chain character, so the chain A of model 2 gets the same one.
  EXPECT_EQ(e->chains[2].nsecstr, 1);
  EXPECT_EQ(aa.nsecstr, 1);  // its identifier character is 'A' too
  // The disulphide within A in every chain named A; the one to AA between chains.
  ASSERT_EQ(a.nssbonds, 1);
  // The covalent link stands first in the loop but is not counted: disulf1 has serial 1 and
  // disulf2 has serial 2.
  EXPECT_EQ(a.ssbonds[0].serial, 1);
  EXPECT_EQ(a.ssbonds[0].res_num2, 11);
  EXPECT_EQ(a.ssbonds[0].ins2, 'A');
  EXPECT_EQ(a.ssbonds[0].ins1, ' ');
  // disulf2 joins A 10 to B 3. Its two ends name different chains, so it goes to the entry's list
  // and not to a chain's. It is kept although no atom of the text belongs to a chain B.
  ASSERT_EQ(e->nssbonds, 1);
  EXPECT_EQ(e->ssbonds[0].serial, 2);
  EXPECT_EQ(e->ssbonds[0].chain2, 'B');
}

// Runs the archive-style text through several selections and counts the atoms left in its first
// chain. With mode -1 these are N, CA at locations A and B, and O5' of the nucleotide.
TEST(Mmcif, SelectionRulesAsForPdb) {
  struct Case {
    int atom_mode, aa_only;
    int atoms_in_a;
  };
  // Mode 0 gives one atom fewer than mode -1, as when one of the two CA locations is kept. With
  // aa_only the count falls from 3 to 2, as it does when the nucleotide's O5' goes too.
  const Case cases[] = {{-1, 0, 4}, {0, 0, 3}, {1, 0, 1}, {2, 0, 2}, {0, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("atom_mode " + std::to_string(c.atom_mode) + " aa_only " +
                 std::to_string(c.aa_only));
    const Entry e = read_text(kArchiveStyle, c.atom_mode, c.aa_only);
    ASSERT_TRUE(e);
    // The number of chains is the same under each selection; only the atoms inside them change.
    ASSERT_EQ(e->nchains, 3);
    EXPECT_EQ(e->chains[0].natoms, c.atoms_in_a);
  }
}

// The format is told from the content: data_ must be the first thing that counts, after a
// byte-order mark, blank lines, comments or a global_ block. Behind a PDB card, or inside one,
// data_ has no such meaning.
TEST(Mmcif, WhatCountsAsMmcif) {
  struct Case {
    const char* what;
    std::string text;
    int nchains;
  };
  // A single PDB card, so the PDB texts below hold exactly one chain when they are read as PDB.
  const std::string atom = atom_line(1, "CA", ' ', "ALA", 'A', 1);
  const Case cases[] = {
      {"an empty block", "data_x\n", 0},
      {"comments and blank lines first",
       "\n# note\n   \n\tdata_x\nloop_\n_atom_site.group_PDB\n_atom_site.id\n"
       "_atom_site.auth_asym_id\n_atom_site.label_atom_id\n_atom_site.Cartn_x\n"
       "_atom_site.label_seq_id\nATOM 1 B CA 1.5 1\n",
       1},
      {"upper-case keyword", "DATA_X\n_atom_site.group_PDB ATOM\n_atom_site.label_atom_id CA\n"
       "_atom_site.auth_seq_id 1\n", 1},
      {"a PDB file with data_ later", atom + "data_x\n", 1},
      {"a byte-order mark first", "\xEF\xBB\xBF" "data_x\n_atom_site.group_PDB ATOM\n"
       "_atom_site.label_atom_id CA\n_atom_site.auth_seq_id 1\n", 1},
      {"a global_ block first", "global_\n_audit.id 1\ndata_x\n_atom_site.group_PDB ATOM\n"
       "_atom_site.label_atom_id CA\n_atom_site.auth_seq_id 1\n", 1},
      {"a PDB file behind a byte-order mark", "\xEF\xBB\xBF" + atom, 1},
      {"a PDB file with data_ in a remark", "REMARK data_x\n" + atom, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Standard error is captured because each of these texts must be read without any message, not
    // just successfully.
    testing::internal::CaptureStderr();
    const Entry e = read_text(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A block without atoms is a valid file: it gives an entry with no chains, not a null pointer.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->nchains, c.nchains);
  }
}

TEST(Mmcif, MalformedFilesAreErrorsNamingLineAndReason) {
  const std::string head = "data_x\nloop_\n_atom_site.id\n_atom_site.label_atom_id\n";
  struct Case {
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {head + "1 CA\n2 'CB\n", "mmCIF line 6: quoted value without its closing '"},
      {head + "1 \"CA\n", "mmCIF line 5: quoted value without its closing \""},
      {head + "1\n;text\nthat never ends\n",
       "mmCIF line 6: text field that begins here has no closing ';' line"},
      {head + "1 CA\n2\n",
       "mmCIF line 7: loop of _atom_site ends in the middle of a row (3 values for 2 columns)"},
      {"data_x\n_entry.id\n_struct.title t\n", "mmCIF line 2: item _entry.id has no value"},
      {"data_x\nloop_\nloop_\n", "mmCIF line 2: loop_ without tags"},
      {"data_x\n_entry.id x\nstray\n", "mmCIF line 3: value stray without an item"},
      // A category or an item given twice: one of them would be lost.
      {head + "1 CA\nloop_\n_atom_site.id\n_atom_site.label_atom_id\n2 CB\n",
       "mmCIF line 7: category _atom_site given a second time (first at line 3)"},
      {"data_x\n_atom_site.id 1\nloop_\n_atom_site.id\n2\n",
       "mmCIF line 4: category _atom_site given a second time (first at line 2)"},
      {head + "1 CA\n_atom_site.type_symbol C\n",
       "mmCIF line 6: category _atom_site given a second time (first at line 3)"},
      {"data_x\n_entry.id x\n_struct.title t\n_entry.id y\n",
       "mmCIF line 4: item _entry.id given a second time (first at line 2)"},
      {"data_x\nloop_\n_atom_site.id\n_atom_site.id\n1 2\n",
       "mmCIF line 4: item _atom_site.id given twice in one loop"},
      // Residue numbers that are there but cannot be read, and a polymer
      // without any.
      {head.substr(0, head.size() - 1) + "\n_atom_site.auth_seq_id\n1 CA 3000000000\n",
       "mmCIF line 6: auth_seq_id '3000000000' cannot be read as a residue number"},
      {head + "_atom_site.label_seq_id\n1 CA 1.5\n",
       "mmCIF line 6: label_seq_id '1.5' cannot be read as a residue number"},
      {head + "_atom_site.group_PDB\n_atom_site.label_comp_id\n1 CA ATOM ALA\n",
       "mmCIF line 7: polymer residue ALA has neither auth_seq_id nor label_seq_id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = scratch_path("bad.cif");
    write_file(path, c.text);
    testing::internal::CaptureStderr();
    const Entry e(get_pdb(path.c_str(), 0, 0));
    // The whole output is compared, so the message must appear once with nothing around it. An
    // error starts with "?", while the warnings in FurtherDataBlocksAreNamed start with "!".
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "? get_pdb(): " + path + ": " + c.reason + "\n");
    // An error gives no entry at all, not the part read before the bad line.
    EXPECT_FALSE(e);
    std::remove(path.c_str());
  }
}


// Coordinates an mmCIF row leaves unknown or unreadable are listed, as for
// PDB cards, rather than read as 0 without a word; an unknown occupancy is
// not, a text in its place is.
TEST(Mmcif, UnreadableNumbersAreListed) {
  const std::string text =
      "data_TEST\n"
      "loop_\n"
      "_atom_site.group_PDB\n_atom_site.id\n_atom_site.label_atom_id\n_atom_site.label_comp_id\n"
      "_atom_site.auth_asym_id\n_atom_site.auth_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
      "_atom_site.Cartn_z\n_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n"
      "ATOM 1 N ALA A 1 1.0 2.0 3.0 1.0 10.0\n"
      "ATOM 2 CA ALA A 1 ? 2.0 3.0 ? 10.0\n"
      "ATOM 3 C ALA A 1 1.0 nan 3.0 x 10.0\n";
  const std::string path = scratch_path("unread.cif");
  write_file(path, text);
  // The list is handed over to the caller, who releases it with std::free().
  pdb_unread* unread = nullptr;
  int nunread = 0;
  const Entry e(get_pdb_checked(path.c_str(), 0, 0, &unread, &nunread));
  ASSERT_TRUE(e);
  ASSERT_EQ(nunread, 2);
  // Atoms are counted from 0, so this is the second row, whereas lines are counted from 1.
  EXPECT_EQ(unread[0].atom, 1);
  EXPECT_EQ(unread[0].line, 15);
  // Only x is flagged, although the occupancy of this row is '?' as well.
  EXPECT_EQ(unread[0].fields, PDB_UNREAD_X);
  EXPECT_EQ(unread[1].atom, 2);
  EXPECT_EQ(unread[1].line, 16);
  // One atom has one entry in the list, with a bit for each field that failed: here y, which is
  // "nan", and the occupancy "x".
  EXPECT_EQ(unread[1].fields, PDB_UNREAD_Y | PDB_UNREAD_OCCUPANCY);
  std::free(unread);
  std::remove(path.c_str());
}

// A loop without atom serials and names still gives each unread atom the
// line of its row.
TEST(Mmcif, UnreadAtomsWithoutSerialOrNameKeepTheirLine) {
  const std::string text =
      "data_TEST\n"
      "loop_\n"
      "_atom_site.group_PDB\n_atom_site.label_comp_id\n_atom_site.auth_asym_id\n"
      "_atom_site.auth_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
      "ATOM ALA A 1 1.0 2.0 3.0\n"
      "ATOM ALA A 1 1.0 ? 3.0\n";
  const std::string path = scratch_path("unread_unnamed.cif");
  write_file(path, text);
  pdb_unread* unread = nullptr;
  int nunread = 0;
  const Entry e(get_pdb_checked(path.c_str(), 0, 0, &unread, &nunread));
  ASSERT_TRUE(e);
  ASSERT_EQ(nunread, 1);
  EXPECT_EQ(unread[0].atom, 1);
  EXPECT_EQ(unread[0].line, 11);
  EXPECT_EQ(unread[0].fields, PDB_UNREAD_Y);
  std::free(unread);
  std::remove(path.c_str());
}

// CIF numbers are whole values in CIF's numeric syntax; anything else is
// unreadable, however it begins.
TEST(Mmcif, NumbersAreWholeValues) {
  // The value as written in the file, whether it must be readable, and the x expected; an
  // unreadable value leaves x at 0.
  struct Case {
    const char* value;
    bool read;
    float x;
  };
  // An uncertainty in brackets is dropped, so 1.234(5) reads as 1.234, but it needs digits and a
  // closing bracket. Values too small for a float are read as 0 or as a subnormal, while 1e39 lies
  // above the largest float, about 3.4e38, and is refused. Quotes are removed before the number is
  // read.
  const Case cases[] = {
      {"1.5", true, 1.5f},       {"+1.5", true, 1.5f},      {"-1.5", true, -1.5f},
      {".5", true, 0.5f},        {"5.", true, 5.0f},        {"1e3", true, 1000.0f},
      {"1E+3", true, 1000.0f},   {"-2.5e-1", true, -0.25f}, {"1.234(5)", true, 1.234f},
      {"12(10)", true, 12.0f},   {"1e-50", true, 0.0f},     {"-1e-400", true, -0.0f},
      {"1e-40", true, 1e-40f},   {"24,902", false, 0},      {"0x10", false, 0},
      {"1d3", false, 0},         {"1_000", false, 0},       {"1.0.0", false, 0},
      {"1e39", false, 0},        {"1e400", false, 0},       {"nan", false, 0},
      {"inf", false, 0},         {"1.2(3", false, 0},       {"1.2()", false, 0},
      {"1(a)", false, 0},        {"+-1", false, 0},         {"--1", false, 0},
      {"1e", false, 0},          {".", false, 0},           {"-", false, 0},
      {"'1.5'", true, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string path = scratch_path("number.cif");
    write_file(path, std::string("data_x\n_atom_site.group_PDB ATOM\n_atom_site.label_atom_id CA\n"
                                 "_atom_site.auth_seq_id 1\n_atom_site.Cartn_y 2\n"
                                 "_atom_site.Cartn_z 3\n_atom_site.Cartn_x ") +
                         c.value + "\n");
    pdb_unread* unread = nullptr;
    int nunread = 0;
    const Entry e(get_pdb_checked(path.c_str(), 0, 0, &unread, &nunread));
    // An unreadable number does not refuse the file; the atom is kept and listed.
    ASSERT_TRUE(e);
    ASSERT_EQ(e->nchains, 1);
    EXPECT_EQ(nunread, c.read ? 0 : 1);
    if (nunread == 1) {
      EXPECT_EQ(unread[0].fields, PDB_UNREAD_X);
      EXPECT_EQ(unread[0].line, 3);  // the atom name's, without a serial
    }
    const float x = e->chains[0].atoms[0].x;
    EXPECT_EQ(x, c.x);
    // 0 and -0 compare equal, so the sign is checked apart: -1e-400 must keep its minus, and an
    // unreadable value such as "-" must leave a plain 0.
    EXPECT_EQ(std::signbit(x), std::signbit(c.x));
    std::free(unread);
    std::remove(path.c_str());
  }
}

// Residue numbers: auth_seq_id, else label_seq_id, row by row; the
// residues of non-polymers without either one after the other, never two
// merged into one.
TEST(Mmcif, ResidueNumbersFallBackRowByRow) {
  const std::string text =
      "data_x\nloop_\n_entity.id\n_entity.type\n1 polymer\n2 water\n3 non-polymer\n"
      "loop_\n_atom_site.id\n_atom_site.label_atom_id\n_atom_site.label_comp_id\n"
      "_atom_site.label_asym_id\n_atom_site.label_entity_id\n_atom_site.label_seq_id\n"
      "_atom_site.auth_seq_id\n_atom_site.Cartn_x\n"
      "1 CA ALA A 1 1 10 0\n"
      "2 CA GLY A 1 2 ? 0\n"    // auth unknown: label 2
      "3 CA GLY A 1 3 12 0\n"
      "4 O HOH W 2 . ? 0\n"     // waters without numbers: 1, 2, 3
      "5 O HOH W 2 . ? 0\n"
      "6 O HOH W 2 . . 0\n"
      "7 C1 LIG L 3 . ? 0\n"    // a ligand of two atoms, then another
      "8 C2 LIG L 3 . ? 0\n"
      "9 C1 LIG L 3 . ? 0\n";
  const std::string path = scratch_path("numbers.cif");
  write_file(path, text);
  // Starts from the defaults and switches on hetero atoms and waters, since the numbering of the W
  // and L chains is what this test is about.
  structure_options options = structure_defaults;
  options.hetatm = 1;
  options.water = 1;
  const Entry e(get_structure(path.c_str(), &options));
  ASSERT_TRUE(e);
  ASSERT_EQ(e->nchains, 3);
  // Collects each chain's residue numbers, atom by atom, then its residue count, so one comparison
  // covers both.
  std::string numbers;
  for (int c = 0; c < e->nchains; ++c) {
    for (int i = 0; i < e->chains[c].natoms; ++i)
      numbers += std::to_string(e->chains[c].atoms[i].res_num) + " ";
    numbers += "/ " + std::to_string(e->chains[c].nres) + " | ";
  }
  // In chain A the second row falls back to label 2 between the author's 10 and 12. Each water is
  // a residue of its own: 1, 2, 3. In chain L, C1 and C2 share residue 1, and only the second C1
  // tells that another ligand begins, which gives 1 1 2 and two residues.
  EXPECT_EQ(numbers, "10 2 12 / 3 | 1 2 3 / 3 | 1 1 2 / 2 | ");
  std::remove(path.c_str());
}

// Rows whose models take turns (model 1 chain A, model 2 chain A, model 1
// chain B, ...) read as the models they hold; the unread atoms stay in
// file order with their own lines.
TEST(Mmcif, InterleavedModelsAreGrouped) {
  const std::string text =
      "data_x\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.label_atom_id\n"
      "_atom_site.label_comp_id\n_atom_site.auth_asym_id\n_atom_site.auth_seq_id\n"
      "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
      "_atom_site.pdbx_PDB_model_num\n"
      "ATOM 1 CA ALA A 1 1 0 0 1\n"  // line 13
      "ATOM 2 CA ALA A 1 ? 0 0 2\n"
      "ATOM 3 CA GLY B 1 ? 0 0 1\n"
      "ATOM 4 CA GLY B 1 4 0 0 2\n";
  const std::string path = scratch_path("turns.cif");
  write_file(path, text);
  pdb_unread* unread = nullptr;
  int nunread = 0;
  const Entry e(get_pdb_checked(path.c_str(), 0, 0, &unread, &nunread));
  ASSERT_TRUE(e);
  // Each chain is written as its name, model and first serial, so "B1:3" is chain B of model 1
  // starting with atom 3.
  std::string chains;
  for (int c = 0; c < e->nchains; ++c)
    chains += std::string(1, e->chains[c].chain_id) + std::to_string(e->chains[c].model) + ":" +
              std::to_string(e->chains[c].atoms[0].serial) + " ";
  // Models come in order, and the chains inside a model keep their order in the file: rows 1 and 3
  // form model 1, rows 2 and 4 model 2.
  EXPECT_EQ(chains, "A1:1 B1:3 A2:2 B2:4 ");
  ASSERT_EQ(nunread, 2);
  EXPECT_EQ(unread[0].line, 14);
  EXPECT_EQ(unread[0].chain, 2);
  EXPECT_EQ(unread[1].line, 15);
  EXPECT_EQ(unread[1].chain, 1);
  std::free(unread);
  std::remove(path.c_str());
}

// The blocks behind the first are named as left out.
TEST(Mmcif, FurtherDataBlocksAreNamed) {
  const std::string block =
      "_atom_site.group_PDB ATOM\n_atom_site.label_atom_id CA\n_atom_site.auth_seq_id 1\n";
  struct Case {
    // An empty warning means that nothing may be printed. In the last case the third block has an
    // unclosed quote, which would be an error in the first block; here the block is merely counted
    // among those left out.
    std::string text, warning;
  } cases[] = {
      {"data_a\n" + block, ""},
      {"data_a\n" + block + "data_b\n" + block,
       "only the first data block was read; data_b (line 5) was left out"},
      {"data_a\n" + block + "data_b\n" + block + "data_c\n_x.y 'open\n",
       "only the first data block was read; 2 more, from data_b (line 5) on, were left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = scratch_path("blocks.cif");
    write_file(path, c.text);
    testing::internal::CaptureStderr();
    const Entry e(get_pdb(path.c_str(), 0, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              c.warning.empty() ? "" : "! get_pdb(): " + path + ": " + c.warning + "\n");
    ASSERT_TRUE(e);
    // Each block holds one atom, so a single chain shows that nothing from the later blocks was
    // added.
    EXPECT_EQ(e->nchains, 1);
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace structfile_test
