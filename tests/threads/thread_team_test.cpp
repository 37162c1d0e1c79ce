// Threads lent through a thread_team: reading a large file and running the
// surface job on the team give the same tree and the same areas, bit for
// bit, as the calls starting threads of their own or none; and the calls do
// use the team (its runs are counted), whether its parts run at once on
// threads of their own or one after another on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <protkit/sasa_job.h>
#include <protkit/structfile.h>
#include <protkit/thread_team.h>

namespace {

struct PdbDeleter {
  void operator()(pdb_entry* e) const { free_pdb(e); }
};
struct ResultDeleter {
  void operator()(SasaJobResult* r) const { SasaJobResultFree(r); }
};

// A team for the test: every part but 0 on a thread of its own, or all
// parts in turn on the calling thread (0 first, then the others backwards).
struct TestTeam {
  bool at_once = true;
  std::atomic<int> runs{0};
  std::atomic<int> parts_off_caller{0};  // parts 0 that ran elsewhere: must stay 0
  thread_team team{};

  TestTeam(int threads, bool at_once_) : at_once(at_once_) {
    team.threads = threads;
    team.data = this;
    team.run = [](void* data, size_t parts, thread_team_part part, void* part_data) {
      auto* self = static_cast<TestTeam*>(data);
      ++self->runs;
      const std::thread::id caller = std::this_thread::get_id();
      auto first = [&] {
        if (std::this_thread::get_id() != caller) ++self->parts_off_caller;
        part(part_data, 0);
      };
      if (!self->at_once) {
        first();
        for (size_t k = parts; k-- > 1;) part(part_data, k);
        return;
      }
      std::vector<std::thread> others;
      for (size_t k = 1; k < parts; ++k) others.emplace_back([=] { part(part_data, k); });
      first();
      for (std::thread& t : others) t.join();
    };
  }
};

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tree as put_pdb writes it.
std::string written(const pdb_entry& e, const std::string& name) {
  const std::string path = ::testing::TempDir() + name;
  put_pdb(path.c_str(), &e, nullptr, 0);
  std::string text = file_text(path);
  std::remove(path.c_str());
  return text;
}

std::unique_ptr<pdb_entry, PdbDeleter> read(const std::string& path, int threads,
                                            const thread_team* team) {
  structure_options o = structure_defaults;
  o.threads = threads;
  o.team = team;
  return std::unique_ptr<pdb_entry, PdbDeleter>(get_structure(path.c_str(), &o));
}

std::unique_ptr<SasaJobResult, ResultDeleter> areas(const pdb_entry& e, int threads,
                                                    const thread_team* team) {
  SasaJobRequest q = SasaJobRequestDefaults;
  q.depth = 1;
  q.per_atom = 1;
  q.threads = threads;
  q.team = team;
  return std::unique_ptr<SasaJobResult, ResultDeleter>(SasaJobRun(&e, &q));
}

void expect_same_areas(const SasaJobResult& a, const SasaJobResult& b) {
  ASSERT_EQ(a.status, SASA_JOB_OK);
  ASSERT_EQ(b.status, SASA_JOB_OK);
  ASSERT_EQ(a.nresidues, b.nresidues);
  ASSERT_EQ(a.natoms, b.natoms);
  for (int i = 0; i < a.nresidues; ++i)
    ASSERT_EQ(std::memcmp(&a.residues[i].area, &b.residues[i].area, sizeof(double)), 0)
        << "residue row " << i;
  for (int i = 0; i < a.natoms; ++i)
    ASSERT_EQ(std::memcmp(&a.atoms[i].area, &b.atoms[i].area, sizeof(double)), 0)
        << "atom row " << i;
  EXPECT_EQ(std::memcmp(&a.total, &b.total, sizeof(double)), 0);
}

TEST(ThreadTeam, LargeFileReadAndComputedOnTheTeamAsAlone) {
  // 2btv: 49,061 atoms in 4 MB of text, enough for every step to share.
  const std::string path = PROTKIT_TEST_DATA "/2btv.pdb";
  const auto alone = read(path, 1, nullptr);
  ASSERT_TRUE(alone);
  const std::string text = written(*alone, "team_alone.pdb");
  const auto reference = areas(*alone, 1, nullptr);
  ASSERT_TRUE(reference);
  const auto fresh = areas(*alone, 6, nullptr);  // threads of the job's own
  ASSERT_TRUE(fresh);
  expect_same_areas(*reference, *fresh);

  for (const bool at_once : {true, false}) {
    SCOPED_TRACE(at_once ? "parts at once" : "parts in turn");
    TestTeam team(6, at_once);
    // `threads` 1 with a team: the team's count decides.
    const auto entry = read(path, 1, &team.team);
    ASSERT_TRUE(entry);
    EXPECT_GT(team.runs.load(), 0) << "the reading did not use the team";
    EXPECT_EQ(written(*entry, "team_read.pdb"), text);
    const int before = team.runs.load();
    const auto result = areas(*entry, 1, &team.team);
    ASSERT_TRUE(result);
    EXPECT_GT(team.runs.load(), before) << "the job did not use the team";
    expect_same_areas(*reference, *result);
    EXPECT_EQ(team.parts_off_caller.load(), 0);
  }
}

}  // namespace
