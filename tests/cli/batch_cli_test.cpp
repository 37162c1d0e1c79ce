// Many files in one run of protkit sasa, info and rebuild: one stream in
// input order, byte for byte the single runs', whatever the number of
// workers; failures named and counted; the list of paths.
//
// The tests whose names hold "Thread" run several workers and are run
// under ThreadSanitizer too (scripts/test --tsan).
#include "batch.h"
#include "batch_formats.h"
#include "batch_progress.h"
#include "cli_runner.h"
#include "ordered_output.h"
#include "worker_pool.h"
#include "process.h"
#include "text_fields.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <atomic>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using cli_test::Invocation;
using cli_test::write_scratch;

const std::string kData = PROTKIT_TEST_DATA;

// Runs "protkit ARGS" in the test data folder, so files are named as a user
// in that folder names them.
Invocation run(const std::string& args) { return cli_test::run_protkit(args, kData); }

// Structures of every kind the readers meet: one chain, two chains, models,
// residues that lack main atoms (warnings), insertion codes.
const std::vector<std::string> kFiles = {"1ubq.pdb",     "3bzd_trimmed.pdb", "icode.pdb",
                                         "1d3z.pdb",     "1A8O.pdb",         "2jo4_two_models.pdb",
                                         "ter_split.pdb"};

std::string joined(const std::vector<std::string>& files) {
  std::string words;
  for (const auto& f : files) words += " " + f;
  return words;
}

// The lines of `text` that begin with `prefix`, the prefix taken off.
std::string rows_of(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string rows;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) rows += line.substr(prefix.size()) + "\n";
  return rows;
}

std::string after_header(const std::string& csv) { return csv.substr(csv.find('\n') + 1); }

TEST(BatchCli, ThreadCountsGiveIdenticalBytes) {
  // A file that cannot be read among them: the same message in its turn.
  std::vector<std::string> files = kFiles;
  files.insert(files.begin() + 3, "no_such_file.pdb");
  const std::string words = joined(files);
  for (const std::string& args :
       {"sasa --depth 1 --format csv" + words, "sasa --depth 1 --format json --per-atom" + words,
        "sasa --depth 1 --separate-chains --radii protor" + words, "info" + words,
        "rebuild" + words}) {
    SCOPED_TRACE(args);
    const Invocation one = run(args + " --jobs 1");
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err.find("no_such_file.pdb"), std::string::npos) << one.err;
    for (const char* jobs : {" --jobs 2", " --jobs 8", " --jobs 0"}) {
      SCOPED_TRACE(jobs);
      const Invocation many = run(args + jobs);
      EXPECT_EQ(many.status, one.status);
      EXPECT_EQ(many.out, one.out);
      EXPECT_EQ(many.err, one.err);
    }
  }
}

// Each file's part of the stream is its single run's output: CSV rows with
// the path in front, one JSON object on a line, text under a heading.
TEST(BatchCli, ThreadedBatchHoldsTheSingleRunsByteForByte) {
  const std::string words = joined(kFiles);
  const Invocation csv = run("sasa --depth 1 --format csv --relative=Wilke --jobs 4" + words);
  const Invocation json = run("sasa --depth 1 --format json --jobs 4" + words);
  const Invocation text = run("sasa --depth 1 --jobs 4" + words);
  const Invocation info = run("info --jobs 4" + words);
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
            "file,chain,resnum,icode,resname,area,relative\n");
  std::istringstream lines(json.out);
  std::string expected_text, expected_info;
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    const std::string& f = kFiles[i];
    SCOPED_TRACE(f);
    const Invocation alone = run("sasa --depth 1 --format csv --relative=Wilke " + f);
    EXPECT_EQ(rows_of(after_header(csv.out), f + ","), after_header(alone.out));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line + "\n",
              protkit::cli::json_on_one_line(run("sasa --depth 1 --format json " + f).out));
    expected_text +=
        (i == 0 ? "" : "\n") + ("==> " + f + " <==\n") + run("sasa --depth 1 " + f).out;
    expected_info += (i == 0 ? "" : "\n") + ("==> " + f + " <==\n") + run("info " + f).out;
  }
  std::string more;
  EXPECT_FALSE(std::getline(lines, more)) << more;
  EXPECT_EQ(text.out, expected_text);
  EXPECT_EQ(info.out, expected_info);
  // The messages of each file, in its turn, naming it; then the summary.
  EXPECT_NE(csv.err.find("! ResidueModelLoad: residue A 1 MET lacks CA C O (icode.pdb)\n"),
            std::string::npos);
  EXPECT_NE(csv.err.find("protkit: using model 1 of 10 (1d3z.pdb)\n"), std::string::npos);
  EXPECT_LT(csv.err.find("(icode.pdb)"), csv.err.find("(1d3z.pdb)"));
  EXPECT_EQ(csv.err.substr(csv.err.rfind("protkit: ")), "protkit: 7 structures, 0 failed\n");
}

