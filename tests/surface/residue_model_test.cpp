// The residue model: element radii, the loader on real files, and the
// placeholders that stand for missing main-chain atoms.
#include <protkit/residue_model.h>
#include <protkit/structfile.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct PdbDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};
using Pdb = std::unique_ptr<pdb_entry, PdbDeleter>;

Pdb read(const char* name) {
  Pdb p(get_pdb((std::string(PROTKIT_TEST_DATA "/") + name).c_str(), 0, 0));
  EXPECT_NE(p, nullptr) << name;
  return p;
}

class LoaderTest : public testing::Test {
 protected:
  void TearDown() override { ResidueModelFree(); }
};

TEST(ModelElement, GuessedFromTheAtomName) {
  const struct {
    const char* name;
    char element;
    double radius;
  } cases[] = {{"CA", 'C', 1.70}, {"N", 'N', 1.55},   {"OXT", 'O', 1.52},  {"SD", 'S', 1.80},
               {"P", 'P', 1.80},  {"1HB", 'H', 1.10}, {"HG12", 'H', 1.10}, {"ZN", 'Z', 1.80},
               {"se", 'S', 1.80}, {"12", 0, 1.80},    {"", 0, 1.80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ModelElementOf(c.name), c.element);
    EXPECT_DOUBLE_EQ(ModelElementRadius(c.name), c.radius);
  }
}

TEST_F(LoaderTest, UbiquitinHasItsMainAtomsInOrderAndTheRestAsSideChain) {
  Pdb p = read("1ubq.pdb");
  ASSERT_EQ(ResidueModelLoad(p.get(), nullptr), 76);
  EXPECT_EQ(lchain, 76);
  EXPECT_EQ(nsidechain, 602 - 4 * 76);
  const ModelResidue& met = chain[1];
  EXPECT_STREQ(met.name, "MET");
  EXPECT_EQ(met.chain_id, 'A');
  EXPECT_EQ(met.res_num, 1);
  EXPECT_EQ(met.ins_code, ' ');
  EXPECT_EQ(met.flag, ' ');
  const char* main_names[4] = {"N", "CA", "C", "O"};
  for (int k = 0; k < 4; ++k) {
    EXPECT_STREQ(met.mainlabel[k].name, main_names[k]);
    EXPECT_EQ(met.mainlabel[k].serial, k + 1);
    EXPECT_EQ(met.present[k], 1);
  }
  EXPECT_FLOAT_EQ(static_cast<float>(met.mainatom[0].x), 27.340f);
  EXPECT_DOUBLE_EQ(met.mainatom[0].radius, 1.55);
  EXPECT_DOUBLE_EQ(met.mainatom[3].radius, 1.52);
  ASSERT_EQ(met.nside, 4);  // CB CG SD CE
  EXPECT_EQ(met.firstside, 0);
  EXPECT_STREQ(sidelabel[2].name, "SD");
  EXPECT_DOUBLE_EQ(sidechain[2].radius, 1.80);
  EXPECT_EQ(chain[2].firstside, 4);
  // The boxes enclose the spheres as loaded.
  EXPECT_LE(met.boxlow[0], met.mainatom[0].x - 1.55);
  EXPECT_GE(met.boxhigh[2], sidechain[3].z + 1.70);
}

TEST_F(LoaderTest, OnlyTheFirstModelIsTaken) {
  Pdb p = read("1d3z.pdb");  // ten models of ubiquitin with hydrogens
  ASSERT_EQ(ResidueModelLoad(p.get(), nullptr), 76);
  EXPECT_EQ(4 * 76 + nsidechain, 1231);
}

// The ATOM lines of ubiquitin (76 residues) with a new chain identifier.
std::vector<std::string> ubiquitin_lines(char chain_id, double shift_x) {
  std::ifstream in(PROTKIT_TEST_DATA "/1ubq.pdb");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ATOM", 0) != 0) continue;
    line[21] = chain_id;
    char x[16];
    std::snprintf(x, sizeof x, "%8.3f", std::stod(line.substr(30, 8)) + shift_x);
    line.replace(30, 8, x);
    lines.push_back(line + "\n");
  }
  return lines;
}

int residue_number(const std::string& line) { return std::stoi(line.substr(22, 4)); }

// Residues from..to of the lines, as text.
std::string residues(const std::vector<std::string>& lines, int from, int to) {
  std::string text;
  for (const std::string& line : lines)
    if (residue_number(line) >= from && residue_number(line) <= to) text += line;
  return text;
}

Pdb read_text(const std::string& text) {
  const std::string path =
      testing::TempDir() + "residue_model_" + std::to_string(::getpid()) + ".pdb";
  std::ofstream(path) << text;
  Pdb p(get_pdb(path.c_str(), 0, 0));
  std::remove(path.c_str());
  EXPECT_NE(p, nullptr);
  return p;
}

