// Selections: areas against freesasa --select on real files with the same
// radii, single atoms against each property, and a table of bad
// expressions with their messages.
#include <protkit/leerichards.h>
#include <protkit/residue_model.h>
#include <protkit/selection.h>
#include <protkit/structfile.h>
#include <protkit/surfacetables.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "scratch.h"

namespace {

struct SelectionDeleter {
  void operator()(Selection* s) const { SelectionDelete(s); }
};
using SelectionPtr = std::unique_ptr<Selection, SelectionDeleter>;

// For expressions that should parse. An ASSERT cannot be used in a function that returns a value,
// so a failure is recorded here with the parser's message and the caller still has to check the
// pointer. The message belongs to the caller and is released with free.
SelectionPtr parse(const std::string& text) {
  char* message = nullptr;
  SelectionPtr s(SelectionParse(text.c_str(), &message));
  EXPECT_TRUE(s) << text << ": " << (message != nullptr ? message : "");
  std::free(message);
  return s;
}

TEST(Selection, PropertiesOnSingleAtoms) {
  const char chain_a[] = "A", chain_bb[] = "BB";
  // The three atoms differ in what tends to go wrong: a padded name against a bare one, a negative
  // number, an insertion code, a chain name of two letters, and an element that is given, null or
  // empty.
  const SelectionAtom ca{chain_a, 10, ' ', "ALA", " CA ", "C"};
  const SelectionAtom og{chain_a, -3, ' ', "SER", "OG", nullptr};  // element guessed: O
  const SelectionAtom n52a{chain_bb, 52, 'A', "GLY", "N", ""};
  struct Case {
    const char* text;
    int ca, og, n52a;
  };
  // Expected matches for the three atoms in turn. Case does not matter in keywords or values. A
  // plain number wants an exact residue, so 52 misses 52A, but a range looks at the number alone
  // and 50-60 takes it. 'and' binds tighter than 'or': without brackets the ALA atom is selected
  // by the first term, with them it fails on the name. A minus sign works with or without a
  // backslash.
  const Case cases[] = {
      {"s, resn ala", 1, 0, 0},
      {"s, RESN Ser+gly", 0, 1, 1},
      {"s, name ca", 1, 0, 0},
      {"s, symbol O", 0, 1, 0},
      {"s, symbol c+n", 1, 0, 1},
      {"s, resi 10", 1, 0, 0},
      {"s, resi 52", 0, 0, 0},  // 52A has an insertion code
      {"s, resi 52a", 0, 0, 1},
      {"s, resi 50-60", 0, 0, 1},
      {"s, resi \\-3", 0, 1, 0},
      {"s, resi -3", 0, 1, 0},
      {"s, resi \\-5-\\-1", 0, 1, 0},
      {"s, resi -5--1+10", 1, 1, 0},
      {"s, resi -5 - 0", 0, 1, 0},
      {"s, resi 5-1", 0, 0, 0},
      {"s, chain a", 1, 1, 0},
      {"s, chain bb", 0, 0, 1},
      {"s, chain A-C", 1, 1, 0},  // a range takes one-character names
      {"s, not chain A", 0, 0, 1},
      {"s, resn ala or resn ser and name og", 1, 1, 0},
      {"s, (resn ala or resn ser) and name og", 0, 1, 0},
      {"s, not not resn ala", 1, 0, 0},
      {"s, not resn ala and not resn ser", 0, 0, 1},
      {"s, NOT (chain A AND resi 10) OR name N", 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SelectionPtr s = parse(c.text);
    ASSERT_TRUE(s);
    EXPECT_STREQ(SelectionName(s.get()), "s");
    EXPECT_EQ(SelectionMatches(s.get(), &ca), c.ca);
    EXPECT_EQ(SelectionMatches(s.get(), &og), c.og);
    EXPECT_EQ(SelectionMatches(s.get(), &n52a), c.n52a);
  }
  const SelectionAtom atoms[] = {ca, og, n52a};
  const double areas[] = {1.5, 2.25, 4.0};
  // Blanks around the name are dropped, those inside it stay.
  const SelectionPtr s = parse("  two words , chain A");
  EXPECT_STREQ(SelectionName(s.get()), "two words");
  // Chain A holds the first two atoms: 1.5 + 2.25 = 3.75. These values are exact in binary, so no
  // tolerance is needed. A null selection has area 0 and a null atom matches nothing.
  EXPECT_EQ(SelectionArea(s.get(), 3, atoms, areas), 3.75);
  EXPECT_EQ(SelectionArea(nullptr, 3, atoms, areas), 0.0);
  EXPECT_EQ(SelectionMatches(s.get(), nullptr), 0);
}

TEST(Selection, BadExpressionsPointAtTheWord) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Columns count from 1. A fault at the end is placed one past the last character: 'a, resn' has
  // 7, so column 8 is reported. An unclosed bracket is reported where it opens, unless a wrong
  // word comes first; then the message gives both columns.
  const Case cases[] = {
      {"a resn ala", "column 1, 'a': a selection is 'NAME, EXPRESSION': no ',' after the name"},
      {" , resn ala", "column 2, ',': no name before the ','"},
      {"a, resn", "column 8, at the end: 'resn' needs a value"},
      {"a, resn ala and", "column 16, at the end: the selection ends where a property, 'not' or '(' should follow"},
      {"a, resn and name CA", "column 9, 'and': 'resn' needs a value"},
      {"a, resx ala", "column 4, 'resx': unknown word: expected resn, resi, chain, name, symbol, 'not' or '('"},
      {"a, resn ala name CA", "column 13, 'name': expected 'and', 'or' or the end of the selection"},
      {"a, (resn ala", "column 4, '(': '(' is not closed"},
      {"a, (resn ala name CA)", "column 14, 'name': expected ')' to close the '(' at column 4"},
      {"a, resn ala)", "column 12, ')': ')' without a matching '('"},
      {"a, name C*", "column 10, '*': this character is not allowed in a selection"},
      {"a, resi 1-", "column 11, at the end: '-' needs a value"},
      {"a, resi x1", "column 9, 'x1': 'x1' is not a residue number"},
      {"a, resi 1A-5", "column 9, '1A': '1A-5' is not a range of residue numbers"},
      {"a, resn ala-arg", "column 12, '-': ranges are for resi and chain only"},
      {"a, chain AB-C", "column 10, 'AB': a chain range takes one-character names, not 'AB-C'"},
      {"a, resi 1++2", "column 11, '+': '+' needs a value"},
      {"a, ", "column 4, at the end: the selection ends where a property, 'not' or '(' should follow"},
      {"a, + resn ala", "column 4, '+': expected a property (resn, resi, chain, name, symbol), 'not' or '('"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char* message = nullptr;
    EXPECT_EQ(SelectionParse(c.text, &message), nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, c.message);
    std::free(message);
  }
  // With nowhere to store a message the parser prints it to stderr under its own name. Both calls
  // fall in one capture, so their order fixes the order of the lines.
  testing::internal::CaptureStderr();
  EXPECT_EQ(SelectionParse("a, (", nullptr), nullptr);
  EXPECT_EQ(SelectionParse(nullptr, nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? SelectionParse(): column 5, at the end: the selection ends where a property, 'not' "
            "or '(' should follow\n"
            "? SelectionParse(): no selection given\n");
}

struct ModelDeleter {
  void operator()(ResidueModel* m) const { ResidueModelDelete(m); }
};

// Every atom of the model with its area, as SelectionArea takes them.
struct Atoms {
  // Each SelectionAtom points to its chain name in this vector and to its other names in the
  // model, so neither may go away while the atoms are in use. Atoms and areas match by index.
  std::vector<std::string> chains;
  std::vector<SelectionAtom> atoms;
  std::vector<double> areas;
};

Atoms model_atoms(const ResidueModel& m) {
  Atoms out;
  // Without room set aside, a growing vector would move its strings, and the pointers already
  // handed to atoms would dangle, since short strings keep their text inside the object.
  out.chains.reserve(static_cast<size_t>(m.nresidues) + 1);
  // Residues of the model are numbered from 1, hence also the <=.
  for (int i = 1; i <= m.nresidues; ++i) {
    const ModelResidue& r = m.residues[i];
    out.chains.emplace_back(1, r.chain_id);
    const char* chain = out.chains.back().c_str();
    // Main atoms have four fixed places per residue, and a missing one is skipped so that it does
    // not appear as an atom.
    for (int k = 0; k < 4; ++k)
      if (r.present[k]) {
        out.atoms.push_back({chain, r.res_num, r.ins_code, r.name, r.mainlabel[k].name, nullptr});
        out.areas.push_back(r.mainarea[k]);
      }
    // Side atoms of all residues share one array; with firstside 10 and nside 3 they are entries
    // 10 to 12. The null element leaves it to be guessed from the name.
    for (int j = 0; j < r.nside; ++j) {
      out.atoms.push_back(
          {chain, r.res_num, r.ins_code, r.name, m.sidelabel[r.firstside + j].name, nullptr});
      out.areas.push_back(m.sidearea[r.firstside + j]);
    }
  }
  return out;
}

// A copy of a PDB file with every residue number lowered by `by`, for
// negative numbers.
std::string renumbered(const std::string& path, int by) {
  std::ifstream in(path);
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    // Other records pass unchanged. The length check makes sure that the number field, characters
    // 22 to 25 counted from 0, and the insertion code after it are there.
    if (line.rfind("ATOM", 0) == 0 && line.size() > 26) {
      char num[16];
      // The width of four keeps the later columns in place: residue 5 lowered by 20 becomes '
      // -15'.
      std::snprintf(num, sizeof num, "%4d", std::atoi(line.substr(22, 4).c_str()) - by);
      line.replace(22, 4, num);
    }
    out << line << "\n";
  }
  return test_support::write_scratch("renumbered.pdb", out.str());
}

TEST(Selection, AreasAgreeWithFreesasa) {
  struct Case {
    std::string file;
    std::vector<std::string> selections;
  };
  const std::string data = PROTKIT_TEST_DATA "/";
  const Case cases[] = {
      {data + "1ubq.pdb",
       {"bb, name N+CA+C+O", "ala_arg, resn ala+ARG", "some, resi 1-5+10",
        "x, chain a and not (resn gly or resi 10-20)", "ox, symbol o",
        "prec, resn ala and name CA or name N", "none, resi 5-1"}},
      {data + "3nig.pdb",
       {"hl, chain H+L", "range, chain A-H and resi 100-140", "polar, symbol n+o and not chain F",
        "cys, resn cys and (name SG or name CB)"}},
      {data + "1orc.pdb", {"plain, resi 56", "coded, resi 56A+56c", "span, resi 55-57"}},
      {renumbered(data + "1ubq.pdb", 20),
       {"neg, resi \\-15-\\-2", "neg2, resi \\-19-\\-10+40", "mixed, resi \\-3-3 and name CA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    pdb_entry* entry = get_pdb(c.file.c_str(), 0, 0);
    ASSERT_NE(entry, nullptr);
    ModelLoadOptions lo = ModelLoadDefaults;
    lo.radii = MODEL_RADII_FUNCTION;
    lo.radius = SurfaceRadiusFunction;
    // The callback gets the name of the radius set through this pointer; it must be the same set
    // as the config file given to freesasa below, or the areas cannot agree.
    lo.radius_data = const_cast<char*>("protor");
    // freesasa leaves hydrogens out by default, so they are left out here as well.
    lo.skip_hydrogens = 1;
    std::FILE* quiet = std::fopen("/dev/null", "w");
    lo.messages = quiet;
    std::unique_ptr<ResidueModel, ModelDeleter> model(ResidueModelRead(entry, &lo));
    // The stream and the tree are finished with once the model is read; from here on the model has
    // to stand on its own. Both are released before the check, so a failed read does not leak
    // them.
    std::fclose(quiet);
    free_pdb(entry);
    ASSERT_TRUE(model);
    ASSERT_EQ(ResidueModelLeeRichards(model.get(), nullptr), 0);
    const Atoms atoms = model_atoms(*model);

    std::vector<std::string> args = {"--lee-richards", "--resolution=20", "--n-threads=1",
                                     "--config-file=/usr/share/freesasa/protor.config"};
    // One run of the program answers all selections of the file.
    for (const auto& s : c.selections) args.push_back("--select=" + s);
    args.push_back(c.file);
    const test_support::Outcome run = test_support::run_program("/usr/bin/freesasa", args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, double> theirs;  // "NAME :  AREA" after "SELECTIONS"
    std::istringstream in(run.out.substr(run.out.find("SELECTIONS")));
    for (std::string line; std::getline(in, line);) {
      // A line such as 'bb :  12.50' is cut into the name 'bb' and the number, whose leading blank
      // atof skips. Lines without the separator are passed over.
      const size_t colon = line.find(" : ");
      if (colon != std::string::npos)
        theirs[line.substr(0, colon)] = std::atof(line.substr(colon + 3).c_str());
    }
    for (const auto& text : c.selections) {
      SCOPED_TRACE(text);
      const SelectionPtr s = parse(text);
      ASSERT_TRUE(s);
      // Results are paired by name, so the names within one case must differ: a second one would
      // overwrite the first in the map.
      const auto hit = theirs.find(SelectionName(s.get()));
      ASSERT_NE(hit, theirs.end()) << run.out;
      const double ours = SelectionArea(s.get(), static_cast<int>(atoms.atoms.size()),
                                        atoms.atoms.data(), atoms.areas.data());
      // The fixed 0.01 covers rounding in the printed figures and the empty selection of area 0;
      // the rest grows with the area, so 1000 may differ by 1.01.
      EXPECT_NEAR(ours, hit->second, 0.01 + 1e-3 * hit->second);
    }
  }
}

}  // namespace