TEST(BatchCli, RebuiltChainsAreModelsOfOneStream) {
  const std::string out = cli_test::scratch_path("chains.pdb");
  const Invocation r = run("rebuild pdb1gdr.ent 1ubq.pdb --jobs 2 -o " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string both = cli_test::slurp(out);
  // Each chain as a single run writes it, but for the END of its stream.
  auto without_end = [](std::string text) {
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "END\n") == 0)
      text.resize(text.size() - 4);
    return text;
  };
  const std::string first = without_end(run("rebuild pdb1gdr.ent").out);
  const std::string second = without_end(run("rebuild 1ubq.pdb").out);
  EXPECT_EQ(both, "REMARK   1 FILE: pdb1gdr.ent\nMODEL        1\n" + first + "ENDMDL\n" +
                      "REMARK   1 FILE: 1ubq.pdb\nMODEL        2\n" + second + "ENDMDL\n");
  EXPECT_EQ(r.err, "protkit: 2 structures, 0 failed\n");
  // Standard input as one of the traces.
  const Invocation piped = run("rebuild pdb1gdr.ent - < 1ubq.pdb");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("REMARK   1 FILE: -\nMODEL        2\n" + second), std::string::npos);
}

TEST(BatchCli, FailuresAreNamedCountedAndLeftOut) {
  const std::string no_atoms = write_scratch(
      "no_atoms.pdb",
      "HETATM    1  O   HOH A   1       0.000   0.000   0.000  1.00  0.00           O\nEND\n");
  const std::string files = "1ubq.pdb no_such_file.pdb . " + no_atoms + " 1A8O.pdb";
  const Invocation r = run("sasa --depth 1 --format csv " + files);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "protkit: cannot read no_such_file.pdb: No such file or directory\n"
            "protkit: cannot read .: Is a directory\n"
            "protkit: error: no atoms in " +
                no_atoms +
                "\n"
                "protkit: 2 structures, 3 failed\n");
  EXPECT_EQ(rows_of(r.out, "no_such_file.pdb,"), "");
  EXPECT_NE(rows_of(r.out, "1A8O.pdb,"), "");

  // --fail-fast: nothing after the first failure.
  const Invocation fast = run("sasa --depth 1 --format csv --fail-fast --jobs 3 " + files);
  EXPECT_EQ(fast.status, 1);
  EXPECT_EQ(fast.err,
            "protkit: cannot read no_such_file.pdb: No such file or directory\n"
            "protkit: 1 structure, 1 failed, 3 not run (--fail-fast)\n");
  EXPECT_NE(rows_of(fast.out, "1ubq.pdb,"), "");
  EXPECT_EQ(rows_of(fast.out, "1A8O.pdb,"), "");

  // Every file failing: no rows, no header.
  const Invocation none = run("info no_such_file.pdb " + no_atoms);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err.substr(none.err.rfind("protkit: ")), "protkit: 0 structures, 2 failed\n");
}

// The reader's own lines ("? get_pdb()") come in their file's turn too,
// however many workers: a file that fails at once does not jump ahead of
// the messages of a slower one before it.
TEST(BatchCli, LibraryMessagesComeInTheirFilesTurn) {
  // The first file takes a surface computation and warns; the second fails
  // at once, while the first is still computed.
  std::string text = cli_test::slurp(kData + "/1ubq.pdb");
  const std::size_t first_atom = text.find("\nATOM      1 ") + 1;
  text.erase(first_atom, text.find('\n', first_atom) + 1 - first_atom);
  const std::string slow = write_scratch("slow.pdb", text);
  const std::string cut = write_scratch("cut.pdb.gz", std::string("\x1f\x8b\x08\x00", 4));
  const std::string expected = "! ResidueModelLoad: residue A 1 MET lacks N (" + slow +
                               ")\n? get_pdb(): " + cut + ": compressed data is truncated (" +
                               cut + ")\nprotkit: error: cannot read " + cut +
                               "\nprotkit: 1 structure, 1 failed\n";
  for (const char* jobs : {"1", "2", "4"}) {
    SCOPED_TRACE(jobs);
    const Invocation r =
        run(std::string("sasa --format csv --quiet --jobs ") + jobs + " " + slow + " " + cut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, expected);
  }
}

