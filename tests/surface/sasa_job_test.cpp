// The surface job in one call: what it refuses, the model and chains it
// picks, and how its rows hang together.
#include <protkit/sasa_job.h>
#include <protkit/structfile.h>
#include <protkit/surfacetables.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct EntryDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};
struct ResultDeleter {
  void operator()(SasaJobResult* r) const { SasaJobResultFree(r); }
};
using Entry = std::unique_ptr<pdb_entry, EntryDeleter>;
using Result = std::unique_ptr<SasaJobResult, ResultDeleter>;

Entry read(const char* name) {
  return Entry(get_pdb((std::string(PROTKIT_TEST_DATA "/") + name).c_str(), 0, 0));
}

// The loader's warnings of these files are not what the tests look at.
SasaJobRequest quiet() {
  // Opened on the first call and left open, because the requests of all tests here point to it.
  static std::FILE* sink = std::fopen("/dev/null", "w");
  SasaJobRequest q = SasaJobRequestDefaults;
  q.messages = sink;
  q.depth = 1;
  return q;
}

// Each case starts from a request that would run and spoils one field. Checked are the status, the
// whole message and that a refused job brings no residue rows.
TEST(SasaJob, RefusesWhatItCannotDo) {
  const Entry two = read("2jo4_two_models.pdb");
  ASSERT_TRUE(two);
  // A request that differs from the defaults in one field.
  struct Change {
    // These values are copied over the quiet request for every case, so each must be acceptable by
    // itself; otherwise a case would be refused for a field it does not mean to test.
    int depth = 1, threads = 1, model = 0;
    double probe = RESIDUE_MODEL_PROBE;
    const char *radii = nullptr, *relative = nullptr, *chain = nullptr, *interface = nullptr;
  };
  // The status tells a malformed request from one that does not fit the structure: 'A B' is no
  // chain name at all and is a bad request, while 'AB' is a proper name that this structure lacks.
  // A missing chain has another status when an interface names it.
  const struct {
    Change change;
    int status;
    const char* message;
  } cases[] = {
      {{.depth = 11}, SASA_JOB_BAD_REQUEST, "depth must lie between 0 and 10, not 11"},
      {{.threads = 0}, SASA_JOB_BAD_REQUEST, "threads must be at least 1, not 0"},
      {{.probe = NAN}, SASA_JOB_BAD_REQUEST, "the probe radius must be a number of at least 0"},
      {{.radii = "vdw"},
       SASA_JOB_BAD_REQUEST,
       "radii must be 'element', 'occupancy', 'bfactor', 'protor', 'naccess' or 'oons', not 'vdw'"},
      {{.relative = "Rose"},
       SASA_JOB_BAD_REQUEST,
       "relative must name the table Ahmad, Miller, Sander or Wilke, not 'Rose'"},
      {{.chain = "A B"},
       SASA_JOB_BAD_REQUEST,
       "a chain name is a word without blanks, commas or colons (' ' for a blank chain): 'A B'"},
      {{.chain = "AB"}, SASA_JOB_NO_CHAIN, "no chain 'AB' in the first model of two"},
      {{.chain = "Q"}, SASA_JOB_NO_CHAIN, "no chain 'Q' in the first model of two"},
      {{.interface = "A:A"},
       SASA_JOB_BAD_REQUEST,
       "chain 'A' is on both sides of the interface 'A:A'"},
      {{.interface = "A:Q"}, SASA_JOB_NO_INTERFACE_CHAIN, "no chain 'Q' in the first model of two"},
      {{.model = 3}, SASA_JOB_NO_MODEL, "no model 3 in two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    SasaJobRequest q = quiet();
    // The label is what the messages call the structure, as in 'no model 3 in two'.
    q.label = "two";
    q.depth = c.change.depth;
    q.threads = c.change.threads;
    q.model = c.change.model;
    q.probe = c.change.probe;
    // A null here means the case leaves the default radius set in place; for the relative table
    // below, null is itself the value handed on.
    if (c.change.radii) q.radii = c.change.radii;
    q.relative = c.change.relative;
    // The address of the single field serves as an array of one name. Where the case names no
    // chain that element is null, so the count must be 0. The interface below works the same way.
    q.chains = &c.change.chain;
    q.nchains = c.change.chain ? 1 : 0;
    q.interfaces = &c.change.interface;
    q.ninterfaces = c.change.interface ? 1 : 0;
    const Result r(SasaJobRun(two.get(), &q));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    ASSERT_NE(r->message, nullptr);
    EXPECT_STREQ(r->message, c.message);
    EXPECT_EQ(r->nresidues, 0);
  }
  // Even with neither tree nor request the caller gets a result to read the status from, not a
  // null pointer.
  const Result none(SasaJobRun(nullptr, nullptr));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, SASA_JOB_BAD_REQUEST);
  // A tree built by hand without a chain array, whatever its count says.
  pdb_entry hollow{};
  // The braces above leave the chain array null while the count claims three, so the run must look
  // at the pointer before it trusts the count. With no request there is no label, and the message
  // says 'the structure' instead.
  hollow.nchains = 3;
  const Result nothing(SasaJobRun(&hollow, nullptr));
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->status, SASA_JOB_NO_ATOMS);
  EXPECT_STREQ(nothing->message, "no atoms in the first model of the structure");
}

