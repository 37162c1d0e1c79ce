// The surface job over frames: each frame what SasaJobRun gives for the
// tree holding its coordinates, bit for bit, whatever the threads; what it
// refuses; and many calls at once.
#include <protkit/sasa_frames.h>
#include <protkit/structfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lets a tree from get_pdb go back through free_pdb on each way out of a test, also when an ASSERT
// returns early.
struct EntryDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};
struct JobDeleter {
  void operator()(SasaJobResult* r) const { SasaJobResultFree(r); }
};
struct FramesDeleter {
  void operator()(SasaFramesResult* r) const { SasaFramesResultFree(r); }
};
using Entry = std::unique_ptr<pdb_entry, EntryDeleter>;
using Job = std::unique_ptr<SasaJobResult, JobDeleter>;
using Frames = std::unique_ptr<SasaFramesResult, FramesDeleter>;

Entry read(const char* name) {
  return Entry(get_pdb((std::string(PROTKIT_TEST_DATA "/") + name).c_str(), 0, 0));
}

// Counts over the same chains that frames_of walks, so three times this number is the length of
// one frame in floats.
long atoms_of(const pdb_entry& e) {
  long n = 0;
  for (int c = 0; c < e.nchains; ++c) n += e.chains[c].natoms;
  return n;
}

// The tree's coordinates moved at random, frame after frame.
std::vector<float> frames_of(const pdb_entry& e, int count) {
  // The fixed seed makes two calls on the same tree give the same numbers. Each frame is shifted
  // from the tree's own coordinates, not from the frame before, so the shifts do not pile up.
  std::mt19937 random(7);
  std::normal_distribution<float> jitter(0.0f, 0.3f);
  std::vector<float> out;
  for (int k = 0; k < count; ++k)
    for (int c = 0; c < e.nchains; ++c)
      for (int i = 0; i < e.chains[c].natoms; ++i) {
        const pdb_atom& a = e.chains[c].atoms[i];
        for (float v : {a.x, a.y, a.z}) out.push_back(v + jitter(random));
      }
  return out;
}

// The request keeps a bare pointer into xyz, so the vector must outlive the run. The frame count
// comes from the length: 98 atoms and 1470 floats give 1470 / 294 = 5 frames. A tree without atoms
// would divide by zero.
SasaFramesRequest request(const pdb_entry& e, const std::vector<float>& xyz, int threads) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  SasaFramesRequest q{};
  q.job = SasaJobRequestDefaults;
  q.job.messages = sink;
  q.job.depth = 1;
  q.job.per_atom = 1;
  q.job.threads = threads;
  q.coords = xyz.data();
  q.natoms = atoms_of(e);
  q.nframes = static_cast<long>(xyz.size() / (3 * static_cast<size_t>(q.natoms)));
  return q;
}

TEST(SasaFrames, EachFrameIsTheJobOnItsCoordinates) {
  const Entry e = read("4oz7.pdb");
  ASSERT_TRUE(e);
  const std::vector<float> xyz = frames_of(*e, 5);
  // Five frames on one thread, on fewer threads than frames and on more.
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    SasaFramesRequest q = request(*e, xyz, threads);
    // From the second thread count on, the tree still holds the last frame written below, so the
    // results can match only if they come from q.coords and not from the tree.
    const Frames f(SasaFramesRun(e.get(), &q));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->status, SASA_JOB_OK) << f->message;
    ASSERT_EQ(f->nframes, 5);
    // Areas lie in flat arrays, frame after frame: row i of frame k is at k * nres + i. The rows
    // themselves are described once for all frames.
    const size_t nres = static_cast<size_t>(f->rows->nresidues),
                 natoms = static_cast<size_t>(f->rows->natoms);
    for (long k = 0; k < 5; ++k) {
      // With 98 atoms, frame 2 starts at float 3 * 196 = 588.
      const float* p = xyz.data() + 3 * static_cast<size_t>(k * q.natoms);
      for (int c = 0; c < e->nchains; ++c)
        for (int i = 0; i < e->chains[c].natoms; ++i) {
          // Must walk chains, atoms and x, y, z in the order frames_of wrote them.
          e->chains[c].atoms[i].x = *p++;
          e->chains[c].atoms[i].y = *p++;
          e->chains[c].atoms[i].z = *p++;
        }
      // Uses the job inside the frames request, so settings and thread count are the same on both
      // sides and exact comparison is fair.
      const Job one(SasaJobRun(e.get(), &q.job));
      ASSERT_EQ(one->status, SASA_JOB_OK);
      EXPECT_EQ(f->totals[k], one->total);
      for (size_t i = 0; i < nres; ++i)
        EXPECT_EQ(f->residue_areas[k * nres + i], one->residues[i].area);
      for (size_t i = 0; i < natoms; ++i)
        EXPECT_EQ(f->atom_areas[k * natoms + i], one->atoms[i].area);
    }
  }
}