TEST(BatchCli, ListOfPaths) {
  // Empty lines are skipped and a line end of the other world is taken off;
  // the files named on the command line come first.
  const std::string list = write_scratch("list.txt", "1A8O.pdb\r\n\n" + kData + "/icode.pdb\n");
  const Invocation listed = run("sasa --depth 1 --format csv --quiet 1ubq.pdb --list " + list);
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(rows_of(listed.out, "1ubq.pdb,"), "");
  EXPECT_NE(rows_of(listed.out, "1A8O.pdb,"), "");
  EXPECT_NE(rows_of(listed.out, kData + "/icode.pdb,"), "");
  EXPECT_LT(listed.out.find("1ubq.pdb,"), listed.out.find("1A8O.pdb,"));

  // A list of one file is a batch: the file column, a summary.
  const Invocation one =
      run("sasa --depth 1 --format csv --list - < " + write_scratch("one.txt", "1ubq.pdb\n"));
  EXPECT_EQ(one.out.rfind("file,chain,resnum,icode,resname,area\n1ubq.pdb,A,1,,MET,", 0), 0u)
      << one.out;
  EXPECT_EQ(one.err, "protkit: 1 structure, 0 failed\n");

  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"sasa --list no_such_list.txt", 1,
       "protkit: cannot read no_such_list.txt: No such file or directory\n"},
      {"info --list .", 1, "protkit: cannot read .: Is a directory\n"},
      // An empty list is nothing to do, which is no success.
      {"rebuild --list /dev/null", 1, "protkit: error: /dev/null: no files\n"},
      {"sasa --list - < /dev/null", 1, "protkit: error: standard input: no files\n"},
      {"info --list " + write_scratch("blank.txt", "\n\r\n"), 1, ": no files\n"},
      {"sasa", 2, "FILE is required"},
      {"sasa 1ubq.pdb 1A8O.pdb --jobs -1", 2, "--jobs"},
      {"rebuild --list - - < " + list, 2, "standard input can be read only once"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

TEST(BatchCli, PathsThatNeedQuotingInCsv) {
  const std::string odd = write_scratch("a,\"b\".pdb", cli_test::slurp(kData + "/1ubq.pdb"));
  const Invocation r = run("sasa --depth 1 --format csv 1ubq.pdb " + test_support::shell_word(odd));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string quoted = "\"";
  for (char c : odd) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  EXPECT_NE(r.out.find("\n" + quoted + "\",A,1,,MET,"), std::string::npos) << r.out.substr(0, 300);
}

// A file name in Latin-1 is no UTF-8: its byte goes into the JSON as the
// Latin-1 character it stands for, so the stream stays valid UTF-8.
TEST(BatchCli, FileNamesThatAreNotUtf8InJson) {
  const std::string latin1 = write_scratch("caf\xe9.pdb", cli_test::slurp(kData + "/1ubq.pdb"));
  const Invocation r = run("sasa --depth 1 --format json 1ubq.pdb " +
                           test_support::shell_word(latin1));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string shown = latin1;
  shown.replace(shown.find('\xe9'), 1, "\\u00e9");
  EXPECT_NE(r.out.find("\"file\": \"" + shown + "\""), std::string::npos) << r.out.substr(0, 400);
  EXPECT_EQ(r.out.find('\xe9'), std::string::npos);
}

// What "protkit ARGS" writes to standard error when that is a terminal
// (a pseudo terminal whose other end this test reads).
std::string terminal_errors(const std::string& args) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "(no pseudo terminal)";
  const std::string terminal = ptsname(master);
  // Held open here too, so that what protkit wrote stays there to be read
  // after it has ended.
  const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  // In braces: the runner's own redirections come after the command's.
  const test_support::Outcome ran = test_support::run_shell(
      "{ " + test_support::shell_word(PROTKIT_EXE) + " " + args + " 2>" + terminal + "; }", kData);
  if (ran.status != 0) return "(status " + std::to_string(ran.status) + ": " + ran.err + ")";
  // The terminal hands the text on a moment later: read until it has been
  // quiet for a while.
  std::string text;
  char buffer[4096];
  pollfd ready{master, POLLIN, 0};
  while (poll(&ready, 1, 500) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(slave);
  close(master);
  return text;
}

TEST(BatchCli, ProgressLineOnATerminalOnly) {
  const std::string sasa = "sasa --depth 1 --format csv 1ubq.pdb 1A8O.pdb >/dev/null";
  const std::string shown = terminal_errors(sasa);
  EXPECT_NE(shown.find("\rprotkit: 2 of 2 structures"), std::string::npos) << shown;
  EXPECT_NE(shown.find("protkit: 2 structures, 0 failed"), std::string::npos) << shown;
  const std::string hidden = terminal_errors(sasa + " --quiet");
  EXPECT_EQ(hidden.find(" of 2 structures"), std::string::npos) << hidden;
  EXPECT_NE(hidden.find("protkit: 2 structures, 0 failed"), std::string::npos) << hidden;
}

TEST(BatchCli, StandardOutputThatFailsIsAFailure) {
  cli_test::expect_output_failure_reported("sasa --depth 1 " + kData + "/1ubq.pdb " + kData +
                                           "/1A8O.pdb");
  cli_test::expect_output_failure_reported("info --jobs 2 " + kData + "/1ubq.pdb " + kData +
                                           "/1A8O.pdb");
}

TEST(BatchFormats, OneLineJsonAndTheFileColumn) {
  using protkit::cli::csv_with_first_field;
  using protkit::cli::json_on_one_line;
  // Blanks and escaped quotes within strings stay; the line ends between tokens go.
  EXPECT_EQ(json_on_one_line("{\n  \"a b\": \"x \\\"\n  y\\\\\",\n  \"c\": [\n    1, 2\n  ]\n}\n"),
            "{\"a b\": \"x \\\"\n  y\\\\\",\"c\": [1, 2]}\n");
  EXPECT_EQ(csv_with_first_field("a,b\n\"x\ny\",2\n\"q\"\"\",3\n", "f"),
            "f,a,b\nf,\"x\ny\",2\nf,\"q\"\"\",3\n");
  EXPECT_EQ(csv_with_first_field("", "f"), "");
}

TEST(BatchFormats, JsonStringsAreValidUtf8) {
  const struct {
    std::string bytes, json;
  } cases[] = {
      {"plain \"quoted\" \\ \n", "\"plain \\\"quoted\\\" \\\\ \\u000a\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82\""},
      {"caf\xe9", "\"caf\\u00e9\""},                       // Latin-1
      {"\xc3", "\"\\u00c3\""},                             // cut short
      {"\x80\xbf", "\"\\u0080\\u00bf\""},                 // stray continuations
      {"\xc0\xaf", "\"\\u00c0\\u00af\""},                 // overlong '/'
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},      // a surrogate
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // past U+10FFFF
      {"\xe9t\xc3\xa9", "\"\\u00e9t\xc3\xa9\""},            // both in one name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(protkit::cli::json_string(c.bytes), c.json);
  }
}