TEST(SasaJob, ModelsChainsAndRuns) {
  const Entry two = read("2jo4_two_models.pdb");
  ASSERT_TRUE(two);
  SasaJobRequest q = quiet();
  // Model 0, the default of the request, is compared with model 2 of the same tree; the request is
  // reused with one field changed, and both results live side by side.
  const Result first(SasaJobRun(two.get(), &q));
  q.model = 2;
  const Result second(SasaJobRun(two.get(), &q));
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->status, SASA_JOB_OK);
  ASSERT_EQ(second->status, SASA_JOB_OK) << second->message;
  // The same chains, in other places: the same residues, other areas.
  EXPECT_EQ(first->nresidues, second->nresidues);
  EXPECT_NE(first->total, second->total);

  // Two chains asked for: the others are named, and the rows run chain by
  // chain with sums that make the total.
  const char* chains[] = {"C", "A"};
  q = quiet();
  q.chains = chains;
  q.nchains = 2;
  q.separate_chains = 1;
  const Result some(SasaJobRun(two.get(), &q));
  ASSERT_TRUE(some);
  ASSERT_EQ(some->status, SASA_JOB_OK);
  ASSERT_EQ(some->selected, 1);
  ASSERT_EQ(some->nleft_out, 2);
  EXPECT_STREQ(some->left_out[0], "B");
  EXPECT_STREQ(some->left_out[1], "D");
  ASSERT_EQ(some->nchains, 2);
  EXPECT_STREQ(some->chains[0].name, "A");  // model order, not the order asked
  EXPECT_STREQ(some->chains[1].name, "C");
  // Each chain describes its rows as a run: a first index and a length. The sums are compared
  // exactly, which holds only if both sides add the same numbers in the same order, since
  // floating-point addition depends on order.
  for (int c = 0; c < some->nchains; ++c) {
    double sum = 0;
    for (int i = 0; i < some->chains[c].nresidues; ++i)
      sum += some->residues[some->chains[c].first_residue + i].area;
    EXPECT_EQ(sum, some->chains[c].area);
  }
  double total = 0;  // in row order, as the total is summed
  for (int i = 0; i < some->nresidues; ++i) total += some->residues[i].area;
  EXPECT_EQ(total, some->total);
}

// A residue's area is the sum of its atoms' areas, with any probe: the
// placeholders of missing main atoms stay without surface.
TEST(SasaJob, AtomsAddUpToTheirResidueWithAnyProbe) {
  const Entry e = read("icode.pdb");
  ASSERT_TRUE(e);
  // 0 is the smallest probe a request may have, 1.4 a usual water radius and 3.0 a wide one.
  for (double probe : {0.0, 1.4, 3.0}) {
    SCOPED_TRACE(probe);
    SasaJobRequest q = quiet();
    q.probe = probe;
    q.per_atom = 1;
    q.classes = 1;
    q.relative = "wilke";
    const Result r(SasaJobRun(e.get(), &q));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, SASA_JOB_OK);
    for (int i = 0; i < r->nresidues; ++i) {
      // Residues and atoms refer to each other: the residue gives the first index and count of its
      // atoms, and each of those atoms must give back the index of this residue.
      const SasaJobResidue& res = r->residues[i];
      double sum = 0;
      for (int k = 0; k < res.natoms; ++k) {
        EXPECT_EQ(r->atoms[res.first_atom + k].residue, i);
        sum += r->atoms[res.first_atom + k].area;
      }
      // The slack grows with the area, and the 1 keeps it above zero for a buried residue: area
      // 100 allows 1.01e-7, area 0 allows 1e-9. The class total below gets the same slack.
      EXPECT_NEAR(sum, res.area, 1e-9 * (1 + res.area)) << res.resname << " " << res.resnum;
      EXPECT_NEAR(res.classes.total, res.area, 1e-9 * (1 + res.area));
    }
  }
}