TEST(SasaFrames, Refuses) {
  const Entry e = read("4oz7.pdb");
  ASSERT_TRUE(e);
  std::vector<float> xyz = frames_of(*e, 3);
  // For 98 atoms this is 588 + 4 = 592. The expected message counts frames from 0, so its frame 2
  // is the third and last.
  xyz[3 * static_cast<size_t>(atoms_of(*e)) * 2 + 4] = INFINITY;  // frame 2, atom 2, y
  const char* groups[] = {"A:B"};
  const struct {
    long nframes, natoms;
    int interfaces;
    const char* message;
  } cases[] = {
      {3, 0, 0,
       "frame 2: atom 16 (CA of residue 2 in chain 'A') has a coordinate that is not a finite "
       "number"},
      {0, 0, 0, "no frames given"},
      {3, 5, 0, "the frames hold 5 atoms, and the structure 98"},
      {3, 0, 1, "interfaces are not computed frame by frame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The infinity is in the buffer for the interfaces case too, yet the interfaces message is
    // expected: that refusal has to come before the coordinates are reported.
    SasaFramesRequest q = request(*e, xyz, 2);
    q.nframes = c.nframes;
    if (c.natoms != 0) q.natoms = c.natoms;
    if (c.interfaces) {
      q.job.interfaces = groups;
      q.job.ninterfaces = 1;
    }
    const Frames f(SasaFramesRun(e.get(), &q));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->status, SASA_JOB_BAD_REQUEST);
    // rfind from position 0 asks whether the message begins with the text; what follows is left
    // open.
    EXPECT_EQ(std::string(f->message).rfind(c.message, 0), 0u) << f->message;
  }
  // The vector passed here dies at the end of this statement, which leaves q.coords dangling. It
  // is pointed at a living copy below, before the run; the frame count worked out here still fits.
  SasaFramesRequest q = request(*e, frames_of(*e, 1), 1);
  q.job.depth = 11;
  const std::vector<float> one = frames_of(*e, 1);
  q.coords = one.data();
  const Frames f(SasaFramesRun(e.get(), &q));
  EXPECT_EQ(f->status, SASA_JOB_BAD_REQUEST);
  SasaFramesResultFree(nullptr);
}

TEST(SasaFramesThreads, ManyCallsAtOnce) {
  const Entry e = read("1ubq.pdb");
  ASSERT_TRUE(e);
  const std::vector<float> xyz = frames_of(*e, 8);
  SasaFramesRequest q = request(*e, xyz, 1);
  const Frames want(SasaFramesRun(e.get(), &q));
  ASSERT_EQ(want->status, SASA_JOB_OK);
  std::vector<Frames> got(4);
  std::vector<std::thread> threads;
  // The slots exist before the threads start and each thread writes its own, so no lock is needed.
  // The index is captured by value because the loop goes on changing it. The tree and coordinates
  // are shared, so a run must not alter them.
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      SasaFramesRequest mine = request(*e, xyz, 1 + static_cast<int>(t));
      got[t].reset(SasaFramesRun(e.get(), &mine));
    });
  for (auto& t : threads) t.join();
  const size_t n = 8 * static_cast<size_t>(want->rows->nresidues);
  for (const auto& f : got) {
    ASSERT_EQ(f->status, SASA_JOB_OK);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(f->residue_areas[i], want->residue_areas[i]);
  }
}

}  // namespace
