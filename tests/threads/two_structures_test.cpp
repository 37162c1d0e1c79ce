// Two structures read, written, measured and embedded in two threads at
// once give the same results, bit for bit, as the same work done one after
// the other. Run under ThreadSanitizer (scripts/test --tsan), the test also
// shows that the two threads share no state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <protkit/matrix.h>
#include <protkit/residue_model.h>
#include <protkit/residuearea.h>
#include <protkit/stepembed.h>
#include <protkit/structfile.h>

namespace {

struct PdbDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};
struct ModelDeleter {
  void operator()(ResidueModel* m) const { ResidueModelDelete(m); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The C-alpha atoms embedded: enough for several projection steps.
constexpr int kEmbedPoints = 24;

struct Outcome {
  bool read = false;
  std::string written;  // the file put_pdb wrote
  int residues = 0;
  std::vector<double> areas;  // per residue: area, its four main atoms, its side chain
  std::vector<int> access;
  std::vector<double> radii_after;  // every radius after the computation
  std::vector<double> radii_before;
  int steps = 0;
  std::string listing;  // grad_proj_to's listing
  std::vector<double> coordinates;
};

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<double> radii(const ResidueModel& m) {
  std::vector<double> r;
  for (int i = 1; i <= m.nresidues; ++i)
    for (const ModelAtom& a : m.residues[i].mainatom) r.push_back(a.radius);
  for (int j = 0; j < m.nsidechain; ++j) r.push_back(m.sidechain[j].radius);
  return r;
}

void embed_calphas(const pdb_entry& entry, Outcome& out) {
  std::vector<const pdb_atom*> ca;
  for (int a = 0; a < entry.chains[0].natoms && static_cast<int>(ca.size()) < kEmbedPoints; ++a)
    if (std::string(entry.chains[0].atoms[a].name) == "CA") ca.push_back(&entry.chains[0].atoms[a]);
  const int n = static_cast<int>(ca.size());
  double** dw = alloc_trimat(n);
  double** w = alloc_trimat(n);
  double** x = alloc_sqmat(n);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) x[i][k] = 0.0;
    for (int j = 0; j <= i; ++j) {
      dw[i][j] = atom_dist(const_cast<pdb_atom*>(ca[i]), const_cast<pdb_atom*>(ca[j]));
      w[i][j] = (i - j) % 3 == 0 ? 1.0 : 0.5;  // some pairs known less well
    }
  }
  std::unique_ptr<std::FILE, FileCloser> listing(std::tmpfile());
  out.steps = grad_proj_to(dw, w, n, x, 3, listing.get());
  std::fflush(listing.get());
  std::rewind(listing.get());
  char buf[4096];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, listing.get())) > 0;)
    out.listing.append(buf, got);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) out.coordinates.push_back(x[i][k]);
  free_matrix(dw, n);
  free_matrix(w, n);
  free_matrix(x, n);
}

// Everything one structure goes through; `scratch` is this run's own file.
Outcome work(const std::string& name, const std::string& scratch, int surface_threads) {
  Outcome out;
  const std::string path = std::string(PROTKIT_TEST_DATA "/") + name;
  std::unique_ptr<pdb_entry, PdbDeleter> entry(get_pdb(path.c_str(), 0, 0));
  if (!entry || entry->nchains < 1) return out;
  out.read = true;

  char remark[] = "written by the thread test";
  char* remarks[] = {remark};
  put_pdb(scratch.c_str(), entry.get(), remarks, 1);
  out.written = file_text(scratch);
  std::remove(scratch.c_str());

  std::unique_ptr<ResidueModel, ModelDeleter> model(ResidueModelRead(entry.get(), nullptr));
  if (!model) return out;
  out.radii_before = radii(*model);
  SurfaceOptions options = SurfaceDefaults;
  options.depth = 2;
  options.threads = surface_threads;
  if (ResidueModelSurface(model.get(), &options) != 0) return out;
  out.residues = model->nresidues;
  for (int i = 1; i <= model->nresidues; ++i) {
    const ModelResidue& r = model->residues[i];
    out.access.push_back(r.access);
    out.areas.push_back(r.area);
    for (double a : r.mainarea) out.areas.push_back(a);
    for (int j = 0; j < r.nside; ++j) out.areas.push_back(model->sidearea[r.firstside + j]);
  }
  out.radii_after = radii(*model);

  embed_calphas(*entry, out);
  return out;
}

void expect_same(const Outcome& got, const Outcome& want) {
  ASSERT_TRUE(got.read);
  EXPECT_EQ(got.written, want.written);
  EXPECT_EQ(got.residues, want.residues);
  EXPECT_EQ(got.access, want.access);
  EXPECT_EQ(got.areas, want.areas);  // bit for bit
  EXPECT_EQ(got.radii_after, got.radii_before);
  EXPECT_EQ(got.steps, want.steps);
  EXPECT_EQ(got.listing, want.listing);
  EXPECT_EQ(got.coordinates, want.coordinates);
}

std::string scratch_name(const std::string& tag) {
  return testing::TempDir() + "protkit_threads_" + tag + ".pdb";
}

TEST(TwoStructures, InTwoThreadsAsOneAfterTheOther) {
  const std::string first = "1ubq.pdb", second = "1a0q.pdb";
  const Outcome a = work(first, scratch_name("seq_a"), 1);
  const Outcome b = work(second, scratch_name("seq_b"), 1);
  ASSERT_TRUE(a.read && b.read);
  ASSERT_GT(a.residues, 0);
  ASSERT_GT(b.residues, a.residues);
  EXPECT_GT(a.steps, 1);
  EXPECT_FALSE(a.listing.empty());

  // Each structure in its own thread; the second also shares its surface
  // work out over two threads of its own.
  Outcome ta, tb;
  std::thread one([&] { ta = work(first, scratch_name("thread_a"), 1); });
  std::thread two([&] { tb = work(second, scratch_name("thread_b"), 2); });
  one.join();
  two.join();
  {
    SCOPED_TRACE(first);
    expect_same(ta, a);
  }
  {
    SCOPED_TRACE(second);
    expect_same(tb, b);
  }
}

}  // namespace
