// Radius tables against FreeSASA: its own classifier files give exactly the
// built-in radius sets, and areas with a table of one's own agree with
// freesasa's --config-file, under --unknown guess and skip.
#include <protkit/leerichards.h>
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

// Checks radius tables read from text against the built-in sets, and areas computed with one
// against the total from the freesasa program. names_to_ask gathers residue and atom pairs for the
// lookup comparison, which needs the installed config files. The area test passes its table to the
// model loader as callback data, alters the model for the skip mode, and compares the summed
// residue areas with what freesasa_total reads from the program's output. Tables and structures
// are freed by their unique_ptr deleters.
struct TableDeleter {
  void operator()(SurfaceRadiusTable* t) const { SurfaceRadiusTableFree(t); }
};
using TablePtr = std::unique_ptr<SurfaceRadiusTable, TableDeleter>;

struct EntryDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};

// Residue and atom names: those the file's atoms: lines list (ANY taken as a
// few residue names), and every atom of some real structures.
std::set<std::pair<std::string, std::string>> names_to_ask(const std::string& config) {
  // A set, so a pair that occurs in many residues and files is looked up once.
  std::set<std::pair<std::string, std::string>> names;
  std::ifstream in(config);
  bool atoms = false;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream f(line);
    std::string res, atom, type;
    if (!(f >> res)) continue;
    if (res == "atoms:" || res == "types:") {
      // True after atoms: and false after types:, so the lines that follow are read by the right
      // rule.
      atoms = res == "atoms:";
      continue;
    }
    if (!atoms || !(f >> atom >> type)) continue;
    // XYZ is no usual residue name, so its lookups depend on the ANY lines.
    for (const std::string& r : {res, std::string("ALA"), std::string("XYZ"), std::string("DA")})
      names.insert({r, atom});
  }
  for (const char* file : {"1ubq.pdb", "3nig.pdb", "1A8O.pdb", "1lzh.pdb", "1a0q.pdb", "4oz7.pdb"}) {
    const std::string path = std::string(PROTKIT_TEST_DATA "/") + file;
    std::unique_ptr<pdb_entry, EntryDeleter> e(get_pdb(path.c_str(), 0, 0));
    EXPECT_TRUE(e) << path;
    if (!e) continue;
    for (int c = 0; c < e->nchains; ++c)
      for (int a = 0; a < e->chains[c].natoms; ++a) {
        const pdb_atom& at = e->chains[c].atoms[a];
        names.insert({at.res_name, at.name});
      }
  }
  names.insert({"ALA", "NOPE"});
  return names;
}

TEST(RadiusTableFreesasa, FreesasaFilesGiveTheBuiltInSets) {
  for (const char* set : {"naccess", "protor", "oons"}) {
    SCOPED_TRACE(set);
    const std::string path = std::string("/usr/share/freesasa/") + set + ".config";
    char* message = nullptr;
    const TablePtr file(SurfaceRadiusTableRead(path.c_str(), &message));
    ASSERT_TRUE(file) << message;
    int known = 0;
    for (const auto& [res, atom] : names_to_ask(path)) {
      SCOPED_TRACE(res + " " + atom);
      // Negative for an atom the set does not know; the table must then give the same negative
      // value.
      const double r = SurfaceRadius(set, res.c_str(), atom.c_str());
      ASSERT_EQ(SurfaceRadiusTableRadius(file.get(), res.c_str(), atom.c_str()), r);
      ASSERT_EQ(SurfaceRadiusTablePolar(file.get(), res.c_str(), atom.c_str()),
                SurfaceAtomPolar(set, res.c_str(), atom.c_str()));
      known += r >= 0 ? 1 : 0;
    }
    // Guards against a pass in which neither side knows the atoms.
    EXPECT_GT(known, 150);
  }
}

// Scans the program's output for its first line beginning with "Total" and converts what follows
// the colon. A non-zero exit status fails the test but the output is still searched.
double freesasa_total(const std::vector<std::string>& args) {
  const test_support::Outcome run = test_support::run_program("/usr/bin/freesasa", args);
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Total", 0) == 0) return std::atof(line.substr(line.find(':') + 1).c_str());
  ADD_FAILURE() << run.out;
  return 0;
}

// With a table that knows only some atoms: the others guessed from
// their element (the loader's element radii, which are freesasa's guesses
// for these elements), or left out.
TEST(RadiusTableFreesasa, AreasAgreeWithFreesasa) {
  // The table leaves out atoms such as N and C, so guess and skip must lead to different models.
  // Leucine's CD1 is the one entry tied to a residue name.
  const std::string config = test_support::write_scratch(
      "part.config",
      "name: part\ntypes:\nC_ALI 1.9 apolar\nO 1.45 polar\natoms:\nANY CA C_ALI\nANY O O\n"
      "LEU CD1 C_ALI\n");
  const std::string pdb = std::string(PROTKIT_TEST_DATA "/1ubq.pdb");
  char* message = nullptr;
  const TablePtr c(SurfaceRadiusTableRead(config.c_str(), &message));
  ASSERT_TRUE(c) << message;
  for (const char* unknown : {"guess", "skip"}) {
    SCOPED_TRACE(unknown);
    // Structure and model are made anew for each mode, since skip overwrites radii in the model.
    std::unique_ptr<pdb_entry, EntryDeleter> e(get_pdb(pdb.c_str(), 0, 0));
    ModelLoadOptions lo = ModelLoadDefaults;
    lo.radii = MODEL_RADII_FUNCTION;
    lo.radius = SurfaceRadiusTableFunction;
    lo.radius_data = c.get();
    // Swallows the loader's notes on atoms without a radius. The stream is needed only during the
    // read and is closed right after it.
    std::FILE* quiet = std::fopen("/dev/null", "w");
    lo.messages = quiet;
    ResidueModel* model = ResidueModelRead(e.get(), &lo);
    std::fclose(quiet);
    ASSERT_NE(model, nullptr);
    // Skipped: an atom the classifier does not know gets no sphere.
    if (std::string(unknown) == "skip")
      for (int i = 1; i <= model->nresidues; ++i) {
        ModelResidue& r = model->residues[i];
        // The four main-chain slots. A radius of minus the probe cancels the probe added for the
        // area, which leaves a sphere of size zero that neither has area nor covers others.
        for (int k = 0; k < 4; ++k)
          if (SurfaceRadiusTableRadius(c.get(), r.name, r.mainlabel[k].name) < 0)
            r.mainatom[k].radius = -RESIDUE_MODEL_PROBE;
        // The index j counts within the residue; firstside turns it into a place in the model's
        // shared side-chain arrays.
        for (int j = 0; j < r.nside; ++j)
          if (SurfaceRadiusTableRadius(c.get(), r.name, model->sidelabel[r.firstside + j].name) < 0)
            model->sidechain[r.firstside + j].radius = -RESIDUE_MODEL_PROBE;
      }
    // Null options mean the defaults, while the program is told its resolution outright; a change
    // to the default slicing would move the two totals apart.
    ASSERT_EQ(ResidueModelLeeRichards(model, nullptr), 0);
    double total = 0;
    // Residues are numbered from 1 to nresidues, so the loop includes the last index.
    for (int i = 1; i <= model->nresidues; ++i) total += model->residues[i].area;
    ResidueModelDelete(model);
    const double ref = freesasa_total({"--lee-richards", "--resolution=20", "--n-threads=1",
                                       "--config-file=" + config, std::string("--unknown=") + unknown,
                                       pdb});
    EXPECT_NEAR(total, ref, 1e-3 * ref);
  }
}

}  // namespace