TEST(SasaJob, UnreadableCoordinatesInUseAreRefused) {
  const Entry e = read("3bzd_trimmed.pdb");
  ASSERT_TRUE(e);
  // The marks below name the chain by its index 0, while the last part of the test leaves chain A
  // out by name. Both must mean the same chain.
  ASSERT_EQ(e->chains[0].chain_id, 'A');
  // One atom with an unreadable x and another with an unreadable B-factor. Which of them count
  // depends on what the request uses: coordinates matter in each run that takes the chain,
  // B-factors when they serve as radii.
  const pdb_unread bad[] = {{0, 0, 1, PDB_UNREAD_X}, {0, 1, 2, PDB_UNREAD_BFACTOR}};
  SasaJobRequest q = quiet();
  q.unread = bad;
  q.nunread = 2;
  q.label = "3bzd";
  Result r(SasaJobRun(e.get(), &q));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, SASA_JOB_UNREADABLE);
  EXPECT_STREQ(r->message, "cannot compute the surface: 1 atom of 3bzd has unreadable coordinates");
  // The selection is already filled in although the run was refused.
  EXPECT_EQ(r->selected, 1);
  // The B-factors become radii: then both atoms count.
  q.radii = "bfactor";
  // The new result is computed first, then the old one is freed as the pointer changes hands. Text
  // taken from the earlier message is gone after this line.
  r.reset(SasaJobRun(e.get(), &q));
  EXPECT_STREQ(r->message,
               "cannot compute the surface: 2 atoms of 3bzd have unreadable coordinates or "
               "B-factors (the radii)");
  // Chain A left out: nothing in use is unreadable.
  const char* b[] = {"B"};
  // Both marks are still in the request, but they sit in chain A, so a run over chain B alone must
  // go through.
  q.radii = "element";
  q.chains = b;
  q.nchains = 1;
  r.reset(SasaJobRun(e.get(), &q));
  EXPECT_EQ(r->status, SASA_JOB_OK);
}

TEST(SasaJob, InterfacesComeBackWithTheirRows) {
  const Entry e = read("3bzd_trimmed.pdb");
  ASSERT_TRUE(e);
  const char* iface[] = {"A:B"};
  SasaJobRequest q = quiet();
  q.interfaces = iface;
  q.ninterfaces = 1;
  const Result r(SasaJobRun(e.get(), &q));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, SASA_JOB_OK);
  ASSERT_EQ(r->ninterfaces, 1);
  // A reference into the result, good as long as r holds it.
  const SasaJobInterface& f = r->interfaces[0];
  EXPECT_STREQ(f.text, "A:B");
  EXPECT_STREQ(f.group_a, "A");
  EXPECT_STREQ(f.group_b, "B");
  // The two sides together are the whole structure here, so each residue row has its row in the
  // interface as well.
  EXPECT_EQ(f.nresidues, r->nresidues);
  double a = 0, b = 0;
  for (int i = 0; i < f.nresidues; ++i) {
    const SasaJobInterfaceResidue& row = f.residues[i];
    // Group 1 is the side before the colon and group 2 the side after it.
    EXPECT_EQ(row.group, row.chain[0] == 'A' ? 1 : 2);
    EXPECT_EQ(row.buried, row.alone - row.complex);
    (row.group == 1 ? a : b) += row.buried;
  }
  // Compared with a small tolerance, as the sides may have been added up in another order than the
  // loop's.
  EXPECT_NEAR(a, f.buried_a, 1e-6);
  EXPECT_NEAR(b, f.buried_b, 1e-6);
  // Keeps the test from passing on rows that are all zero.
  EXPECT_GT(f.buried, 1000);
}

// One table serves both kinds of rows, with a bit for each kind. Walking it in order and joining
// the names must give the two header lines: 'chain' is in both, 'relative' belongs to residues
// alone and 'serial' to atoms alone.
TEST(SasaJob, ColumnTable) {
  std::string residue, atom;
  for (int k = 0; k < SasaJobColumnCount; ++k) {
    const SasaJobColumn& c = SasaJobColumns[k];
    if (c.rows & SASA_JOB_RESIDUE_ROWS) residue += std::string(residue.empty() ? "" : ",") + c.name;
    if (c.rows & SASA_JOB_ATOM_ROWS) atom += std::string(atom.empty() ? "" : ",") + c.name;
  }
  EXPECT_EQ(residue, "chain,resnum,icode,resname,area,relative");
  EXPECT_EQ(atom, "chain,resnum,icode,resname,atom,serial,area");
}

}  // namespace

