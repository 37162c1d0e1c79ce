// Classifier files: FreeSASA's own files give exactly the built-in radius
// sets, bad files give messages that name the file and line, and areas with
// a classifier agree with freesasa's --config-file, --unknown included.
#include <protkit/leerichards.h>
#include <protkit/radius_classifier.h>
#include <protkit/residue_model.h>
#include <protkit/structfile.h>
#include <protkit/surfacetables.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "scratch.h"

namespace {

// Checks classifiers read from text against the library's built-in radius sets, and areas computed
// with one against the total the freesasa program prints. Classifiers and structures sit in
// unique_ptr with their own deleters, while error messages come back as C strings that the caller
// frees. names_to_ask supplies the lookups for the first comparison. The last test loads a model
// through the classifier, blanks the unknown atoms when skipping, sums the residue areas and hands
// the same config file to freesasa_total. The program and its config files must be installed under
// /usr.
struct ClassifierDeleter {
  void operator()(RadiusClassifier* c) const { RadiusClassifierDelete(c); }
};
using ClassifierPtr = std::unique_ptr<RadiusClassifier, ClassifierDeleter>;

// Structures from get_pdb go back through free_pdb. After a failed read the pointer is null and
// unique_ptr does not call the deleter.
struct EntryDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

// Residue and atom names: those the file's atoms: lines list (ANY taken as a
// few residue names), and every atom of some real structures.
std::set<std::pair<std::string, std::string>> names_to_ask(const std::string& config) {
  std::set<std::pair<std::string, std::string>> names;
  std::ifstream in(config);
  // Follows the latest section header, so the two sections may come in either order.
  bool atoms = false;
  for (std::string line; std::getline(in, line);) {
    // Without a '#', find gives npos and substr keeps the whole line. A line that is all comment
    // becomes empty and fails the first extraction below.
    line = line.substr(0, line.find('#'));
    std::istringstream f(line);
    std::string res, atom, type;
    if (!(f >> res)) continue;
    if (res == "atoms:" || res == "types:") {
      atoms = res == "atoms:";
      continue;
    }
    // A type line such as "C_ALI 1.87 apolar" has three words too, so only the flag keeps it from
    // being read as a residue and an atom.
    if (!atoms || !(f >> atom >> type)) continue;
    // "ANY CA C_ALI" asks for CA in ANY, ALA, XYZ and DA. A line for one residue is also asked
    // under the other names, which tests pairs the file may not list.
    for (const std::string& r : {res, std::string("ALA"), std::string("XYZ"), std::string("DA")})
      names.insert({r, atom});
  }
  for (const char* file : {"1ubq.pdb", "3nig.pdb", "1A8O.pdb", "1lzh.pdb", "1a0q.pdb", "4oz7.pdb"}) {
    const std::string path = std::string(PROTKIT_TEST_DATA "/") + file;
    std::unique_ptr<pdb_entry, EntryDeleter> e(get_pdb(path.c_str(), 0, 0));
    // EXPECT, because ASSERT returns nothing and cannot be used in a function with a result; a
    // file that fails to load is passed over.
    EXPECT_TRUE(e) << path;
    if (!e) continue;
    for (int c = 0; c < e->nchains; ++c)
      for (int a = 0; a < e->chains[c].natoms; ++a) {
        const pdb_atom& at = e->chains[c].atoms[a];
        names.insert({at.res_name, at.name});
      }
  }
  // An invented atom name, so that the answer for an unknown atom is compared as well.
  names.insert({"ALA", "NOPE"});
  return names;
}

// SurfaceRadius, asked by set name, is the reference for both the file's classifier and the
// built-in one. Radii must be equal to the last bit, with no tolerance.
TEST(RadiusClassifier, FreesasaFilesGiveTheBuiltInSets) {
  for (const char* set : {"naccess", "protor", "oons"}) {
    SCOPED_TRACE(set);
    const std::string path = std::string("/usr/share/freesasa/") + set + ".config";
    char* message = nullptr;
    const ClassifierPtr file(RadiusClassifierRead(path.c_str(), &message));
    ASSERT_TRUE(file) << message;
    const ClassifierPtr builtin(RadiusClassifierBuiltin(set));
    ASSERT_TRUE(builtin);
    int known = 0;
    for (const auto& [res, atom] : names_to_ask(path)) {
      SCOPED_TRACE(res + " " + atom);
      const double r = SurfaceRadius(set, res.c_str(), atom.c_str());
      ASSERT_EQ(RadiusClassifierRadius(file.get(), res.c_str(), atom.c_str()), r);
      ASSERT_EQ(RadiusClassifierPolar(file.get(), res.c_str(), atom.c_str()),
                SurfaceAtomPolar(set, res.c_str(), atom.c_str()));
      ASSERT_EQ(RadiusClassifierRadius(builtin.get(), res.c_str(), atom.c_str()), r);
      known += r >= 0 ? 1 : 0;
    }
    // Two classifiers that knew nothing would agree on every name, so a fair number of atoms must
    // have a radius.
    EXPECT_GT(known, 150);
  }
  // The loop asked for this set in lower case; capitals must find it too.
  const ClassifierPtr naccess(RadiusClassifierBuiltin("NACCESS"));
  EXPECT_STREQ(RadiusClassifierName(naccess.get()), "NACCESS");
  EXPECT_EQ(RadiusClassifierRadius(naccess.get(), " ALA", " CB "), 1.87);  // blanks do not count
  EXPECT_EQ(RadiusClassifierBuiltin("element"), nullptr);
}

TEST(RadiusClassifier, BadFilesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* message;  // after "FILE"
  };
  const Case cases[] = {
      {"types:\nC 1.7 apolar\natoms:\nANY C X\n", " line 4: unknown atom type 'X' in 'ANY C X'"},
      {"types:\nC x1.7 apolar\natoms:\n", " line 2: radius 'x1.7' is not a number of 0 or more"},
      {"types:\nC 1.7x apolar\n", " line 2: radius '1.7x' is not a number of 0 or more"},
      {"types:\nC -1 apolar\n", " line 2: radius '-1' is not a number of 0 or more"},
      {"types:\nC nan apolar\n", " line 2: radius 'nan' is not a number of 0 or more"},
      {"types:\nC 1.7\n", " line 2: expected 'TYPE RADIUS CLASS' (e.g. 'C_ALI 1.87 apolar'), not 'C 1.7'"},
      {"types:\nC 1.7 weird\n", " line 2: class 'weird' is neither polar nor apolar"},
      {"types:\nC 1.7 apolar\nC 1.8 apolar\natoms:\n",
       " line 3: type 'C' given again, differently (first on line 2)"},
      {"types:\nC 1.7 apolar\nN 1.6 polar\natoms:\nANY C C\n\nANY C N\n",
       " line 7: atom 'ANY C' given again, differently (first on line 5)"},
      {"types:\nC 1.7 apolar\natoms:\nANY C\n",
       " line 4: expected 'RESIDUE ATOM TYPE' (e.g. 'ANY CA C_ALI'), not 'ANY C'"},
      {"# a comment\nC 1.7 apolar\n", " line 2: line 'C 1.7 apolar' before any 'types:' or 'atoms:'"},
      {"types: C\n", " line 1: nothing may follow 'types:'"},
      {"name: x\ntypes:\nC 1.7 apolar\n", ": no 'types:' or no 'atoms:' section"},
      {"", ": no 'types:' or no 'atoms:' section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = test_support::write_scratch("bad.config", c.text);
    // Null again for each case, so a message found afterwards came from this read.
    char* message = nullptr;
    EXPECT_EQ(RadiusClassifierRead(path.c_str(), &message), nullptr);
    ASSERT_NE(message, nullptr);
    // The right side is a std::string, so the texts are compared, not the pointers.
    EXPECT_EQ(message, path + c.message);
    std::free(message);
  }
  char* message = nullptr;
  EXPECT_EQ(RadiusClassifierRead("/no/such.config", &message), nullptr);
  EXPECT_STREQ(message, "/no/such.config: cannot read (No such file or directory)");
  std::free(message);
  EXPECT_EQ(RadiusClassifierRead("/", &message), nullptr);
  EXPECT_STREQ(message, "/: cannot read (Is a directory)");
  std::free(message);
  testing::internal::CaptureStderr();
  // With no place for a message, the error goes to standard error with the function's name in
  // front; "mine" stands where a path would.
  EXPECT_EQ(RadiusClassifierParse("types:\n", "mine", nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "? RadiusClassifierParse(): mine: no 'types:' or no 'atoms:' section\n");

  // What FreeSASA's files allow: duplicates that agree, types used before
  // they are defined, CR line ends, a missing name.
  const ClassifierPtr ok(RadiusClassifierParse(
      "atoms:\r\nANY CA C # alpha carbon\r\nANY CA C\r\ntypes:\r\nC 1.7 APOLAR\r\nC 1.7 apolar\r\n",
      "mine", &message));
  ASSERT_TRUE(ok) << message;
  // The text has no name: line, so the name passed to the parser is used.
  EXPECT_STREQ(RadiusClassifierName(ok.get()), "mine");
  // GLY appears nowhere in the text; the ANY line answers for it, through type C.
  EXPECT_EQ(RadiusClassifierRadius(ok.get(), "GLY", "CA"), 1.7);
  EXPECT_EQ(RadiusClassifierPolar(ok.get(), "GLY", "CA"), 0);
  EXPECT_EQ(RadiusClassifierRadius(ok.get(), "GLY", "CB"), -1.0);
}

TEST(RadiusClassifier, UnknownAtomChoices) {
  EXPECT_EQ(UnknownAtomsFromName("guess"), UNKNOWN_ATOMS_GUESS);
  EXPECT_EQ(UnknownAtomsFromName("Skip"), UNKNOWN_ATOMS_SKIP);
  EXPECT_EQ(UnknownAtomsFromName("HALT"), UNKNOWN_ATOMS_HALT);
  EXPECT_EQ(UnknownAtomsFromName("ignore"), -1);
  EXPECT_EQ(UnknownAtomsFromName(nullptr), -1);
}

// Returns the number after the colon on the first line that starts with "Total"; atof skips the
// blanks before it. Without such a line the test fails and the result is 0.
double freesasa_total(const std::vector<std::string>& args) {
  const test_support::Outcome run = test_support::run_program("/usr/bin/freesasa", args);
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Total", 0) == 0) return std::atof(line.substr(line.find(':') + 1).c_str());
  ADD_FAILURE() << run.out;
  return 0;
}

// With a classifier that knows only some atoms: the others guessed from
// their element (the loader's element radii, which are freesasa's guesses
// for these elements), or left out.
TEST(RadiusClassifier, AreasAgreeWithFreesasa) {
  // Only CA, O and the CD1 of leucine are known, so atoms such as N and C take the unknown route.
  // The radii 1.9 and 1.45 differ from the element radii 1.70 and 1.52, so ignoring the classifier
  // would shift the total.
  const std::string config = test_support::write_scratch(
      "part.config",
      "name: part\ntypes:\nC_ALI 1.9 apolar\nO 1.45 polar\natoms:\nANY CA C_ALI\nANY O O\n"
      "LEU CD1 C_ALI\n");
  const std::string pdb = std::string(PROTKIT_TEST_DATA "/1ubq.pdb");
  char* message = nullptr;
  const ClassifierPtr c(RadiusClassifierRead(config.c_str(), &message));
  ASSERT_TRUE(c) << message;
  for (const char* unknown : {"guess", "skip"}) {
    SCOPED_TRACE(unknown);
    std::unique_ptr<pdb_entry, EntryDeleter> e(get_pdb(pdb.c_str(), 0, 0));
    ModelLoadOptions lo = ModelLoadDefaults;
    lo.radii = MODEL_RADII_FUNCTION;
    lo.radius = RadiusClassifierFunction;
    // The loader hands this pointer back to the radius function, so the classifier must outlive
    // the load.
    lo.radius_data = c.get();
    std::FILE* quiet = std::fopen("/dev/null", "w");
    lo.messages = quiet;
    ResidueModel* model = ResidueModelRead(e.get(), &lo);
    std::fclose(quiet);
    ASSERT_NE(model, nullptr);
    // Skipped: an atom the classifier does not know gets no sphere.
    if (UnknownAtomsFromName(unknown) == UNKNOWN_ATOMS_SKIP)
      for (int i = 1; i <= model->nresidues; ++i) {
        ModelResidue& r = model->residues[i];
        // Minus the probe makes radius plus probe zero, the same mark the loader gives a missing
        // main-chain atom.
        for (int k = 0; k < 4; ++k)
          if (RadiusClassifierRadius(c.get(), r.name, r.mainlabel[k].name) < 0)
            r.mainatom[k].radius = -RESIDUE_MODEL_PROBE;
        // Side-chain atoms of all residues share one array; those of r start at firstside.
        for (int j = 0; j < r.nside; ++j)
          if (RadiusClassifierRadius(c.get(), r.name, model->sidelabel[r.firstside + j].name) < 0)
            model->sidechain[r.firstside + j].radius = -RESIDUE_MODEL_PROBE;
      }
    ASSERT_EQ(ResidueModelLeeRichards(model, nullptr), 0);
    double total = 0;
    for (int i = 1; i <= model->nresidues; ++i) total += model->residues[i].area;
    ResidueModelDelete(model);
    const double ref = freesasa_total({"--lee-richards", "--resolution=20", "--n-threads=1",
                                       "--config-file=" + config, std::string("--unknown=") + unknown,
                                       pdb});
    // The tolerance is relative: a reference of 5000 allows a difference of 5.
    EXPECT_NEAR(total, ref, 1e-3 * ref);
  }
}

}  // namespace
