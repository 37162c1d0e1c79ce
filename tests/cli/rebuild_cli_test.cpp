// protkit rebuild as a user runs it: a table of invocations with the exit
// status and what they print, and the records compared with the library's.
#include <protkit/chainbuild.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

const std::string kData = PROTKIT_TEST_DATA;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ctest runs every test in its own process, several at a time: the process id
// keeps their scratch files apart.
std::string scratch(const std::string& name) {
  return testing::TempDir() + "rebuild_cli_" + std::to_string(getpid()) + "_" + name;
}

struct Invocation {
  int status;
  std::string out, err;
};

// Runs "protkit ARGS" through the shell; ARGS may hold redirections.
Invocation protkit(const std::string& args) {
  const std::string out = scratch("stdout"), err = scratch("stderr");
  const std::string command = std::string("'") + PROTKIT_EXE + "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

// What atomg and caord write for the file, called in this process.
std::string library_records(const std::string& path) {
  char report[256];
  if (tryatomg(path.c_str(), report, sizeof report) < 0) return "(failed: " + std::string(report) + ")";
  const std::string out = scratch("library.pdb");
  trycaord(out.c_str(), report, sizeof report);
  return slurp(out);
}

TEST(RebuildCli, WritesWhatTheLibraryWrites) {
  const std::string out = scratch("out.pdb");
  std::remove(out.c_str());
  struct Case {
    std::string args, file, output_file, warning;
  } cases[] = {
      {"rebuild " + kData + "/pdb1gdr.ent", "pdb1gdr.ent", "", ""},
      {"rebuild " + kData + "/1lzh.pdb", "1lzh.pdb", "", "chain 'B' begins"},
      {"rebuild < " + kData + "/1ubq.pdb", "1ubq.pdb", "", ""},
      {"rebuild - -o - < " + kData + "/1ubq.pdb", "1ubq.pdb", "", ""},
      {"rebuild " + kData + "/1ubq.pdb -o " + out, "1ubq.pdb", out, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation run = protkit(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string records = c.output_file.empty() ? run.out : slurp(c.output_file);
    EXPECT_EQ(records, library_records(kData + "/" + c.file));
    if (!c.output_file.empty()) {
      EXPECT_EQ(run.out, "");
    }
    if (c.warning.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.rfind("protkit: warning: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    }
  }
}

TEST(RebuildCli, FailuresAndUsageErrors) {
  const std::string two = scratch("two.pdb");
  std::ofstream(two) << "ATOM      1  CA  ALA A   1      11.000   2.000   3.000\n"
                        "ATOM      2  CA  ALA A   2      14.800   2.000   3.000\n";
  const std::string bad = scratch("bad.pdb");
  std::ofstream(bad) << "ATOM      1  CA  ALA A   1      11.000   2.000   3.000\n"
                        "ATOM      2  CA  ALA A   2      14.8x0   2.000   3.000\n";
  struct Case {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"rebuild " + scratch("missing.pdb"), 1, "protkit: error: cannot open " + scratch("missing.pdb")},
      {"rebuild " + bad, 1, "protkit: error: " + bad + " line 2: columns 31-38 (x) hold no valid number"},
      {"rebuild " + two, 1, "protkit: error: " + two + ": 2 C-alpha atoms in the chain; at least 3"},
      {"rebuild < /dev/null", 1, "protkit: error: standard input: 0 C-alpha atoms"},
      {"rebuild " + kData + "/1ubq.pdb -o " + scratch("no/such/folder.pdb"), 1,
       "protkit: error: cannot create " + scratch("no/such/folder.pdb")},
      {"rebuild " + kData + "/1ubq.pdb -o /dev/full", 1, "protkit: error: cannot write /dev/full"},
      {"rebuild a.pdb b.pdb", 2, ""},
      {"rebuild --no-such-option", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation run = protkit(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST(RebuildCli, HelpNamesTheArguments) {
  const Invocation run = protkit("rebuild --help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("TRACE"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--output"), std::string::npos) << run.out;
}

}  // namespace