namespace {

// A radius table of one's own: the built-in ProtOr set as a file gives the
// same areas and classes as the set; a line the parser cannot read is named.
TEST(SasaJob, RadiusFiles) {
  const Entry e = read("1a0q.pdb");
  ASSERT_TRUE(e);
  SasaJobRequest q = quiet();
  q.classes = 1;
  q.radii = "protor";
  const Result by_set(SasaJobRun(e.get(), &q));
  // A named set and a file exclude each other, so the set has to be cleared before the file is
  // given. The run with 'oons' and the file together shows the refusal.
  q.radii = nullptr;
  // The request keeps the pointer, so the path needs a variable that lives through the runs below.
  const std::string path = PROTKIT_TEST_DATA "/protor.config";
  q.radii_file = path.c_str();
  const Result by_file(SasaJobRun(e.get(), &q));
  ASSERT_TRUE(by_set && by_file);
  ASSERT_EQ(by_file->status, SASA_JOB_OK) << by_file->message;
  ASSERT_EQ(by_set->nresidues, by_file->nresidues);
  for (int i = 0; i < by_set->nresidues; ++i) {
    EXPECT_EQ(by_set->residues[i].area, by_file->residues[i].area);
    EXPECT_EQ(by_set->residues[i].classes.polar, by_file->residues[i].classes.polar);
  }
  q.radii = "oons";
  Result both(SasaJobRun(e.get(), &q));
  EXPECT_EQ(both->status, SASA_JOB_BAD_REQUEST);
  // Cleared again, or the request would be refused for naming both before the missing file comes
  // into play.
  q.radii = nullptr;
  q.radii_file = "/no/such/table";
  both.reset(SasaJobRun(e.get(), &q));
  EXPECT_EQ(both->status, SASA_JOB_BAD_RADII_FILE);
  EXPECT_STREQ(both->message, "cannot read /no/such/table: No such file or directory");

  // Texts handed straight to the parser under the name 't', which starts each message. Lines count
  // from 1; faults of the whole table, such as having no atoms, carry no line number. A class
  // after the radius may be left out, as the second table shows.
  const struct {
    const char* text;
    const char* error;  // NULL: a table
  } tables[] = {
      {"name: mine\ntypes:\nC 1.7 apolar\nO 1.5 polar # oxygen\n\natoms:\nANY CA C\nALA O O\n",
       nullptr},
      {"types:\nC 1.7\natoms:\nANY CA C\n", nullptr},
      {"C 1.7\n", "t: line 1: a line outside the sections name:, types: and atoms:"},
      {"types:\nC 1,7 apolar\n", "t: line 2: a type is TYPE RADIUS [polar|apolar], the radius a "
                                 "number of at least 0"},
      {"types:\nC -1\n", "t: line 2: a type is TYPE RADIUS [polar|apolar], the radius a number "
                         "of at least 0"},
      {"types:\nC nan\n", "t: line 2: a type is TYPE RADIUS [polar|apolar], the radius a number "
                          "of at least 0"},
      {"types:\nC 1.7 greasy\n", "t: line 2: a type's class is polar or apolar"},
      {"types:\nC 1.7\natoms:\nANY CA X\n", "t: line 4: no type X under types:"},
      {"types:\nC 1.7\natoms:\nANY CA\n",
       "t: line 4: an atom is RESIDUE ATOM TYPE (RESIDUE ANY for every residue)"},
      {"types: C 1.7\n", "t: line 1: nothing may follow types: on its line"},
      {"types:\nC 1.7\n", "t: no atoms under atoms:"},
      {"", "t: no atoms under atoms:"},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.text);
    char* why = nullptr;
    SurfaceRadiusTable* table =
        SurfaceRadiusTableParse(t.text, std::strlen(t.text), "t", &why);
    if (t.error == nullptr) {
      ASSERT_NE(table, nullptr) << why;
      // Neither good table names GLY, so the answer comes through the row for ANY: CA has type C,
      // radius 1.7. CB has no row at all, and -1 says so.
      EXPECT_EQ(SurfaceRadiusTableRadius(table, "GLY", "CA"), 1.7);
      EXPECT_EQ(SurfaceRadiusTableRadius(table, "GLY", "CB"), -1.0);
    } else {
      EXPECT_EQ(table, nullptr);
      ASSERT_NE(why, nullptr);
      EXPECT_STREQ(why, t.error);
    }
    // Reached after a failed parse too, when the table is null; freeing null must do nothing.
    SurfaceRadiusTableFree(table);
    std::free(why);
  }
  SurfaceRadiusTableFree(nullptr);
}

}  // namespace