// The chain identifiers of the residues loaded, one per run.
std::string chain_runs() {
  std::string runs;
  for (int i = 1; i <= lchain; ++i)
    if (i == 1 || chain[i].chain_id != chain[i - 1].chain_id) runs += chain[i].chain_id;
  return runs;
}

// "The first model" is every chain of the first model number, however TER
// records and chain identifiers divide it.
TEST_F(LoaderTest, TheFirstModelIsEveryChainOfItsNumber) {
  const auto a = ubiquitin_lines('A', 0), b = ubiquitin_lines('B', 60),
             blank = ubiquitin_lines(' ', 0);
  const std::string ter = "TER\n";
  struct Case {
    const char* what;
    Pdb entry;
    int residues;
    std::string runs;
    int atoms;
  };
  Case cases[] = {
      {"chain A split by TER, then chain B", read("ter_split.pdb"), 152, "AB", 1204},
      {"blank identifiers split by TER",
       read_text(residues(blank, 1, 30) + ter + residues(blank, 31, 76)), 76, " ", 602},
      {"an identifier that comes back within the model",
       read_text(residues(a, 1, 30) + ter + residues(b, 1, 76) + ter + residues(a, 31, 76)), 152,
       "ABA", 1204},
      {"an NMR file: the first model, all its chains", read("2jo4_two_models.pdb"), 80, "ABCD",
       516},
      {"ten models of one chain", read("1d3z.pdb"), 76, "A", 1231},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.entry, nullptr);
    EXPECT_EQ(ResidueModelLoad(c.entry.get(), nullptr), c.residues);
    EXPECT_EQ(chain_runs(), c.runs);
    int atoms = nsidechain;
    for (int i = 1; i <= lchain; ++i)
      for (char present : chain[i].present) atoms += present;
    EXPECT_EQ(atoms, c.atoms);
  }

  // Chains chosen by identifier take every piece of the first model.
  ModelLoadOptions o = ModelLoadDefaults;
  o.chains = "A";
  EXPECT_EQ(ResidueModelLoad(cases[0].entry.get(), &o), 76);
  o.chains = "D";
  EXPECT_EQ(ResidueModelLoad(cases[3].entry.get(), &o), 20);
  EXPECT_EQ(chain[1].res_num, 68);
}

TEST_F(LoaderTest, ChainsCanBeChosen) {
  Pdb p = read("3bzd_trimmed.pdb");
  const int all = ResidueModelLoad(p.get(), nullptr);
  ModelLoadOptions o = ModelLoadDefaults;
  o.chains = "B";
  const int b = ResidueModelLoad(p.get(), &o);
  EXPECT_GT(b, 0);
  EXPECT_LT(b, all);
  for (int i = 1; i <= lchain; ++i) ASSERT_EQ(chain[i].chain_id, 'B');
  o.chains = "Q";
  EXPECT_EQ(ResidueModelLoad(p.get(), &o), 0);
  EXPECT_EQ(lchain, 0);
}

TEST_F(LoaderTest, MissingMainAtomsBecomePlaceholdersAndAreReported) {
  Pdb p = read("incomplete.pdb");  // C-alpha atoms only, two models
  testing::internal::CaptureStderr();
  ASSERT_EQ(ResidueModelLoad(p.get(), nullptr), 3);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "! ResidueModelLoad: residue A 1 LYS lacks N C O\n"
            "! ResidueModelLoad: residue A 2 VAL lacks N C O\n"
            "! ResidueModelLoad: residue A 3 PHE lacks N C O\n");

  // The same warnings into a stream of the caller's, none on standard error.
  char* text = nullptr;
  std::size_t size = 0;
  FILE* messages = open_memstream(&text, &size);
  ASSERT_NE(messages, nullptr);
  ModelLoadOptions o = ModelLoadDefaults;
  o.messages = messages;
  testing::internal::CaptureStderr();
  ResidueModel* own = ResidueModelRead(p.get(), &o);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::fclose(messages);
  EXPECT_EQ(std::string(text, size), err);
  std::free(text);
  ResidueModelDelete(own);
  ASSERT_EQ(ResidueModelLoad(p.get(), nullptr), 3);

  const ModelResidue& r = chain[2];
  EXPECT_EQ(r.present[1], 1);
  for (int k : {0, 2, 3}) {
    EXPECT_EQ(r.present[k], 0);
    EXPECT_DOUBLE_EQ(r.mainatom[k].radius, -RESIDUE_MODEL_PROBE);
    EXPECT_EQ(r.mainatom[k].x, r.mainatom[1].x);  // sits on the first atom read
    EXPECT_STREQ(r.mainlabel[k].name, "");
  }
  EXPECT_EQ(nsidechain, 0);
}