TEST(BatchFormats, ProgressText) {
  using protkit::cli::progress_text;
  EXPECT_EQ(progress_text(0, 5000, 0.0), "protkit: 0 of 5000 structures");
  EXPECT_EQ(progress_text(1000, 5000, 10.0),
            "protkit: 1000 of 5000 structures, 100.0/s, 40 s left");
  EXPECT_EQ(progress_text(100, 5000, 10.0),
            "protkit: 100 of 5000 structures, 10.0/s, 8 min 10 s left");
  EXPECT_EQ(progress_text(10, 5000, 10.0),
            "protkit: 10 of 5000 structures, 1.0/s, 1 h 23 min left");
  EXPECT_EQ(progress_text(5000, 5000, 50.0), "protkit: 5000 of 5000 structures, 100.0/s");
}

}  // namespace

// The threads a run keeps for its rows: every part once per run, run after
// run, a part's exception thrown to the caller, and ordered output that is
// the same bytes whatever the pool.
TEST(WorkerPoolThreads, EveryPartOnceRunAfterRun) {
  for (int threads : {0, 1, 2, 7}) {
    SCOPED_TRACE(threads);
    protkit::cli::WorkerPool pool(threads);
    EXPECT_EQ(pool.threads(), threads > 1 ? threads : 1);
    for (std::size_t parts : {1, 3, 7, 50}) {
      std::vector<std::atomic<int>> seen(parts);
      pool.run(parts, [&](std::size_t p) { ++seen[p]; });
      for (std::size_t p = 0; p < parts; ++p) EXPECT_EQ(seen[p], 1) << parts << " parts, " << p;
      // The same through the team the libraries take; part 0 on this thread,
      // where they report progress from.
      std::vector<std::atomic<int>> by_team(parts);
      struct Seen {
        std::vector<std::atomic<int>>* counts;
        std::thread::id caller;
        bool first_here = false;
      } data{&by_team, std::this_thread::get_id()};
      const thread_team& team = pool.team();
      EXPECT_EQ(team.threads, pool.threads());
      team.run(team.data, parts, [](void* d, std::size_t k) {
        auto& s = *static_cast<Seen*>(d);
        ++(*s.counts)[k];
        if (k == 0) s.first_here = std::this_thread::get_id() == s.caller;
      }, &data);
      EXPECT_TRUE(data.first_here) << parts << " parts";
      for (std::size_t p = 0; p < parts; ++p) EXPECT_EQ(by_team[p], 1) << parts << " parts, " << p;
    }
    EXPECT_THROW(pool.run(5,
                          [](std::size_t p) {
                            if (p == 3) throw std::runtime_error("a failing piece of work");
                          }),
                 std::runtime_error);
    int after = 0;
    pool.run(1, [&](std::size_t) { ++after; });  // still works after a failure
    EXPECT_EQ(after, 1);
    // A last run for the helpers, and runs after it by the caller alone.
    pool.retire();
    for (int round = 0; round < 3; ++round) {
      std::vector<std::atomic<int>> seen(9);
      pool.run(seen.size(), [&](std::size_t p) { ++seen[p]; });
      for (std::size_t p = 0; p < seen.size(); ++p) EXPECT_EQ(seen[p], 1) << round << ", " << p;
    }
  }
}