TEST_F(LoaderTest, RadiiFromColumnsOrAFunction) {
  // 1ubq.B.pdb carries the ProtOr radius as occupancy and an area as B factor.
  Pdb p = read("1ubq.B.pdb");
  ModelLoadOptions o = ModelLoadDefaults;
  o.radii = MODEL_RADII_OCCUPANCY;
  ASSERT_EQ(ResidueModelLoad(p.get(), &o), 76);
  EXPECT_DOUBLE_EQ(chain[1].mainatom[1].radius,
                   static_cast<double>(p->chains[0].atoms[1].occupancy));
  o.radii = MODEL_RADII_BFACTOR;
  ASSERT_EQ(ResidueModelLoad(p.get(), &o), 76);
  EXPECT_DOUBLE_EQ(chain[1].mainatom[1].radius,
                   static_cast<double>(p->chains[0].atoms[1].b_factor));

  // A table that knows only CA: the rest fall back to the element radius,
  // with one warning per residue and atom name.
  o.radii = MODEL_RADII_FUNCTION;
  o.radius = [](const char*, const char* atom, void*) {
    return std::strcmp(atom, "CA") == 0 ? 2.5 : -1.0;
  };
  Pdb small = read("icode.pdb");  // five residues of one N atom each
  testing::internal::CaptureStderr();
  ASSERT_EQ(ResidueModelLoad(small.get(), &o), 5);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("! ResidueModelLoad: no radius for MET N, using 1.55 by element\n"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(chain[1].mainatom[0].radius, 1.55);
  EXPECT_EQ(chain[2].ins_code, 'A');
  EXPECT_EQ(chain[2].res_num, 1);
}

TEST_F(LoaderTest, AllocRejectsNegativeCountsAndNullEntry) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(ResidueModelAlloc(-1, 0), -1);
  EXPECT_EQ(ResidueModelLoad(nullptr, nullptr), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("? ResidueModelAlloc(): Invalid counts (-1 residues, 0 side-chain atoms)"),
            std::string::npos);
  EXPECT_NE(err.find("? ResidueModelLoad(): No structure given"), std::string::npos);
  EXPECT_EQ(lchain, 0);
}

}  // namespace

namespace {

// The bytes of a model's arrays and its messages, to compare loads.
struct LoadResult {
  std::string residues, side, labels, messages;
};

LoadResult load_with(const pdb_entry* entry, ModelLoadOptions o) {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* messages = open_memstream(&text, &size);
  EXPECT_NE(messages, nullptr);
  o.messages = messages;
  ResidueModel* m = ResidueModelRead(entry, &o);
  std::fclose(messages);
  LoadResult r;
  r.messages.assign(text, size);
  std::free(text);
  EXPECT_NE(m, nullptr);
  if (m == nullptr) return r;
  const auto bytes = [](const void* p, std::size_t n) {
    return std::string(static_cast<const char*>(p), n);
  };
  r.residues = bytes(m->residues, sizeof(ModelResidue) * (m->nresidues + 1));
  r.side = bytes(m->sidechain, sizeof(ModelAtom) * m->nsidechain);
  r.labels = bytes(m->sidelabel, sizeof(ModelAtomLabel) * m->nsidechain);
  ResidueModelDelete(m);
  return r;
}

}  // namespace

// Threads share the residues of a large structure: every byte of the model
// and every message stay as one thread makes them, for every source of
// radii, and a radius function is called from the calling thread alone.
TEST_F(LoaderTest, ThreadsMakeTheSameModelAndMessages) {
  // 2btv: 6267 residues in 30 chains, 1lzh: C-alpha atoms only (a note on
  // every residue), 3nig with its sugars: radius-function notes.
  for (const char* file : {"2btv.pdb", "1lzh.pdb", "3nig.pdb"}) {
    Pdb p(get_pdb((std::string(PROTKIT_TEST_DATA "/") + file).c_str(), 1, 0));
    ASSERT_NE(p, nullptr) << file;
    for (int radii = MODEL_RADII_ELEMENT; radii <= MODEL_RADII_FUNCTION; ++radii) {
      ModelLoadOptions o = ModelLoadDefaults;
      o.radii = static_cast<ModelRadii>(radii);
      static const std::thread::id caller = std::this_thread::get_id();
      static bool elsewhere = false;
      o.radius = [](const char*, const char* atom, void*) {
        if (std::this_thread::get_id() != caller) elsewhere = true;
        return atom[0] == 'C' ? 1.9 : -1.0;
      };
      const LoadResult one = load_with(p.get(), o);
      for (int threads : {3, 8, 64}) {
        SCOPED_TRACE(std::string(file) + " radii " + std::to_string(radii) + " threads " +
                     std::to_string(threads));
        o.threads = threads;
        const LoadResult many = load_with(p.get(), o);
        EXPECT_TRUE(many.residues == one.residues);
        EXPECT_TRUE(many.side == one.side);
        EXPECT_TRUE(many.labels == one.labels);
        EXPECT_EQ(many.messages, one.messages);
      }
      EXPECT_FALSE(elsewhere);
    }
  }
}