TEST(WorkerPoolThreads, OrderedOutputIsTheSameBytes) {
  auto written = [](protkit::cli::WorkerPool* pool, std::size_t n) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    protkit::cli::write_ordered(out, n, pool, [](std::size_t i, std::FILE* f) {
      std::fprintf(f, "%zu,%.2f,%s\n", i, i / 7.0, std::string(i % 300, 'x').c_str());
    });
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
  };
  protkit::cli::WorkerPool pool(6);
  for (std::size_t n : {0, 1, 255, 256, 2000, 100000}) {
    SCOPED_TRACE(n);
    const std::string one = written(nullptr, n);
    EXPECT_TRUE(written(&pool, n) == one);
  }
  EXPECT_EQ(written(nullptr, 2), "0,0.00,\n1,0.14,x\n");
}

// While the first file is still at work, the others go on up to the bound on
// the bytes waiting to be written, and no further; either way the stream is
// in input order.
TEST(BatchThreads, ResultsAheadOfTheirTurnWaitUpToTheBound) {
  constexpr std::size_t kFiles = 120, kJobs = 4;
  struct Case {
    std::size_t pending_bytes;
    std::size_t least, most;  // files done while the first is held
  };
  // With room for one result, each other worker does the file it took before
  // the first result was in, if it got that far.
  for (const Case c :
       {Case{1, 1, kJobs - 1}, Case{std::size_t{64} << 20, kFiles - 1, kFiles - 1}}) {
    SCOPED_TRACE(c.pending_bytes);
    std::vector<std::string> paths;
    std::string expected;
    for (std::size_t i = 0; i < kFiles; ++i) {
      paths.push_back("f" + std::to_string(i));
      expected += paths.back() + ":" + std::string(i % 7 * 300, 'x') + "\n";
    }
    protkit::cli::BatchOptions options;
    options.jobs = kJobs;
    options.quiet = true;
    options.pending_bytes = c.pending_bytes;
    std::atomic<std::size_t> done{0}, ahead{0};
    const protkit::cli::FileJob job = [&](const std::string& path, protkit::cli::FileWork& w) {
      if (path == "f0") {
        // Held until the others have all been done, or do no more.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::size_t seen = ~std::size_t{0};
        while (std::chrono::steady_clock::now() < until && done != kFiles - 1) {
          if (c.most < kFiles - 1 && done == seen && done >= c.least) break;
          seen = done;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ahead = done.load();
      }
      const std::size_t i = std::stoul(path.substr(1));
      std::fprintf(w.out, "%s:%s\n", path.c_str(), std::string(i % 7 * 300, 'x').c_str());
      if (path != "f0") ++done;
    };
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    const int status = protkit::cli::run_batch(
        paths, options, job, [](std::size_t, const std::string&, std::string&) {}, out, "memory");
    std::fclose(out);
    const std::string written(text, size);
    std::free(text);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(written == expected);
    EXPECT_GE(ahead, c.least);
    EXPECT_LE(ahead, c.most);
  }
}
