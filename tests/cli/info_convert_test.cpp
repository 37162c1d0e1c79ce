// protkit info and protkit convert: a table of invocations with the exit
// status and the texts expected on standard output, standard error and in
// the written file.
#include "cli_runner.h"
#include "process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli_test::run_protkit;
using cli_test::scratch_path;
using cli_test::slurp;

int count_lines_starting(const std::string& text, const std::string& prefix) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) ++n;
  return n;
}

struct Outcome {
  int status;
  std::string out, err, file;
};

// Runs protkit with `args` (a shell word list); OUT in the arguments stands
// for a scratch output file, whose contents come back in `file`.
Outcome run(std::string args) {
  const std::string out_pdb = scratch_path("out.pdb");
  for (std::string::size_type at; (at = args.find("OUT")) != std::string::npos;)
    args.replace(at, 3, out_pdb);
  const cli_test::Invocation r = run_protkit(args);
  return {r.status, r.out, r.err, slurp(out_pdb)};
}

const std::string kData = PROTKIT_TEST_DATA;

TEST(InfoConvert, Invocations) {
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> out;   // texts expected on standard output
    std::vector<std::string> err;   // texts expected on standard error
    std::vector<std::string> file;  // texts expected in the written file
  };
  const std::string ubq = kData + "/1ubq.pdb";
  const std::string binary =
      cli_test::write_scratch("binary.pdb", std::string("\x7f"
                                                        "ELF\x02\x01\x01\0\0\xff\xfe",
                                                        11));
  const std::string no_calpha = cli_test::write_scratch(
      "no_calpha.pdb",
      "ATOM      1  O   HOH A   1       0.000   0.000   0.000  1.00  0.00           O\n");
  // x = 10000 needs nine columns of the eight a PDB coordinate has.
  const std::string far = cli_test::write_scratch(
      "far.pdb",
      "ATOM      1  CA  ALA A   1       0.000   0.000   0.000  1.00  0.00           C\n"
      "ATOM      2  CA  GLY A   2    10000.00   0.000   0.000  1.00  0.00           C\n");
  const std::string far_message =
      "? put_structure: atom 2 CA (GLY A 2): x 10000.000 does not fit its PDB columns; nothing "
      "written (mmCIF holds any value)\n";
  const Case cases[] = {
      {"info " + ubq,
       0,
       {"id: 1UBQ\n", "classification: CHROMOSOMAL PROTEIN\n", "deposited: 02-JAN-87\n",
        "compound: MOL_ID: 1; MOLECULE: UBIQUITIN; CHAIN: A; ENGINEERED: YES\n",
        "experiment: X-RAY DIFFRACTION\n", "resolution: 1.80\n", "chains: 1\n",
        "chain 'A' type P atoms 602 residues 76 secstr 7 ssbonds 0 hbonds 0 sequence "
        "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG\n",
        "ssbonds between chains: 0\n", "hbonds between chains: 0\n"},
       {},
       {}},
      {"info " + kData + "/1lzh.pdb",
       0,
       {"chains: 2\n", "chain 'A' type A atoms 129", "chain 'B' type A atoms 129"},
       {},
       {}},
      {"info " + kData + "/pdb1gdr.ent",
       0,
       {"resolution: 3.50\n", "chain ' ' type A atoms 105"},
       {},
       {}},
      {"info " + kData + "/icode.pdb", 0, {"resolution: not applicable\n", "residues 5"}, {}, {}},
      {"info " + kData + "/no-such.pdb",
       1,
       {},
       {"protkit: cannot read " + kData + "/no-such.pdb: No such file or directory\n"},
       {}},
      {"info " + kData, 1, {}, {"protkit: cannot read " + kData + ": Is a directory\n"}, {}},
      // Nothing to report: an empty file, a binary one, one without ATOM records.
      {"info /dev/null", 1, {}, {"protkit: error: /dev/null: no atom records\n"}, {}},
      {"info " + binary, 1, {}, {"protkit: error: " + binary + ": no atom records\n"}, {}},
      {"info " + kData + "/1ubq.seq.reference", 1, {}, {": no atom records\n"}, {}},
      {"frobnicate",
       2,
       {},
       {"protkit: unknown subcommand 'frobnicate'; the subcommands are info, convert, superpose, "
        "twosample, embed, sasa, rebuild\n"},
       {}},
      // The runner sets up only the subcommand named; the top level still
      // knows them all, and answers --version without any.
      {"--help",
       0,
       {"\nSubcommands:\n  info  ", "\n  convert  ", "\n  superpose  ", "\n  twosample  ",
        "\n  embed  ", "\n  sasa  ", "\n  rebuild  "},
       {},
       {}},
      {"--version", 0, {"protkit "}, {}, {}},
      {"--help --version", 0, {"protkit "}, {}, {}},
      {"--version --frobnicate", 0, {"protkit "}, {}, {}},
      {"--frobnicate info /dev/null", 2, {}, {"--frobnicate"}, {}},
      {"info --version", 2, {}, {"--version"}, {}},
      {"twosample 10 10 1 2 1 1 sasa", 2, {}, {"not expected: sasa\n"}, {}},
      {"-h twosample", 0, {"Usage: protkit twosample [OPTIONS] NX"}, {}, {}},
      {"info", 2, {}, {"FILE is required"}, {}},
      // Several files are a batch (batch_cli_test.cpp); its options are checked.
      {"info a.pdb b.pdb --jobs -1", 2, {}, {"--jobs"}, {}},
      {"info --help", 0, {"Usage:", "FILE"}, {}, {}},
      // The current PDB layout by default: element in 77-78, no stamp, no
      // padding; --stamped gives put_pdb's 80-column cards.
      {"convert " + ubq + " OUT",
       0,
       {},
       {},
       {"HEADER    CHROMOSOMAL PROTEIN                     02-JAN-87   1UBQ\n",
        "\nATOM      2  CA  MET A   1      26.266  25.413   2.842  1.00 10.38           C\n",
        "\nTER     603      GLY A  76\nEND\n", "\nREMARK   2 RESOLUTION. 1.80 ANGSTROMS.\n"}},
      {"convert " + ubq + " OUT --stamped",
       0,
       {},
       {},
       {"HEADER    CHROMOSOMAL PROTEIN", "REMARK   1 NOT A GENUINE PDB ENTRY!",
        "TER     603      GLY A  76",
        "MASTER        2    0    0    2    5    0    0    0  602    1    0    6"}},
      {"convert --ca-only " + ubq + " OUT --stamped",
       0,
       {},
       {},
       {"ATOM      2  CA  MET A   1      26.266  25.413   2.842  1.00 10.38      1UBQ  26\n",
        "MASTER        2    0    0    2    5    0    0    0   76    1    0    6"}},
      {"convert " + ubq + " OUT --remark 'first remark' --remark second --stamped",
       0,
       {},
       {},
       {"REMARK   4 first remark  ", "REMARK   4 second  ", "MASTER        4"}},
      {"convert " + ubq + " OUT --remark 'first remark' --remark second",
       0,
       {},
       {},
       {"\nREMARK   4 first remark\nREMARK   4 second\n"}},
      // HETATM records: ligands with --hetatm, waters only with --water too.
      {"convert " + kData + "/4oz7.pdb OUT --hetatm",
       0,
       {},
       {},
       {"\nHETATM    1  C   22Q A   1     -23.828 -13.217  15.763  1.00 22.06           C\n",
        "\nHETATM  157 CU   CU1 A 101     -25.467 -16.015   2.915  1.00 19.71          CU\n"}},
      {"convert " + kData + "/4oz7.pdb OUT --hetatm --water", 0, {}, {}, {" HOH B 215 "}},
      {"convert " + kData + "/4oz7.pdb OUT --water", 2, {}, {"--water requires --hetatm"}, {}},
      {"info " + kData + "/4oz7.pdb --hetatm",
       0,
       {"chains: 4\n",
        "chain 'A' type P atoms 77 residues 10 secstr 0 ssbonds 1 hbonds 0 sequence XASCSXGPNC "
        "hetatm 28\n",
        "chain 'B' type X atoms 1 residues 1 secstr 0 ssbonds 1 hbonds 0 sequence X hetatm 1\n"},
       {},
       {}},
      {"info " + kData + "/4oz7.pdb --hetatm --water",
       0,
       {"chains: 6\n", "atoms 15 residues 15"},
       {},
       {}},
      {"info " + kData + "/4oz7.pdb", 0, {"chains: 2\n", "sequence ASCSGPNC\n"}, {}, {}},
      {"convert " + kData + "/3bkr.pdb OUT --all-altlocs",
       0,
       {},
       {},
       {"ATOM    296  CB BGLU A  37       6.300 -11.684   7.355  0.35 23.14"}},
      {"convert " + kData + "/1LCD.pdb OUT --aa-only --stamped", 0, {}, {}, {"MASTER"}},
      // Each model between MODEL and ENDMDL.
      {"convert " + kData + "/1LCD.pdb OUT --aa-only",
       0,
       {},
       {},
       {"MODEL        1\n", "ENDMDL\nMODEL        2\n", "ENDMDL\nEND\n"}},
      {"convert " + ubq + " OUT --remark " + std::string(62, 'r'),
       2,
       {},
       {"remark longer than 61 characters"},
       {}},
      // A remark holding a newline would write records of its own.
      {"convert " + ubq + " OUT --remark \"$(printf 'x\\nTER\\nEND')\"",
       2,
       {},
       {"--remark: a remark is one line of text"},
       {}},
      {"convert " + ubq + " OUT --remark \"$(printf 'a\\tb')\"",
       2,
       {},
       {"no newline or other control character"},
       {}},
      {"convert " + kData + "/no-such.pdb OUT",
       1,
       {},
       {"protkit: cannot read " + kData + "/no-such.pdb: No such file or directory\n"},
       {}},
      {"convert " + ubq + " /nonexistent/dir/x.pdb",
       1,
       {},
       {"protkit: cannot write /nonexistent/dir/x.pdb: No such file or directory\n"},
       {}},
      {"convert " + ubq + " " + kData,
       1,
       {},
       {"protkit: cannot write " + kData + ": Is a directory\n"},
       {}},
      {"convert " + kData + "/1ubq.seq.reference OUT", 1, {}, {"nothing written"}, {}},
      // A value too wide for its columns: nothing written, the atom named.
      {"convert " + far + " OUT", 1, {}, {far_message}, {}},
      {"convert " + far + " OUT --stamped", 1, {}, {far_message}, {}},
      // Atoms there, but none kept: nothing to write is a failure too.
      {"convert --ca-only " + no_calpha + " OUT", 1, {}, {"nothing written"}, {}},
      {"convert --aa-only " + no_calpha + " OUT", 1, {}, {"nothing written"}, {}},
      {"convert " + ubq, 2, {}, {"OUT is required"}, {}},
      {"convert --bogus " + ubq + " OUT", 2, {}, {"--bogus"}, {}},
      {"convert --help", 0, {"--ca-only", "--all-altlocs", "--aa-only", "--remark"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const auto& text : c.out)
      EXPECT_NE(r.out.find(text), std::string::npos) << text << "\nin:\n" << r.out;
    for (const auto& text : c.err)
      EXPECT_NE(r.err.find(text), std::string::npos) << text << "\nin:\n" << r.err;
    for (const auto& text : c.file) EXPECT_NE(r.file.find(text), std::string::npos) << text;
    if (c.status == 0 && c.args.rfind("info", 0) == 0) {
      EXPECT_EQ(r.err, "");
    }
    if (c.status == 1) {
      // One line: the front end's, not a second one of the library's.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.file, "");
    }
  }
}

TEST(InfoConvert, StandardOutputThatFailsIsAFailure) {
  for (const std::string& args :
       {"info " + kData + "/1ubq.pdb", std::string("info --help"), std::string("convert --help")}) {
    cli_test::expect_output_failure_reported(args);
  }
}

// OUT is replaced only by a complete file: one that cannot be written
// leaves OUT as it was, and a device is written, not replaced.
TEST(InfoConvert, ConvertReplacesOutWhole) {
  const std::string ubq = kData + "/1ubq.pdb";
  const std::string out = cli_test::write_scratch("kept.pdb", "earlier\n");
  for (const std::string& args :
       {"convert " + kData + "/no-such.pdb " + out,
        "convert --ca-only " + kData + "/1ubq.seq.reference " + out,
        "convert " + ubq + " " + out + " --remark \"$(printf 'a\\nb')\""}) {
    SCOPED_TRACE(args);
    EXPECT_NE(cli_test::run_protkit(args).status, 0);
    EXPECT_EQ(slurp(out), "earlier\n");
  }
  const cli_test::Invocation full = cli_test::run_protkit("convert " + ubq + " /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("protkit: cannot write /dev/full: No space left on device\n"),
            std::string::npos)
      << full.err;
  EXPECT_EQ(cli_test::run_protkit("convert " + ubq + " /dev/null").status, 0);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  std::filesystem::permissions(out, std::filesystem::perms(0600));
  EXPECT_EQ(cli_test::run_protkit("convert " + ubq + " " + out).status, 0);
  EXPECT_EQ(slurp(out).rfind("HEADER    CHROMOSOMAL PROTEIN", 0), 0u);
  EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms(0600));
}

// A name that stands for an open descriptor is written through it: what
// the shell opened for appending is appended to, and what the program
// wrote to standard output before stays (no truncation from the start).
TEST(InfoConvert, DescriptorNamesAreWrittenThroughTheirDescriptor) {
  const std::string ubq = kData + "/1ubq.pdb";
  const std::string link = scratch_path("to_stdout.pdb");
  std::filesystem::create_symlink("/dev/stdout", link);
  struct Case {
    std::string args;  // F stands for the file the shell redirects to
    std::string begins;
    std::vector<std::string> holds;
  };
  const Case cases[] = {
      {"convert " + ubq + " /dev/stdout >> F", "OLD\nHEADER    CHROMOSOMAL", {"\nEND\n"}},
      {"convert " + ubq + " /dev/fd/3 3>> F", "OLD\nHEADER    CHROMOSOMAL", {"\nEND\n"}},
      {"convert " + ubq + " " + link + " >> F", "OLD\nHEADER    CHROMOSOMAL", {"\nEND\n"}},
      // The report and the superposed coordinates, both in the file.
      {"superpose --out /dev/stdout " + ubq + " " + ubq + " > F",
       "",
       {"RMSD: 0.000000\n", "\nATOM    602  OXT GLY A  76"}},
      {"rebuild " + ubq + " -o /dev/stdout >> F", "OLD\nATOM      1  N   MET", {"\nEND\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string file = cli_test::write_scratch("appended.txt", "OLD\n");
    std::string args = c.args;
    args.replace(args.find(" F"), 2, " " + file);
    // In braces, so that the runner's own capture of standard output does
    // not replace the redirection of the case.
    const test_support::Outcome r =
        test_support::run_shell("{ " + test_support::shell_word(PROTKIT_EXE) + " " + args + "; }");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(file);
    EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text.substr(0, 200);
    for (const std::string& part : c.holds) EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

// An output interrupted while it is written leaves no hidden temporary file
// beside its target, and the process still ends by the signal. The run is
// held mid-output by a trace that is a pipe no one writes: rebuild has
// opened its output before it reads the second trace.
TEST(InfoConvert, InterruptedOutputsLeaveNoTemporaryFile) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    test_support::ScratchDir dir;
    const std::string fifo = (dir.path() / "held.pdb").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = (dir.path() / "out.pdb").string();
    const std::string ubq = kData + "/1ubq.pdb";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // As an interactive shell starts it, whatever the test was started with.
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
      execl(PROTKIT_EXE, PROTKIT_EXE, "rebuild", ubq.c_str(), fifo.c_str(), "-o", out.c_str(),
            "--quiet", static_cast<char*>(nullptr));
      _exit(127);
    }
    auto hidden_files = [&] {
      int n = 0;
      for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        n += entry.path().filename().string().rfind(".out.pdb.protkit-", 0) == 0 ? 1 : 0;
      return n;
    };
    for (int wait = 0; wait < 200 && hidden_files() == 0; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(hidden_files(), 1);
    kill(pid, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_EQ(hidden_files(), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST(InfoConvert, FieldsTheFileLeftOutShowAsBlanks) {
  // A cut-off SSBOND record: no residue numbers, so no insertion codes.
  const std::string path = cli_test::write_scratch(
      "short_ssbond.pdb",
      "SSBOND   1 CYS A\nATOM      1  CA  CYS A   1       0.000   0.000   0.000  1.00  0.00\n");
  const Outcome r = run("info " + path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ssbond 1 'A' 0  ' ' 0 \n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
}

TEST(InfoConvert, ConvertedFileReadsTheSame) {
  const std::string first = run("convert " + kData + "/1a0q.pdb OUT").file;
  ASSERT_FALSE(first.empty());
  const std::string path = cli_test::write_scratch("converted.pdb", first);
  const Outcome a = run("info " + kData + "/1a0q.pdb");
  const Outcome b = run("info " + path);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(count_lines_starting(first, "SSBOND"), 4);
}

// Atoms whose coordinates could not be read are counted once per file, with
// the first few line numbers; the other fields of their lines are kept.
TEST(InfoConvert, UnreadableCoordinatesAreReported) {
  std::string text = "HEADER    TEST\n";
  const char* z_fields[] = {"   1.000", "     nan", "        ", "   1e400",
                            "    -inf", "     1.0", "  1.0.0 "};
  for (int i = 0; i < 7; ++i)
    text += "ATOM  " + std::to_string(10000 + i).substr(1) + "   CA  ALA A" +
            std::to_string(1000 + i).substr(0, 4) + "       1.000   2.000" + z_fields[i] +
            "  1.00 20.00\n";
  const std::string path = cli_test::write_scratch("unreadable.pdb", text);
  const std::string report =
      "protkit: 4 atoms of " + path + " have unreadable coordinates (line 3, 4, 5, ...)\n";
  const Outcome info = run("info " + path);
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.err, report);
  EXPECT_NE(info.out.find("chain 'A' type A atoms 7 residues 7"), std::string::npos) << info.out;
  const Outcome convert = run("convert " + path + " OUT");
  EXPECT_EQ(convert.status, 0);
  EXPECT_EQ(convert.err, report);
  // The temperature factor stays where it was on the line with a blank z.
  EXPECT_NE(convert.file.find("ATOM      2  CA  ALA A1002       1.000   2.000   0.000  1.00 20.00"),
            std::string::npos)
      << convert.file;
}

}  // namespace

namespace {

// Compressed files read like their text, whatever their name, and outputs
// named *.gz are written compressed.
TEST(InfoConvert, CompressedFilesInAndOut) {
  const std::string packed = scratch_path("1ubq.pdb.gz");
  const cli_test::Invocation made = run_protkit("convert " + kData + "/1ubq.pdb " + packed);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string bytes = slurp(packed);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
  const std::string plain = run("convert " + kData + "/1ubq.pdb OUT").file;

  // The compressed copy converts back to the same plain text, and info,
  // sasa and superpose read it as they read the plain file.
  EXPECT_EQ(run("convert " + packed + " OUT").file, plain);
  for (const std::string command : {"info ", "sasa "}) {
    SCOPED_TRACE(command);
    const cli_test::Invocation a = run_protkit(command + kData + "/1ubq.pdb");
    const cli_test::Invocation b = run_protkit(command + packed);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
  }
  const cli_test::Invocation sup = run_protkit("superpose " + packed + " " + kData + "/1ubq.pdb");
  EXPECT_EQ(sup.status, 0) << sup.err;

  // The inflated text has a bound, which --max-inflated sets.
  for (const std::string command : {"info ", "convert ", "sasa ", "rebuild "}) {
    SCOPED_TRACE(command);
    const std::string out = command == "convert " ? " " + scratch_path("bounded.pdb") : "";
    const cli_test::Invocation small = run_protkit(command + "--max-inflated 1k " + packed + out);
    EXPECT_EQ(small.status, 1);
    EXPECT_NE(small.err.find(packed + ": inflates beyond 1000 bytes\n"), std::string::npos)
        << small.err;
    EXPECT_EQ(run_protkit(command + "--max-inflated 1Mi " + packed + out).status, 0);
  }
  EXPECT_EQ(run_protkit("info --max-inflated lots " + packed).status, 2);

  // A damaged stream is an error that says why.
  const std::string cut = cli_test::write_scratch("cut.pdb.gz", bytes.substr(0, bytes.size() / 2));
  const cli_test::Invocation bad = run_protkit("info " + cut);
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("? get_pdb(): " + cut + ": compressed data is truncated\n"),
            std::string::npos)
      << bad.err;
}

// The file name chooses the format whatever the case of its suffix; the
// stamped cards, being PDB cards, do not go into a file named for mmCIF.
TEST(InfoConvert, OutputFormatFollowsTheNameInAnyCase) {
  const struct {
    const char* name;
    const char* flags;
    int status;
    bool gzip;
    const char* start;  // how the (inflated) file begins; "" when none is written
    const char* err;
  } cases[] = {
      {"case.CIF", "", 0, false, "data_1UBQ\n", ""},
      {"case.cif.GZ", "", 0, true, "data_1UBQ\n", ""},
      {"case.Cif.gz", "", 0, true, "data_1UBQ\n", ""},
      {"case.PDB.GZ", "", 0, true, "HEADER    CHROMOSOMAL PROTEIN", ""},
      {"case.pdb", "--stamped", 0, false, "HEADER    CHROMOSOMAL PROTEIN", ""},
      {"case_stamped.cif", "--stamped", 2, false, "",
       "--stamped: writes PDB cards, and '"},
      {"case_stamped.CIF.gz", "--stamped", 2, false, "", "names an mmCIF file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch_path(c.name);
    std::remove(path.c_str());
    const cli_test::Invocation r =
        run_protkit("convert " + kData + "/1ubq.pdb " + path + " " + c.flags);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    const std::string bytes = slurp(path);
    if (c.start[0] == '\0') {
      EXPECT_EQ(bytes, "");
      continue;
    }
    EXPECT_EQ(bytes.substr(0, 2) == "\x1f\x8b", c.gzip);
    const std::string text = c.gzip ? cli_test::slurp_gunzipped(path) : bytes;
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << text.substr(0, 80);
  }
  // superpose --out is written the same way.
  const cli_test::Invocation moved = run_protkit("superpose " + kData + "/1ubq.pdb " + kData +
                                                 "/1ubq.pdb --out " + scratch_path("m.cif") +
                                                 " --stamped");
  EXPECT_EQ(moved.status, 2);
  EXPECT_NE(moved.err.find("names an mmCIF file"), std::string::npos) << moved.err;
}

}  // namespace

namespace {

// Hybrid-36 as molecular-dynamics programs write it, done here apart from
// the library's own code.
std::string hybrid36(long long value, int width) {
  const long long limit = width == 5 ? 100000 : 10000;
  if (value < limit) {
    std::string text = std::to_string(value);
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
  }
  long long step = 1;
  for (int i = 1; i < width; ++i) step *= 36;
  long long code = value - limit;
  const char* alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (code >= 26 * step) {
    code -= 26 * step;
    alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
  }
  code += 10 * step;
  std::string text(static_cast<std::size_t>(width), ' ');
  for (int i = width - 1; i >= 0; --i, code /= 36)
    text[static_cast<std::size_t>(i)] = alphabet[code % 36];
  return text;
}

// A system of 147,183 atoms and over 10,000 residues: three copies of 2btv side
// by side, numbered on from copy to copy as one simulation box would be.
TEST(InfoConvert, LargeSystemKeepsEverySerialAndResidueNumber) {
  std::vector<std::string> source;
  {
    std::istringstream in(cli_test::slurp(kData + "/2btv.pdb"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("ATOM  ", 0) == 0) source.push_back(line);
  }
  ASSERT_EQ(source.size(), 49061u);
  std::string text;
  std::vector<std::string> expected;  // columns 1-54 of every atom line
  long long serial = 0, residue = 0;
  for (int copy = 0; copy < 3; ++copy) {
    std::string last_residue;
    for (const std::string& line : source) {
      if (line.substr(21, 6) != last_residue) {
        last_residue = line.substr(21, 6);
        ++residue;
      }
      char xyz[32];
      std::snprintf(xyz, sizeof xyz, "%8.3f%8.3f%8.3f",
                    std::stod(line.substr(30, 8)) + 200.0 * copy, std::stod(line.substr(38, 8)),
                    std::stod(line.substr(46, 8)));
      std::string atom = "ATOM  " + hybrid36(++serial, 5) + line.substr(11, 11) +
                         hybrid36(residue, 4) + " " + line.substr(27, 3) + xyz +
                         line.substr(54, 12);
      expected.push_back(atom.substr(0, 54));
      text += atom + "\n";
    }
    text += "TER\n";
  }
  text += "END\n";
  ASSERT_GT(serial, 100000);
  ASSERT_GT(residue, 10000);
  const std::string input = cli_test::write_scratch("large_system.pdb", text);

  const std::string output = scratch_path("large_system_out.pdb");
  {
    // The current layout: hybrid-36 is its way of writing such numbers, so
    // nothing is said; the atom lines are the input's, residue names too.
    const cli_test::Invocation r = run_protkit("convert " + input + " " + output);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::istringstream in(cli_test::slurp(output));
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) {
      ASSERT_LE(line.size(), 80u) << line;
      if (line.rfind("ATOM  ", 0) != 0) continue;
      ASSERT_LT(n, expected.size());
      ASSERT_EQ(line.substr(0, 54), expected[n++]) << "atom " << n;
    }
    EXPECT_EQ(n, expected.size());
  }
  const cli_test::Invocation r = run_protkit("convert " + input + " " + output + " --stamped");
  ASSERT_EQ(r.status, 0) << r.err;
  // One warning for the whole file.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("! put_pdb: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(" values written in hybrid-36 to fit their columns\n"), std::string::npos)
      << r.err;

  std::istringstream in(cli_test::slurp(output));
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    ASSERT_EQ(line.size(), 80u) << line;
    if (line.rfind("ATOM  ", 0) != 0) continue;
    ASSERT_LT(n, expected.size());
    // Serial, name, chain, residue number and coordinates column for
    // column; the residue name is written from its one-letter code.
    const std::string& want = expected[n++];
    ASSERT_EQ(line.substr(0, 17), want.substr(0, 17)) << "atom " << n;
    ASSERT_EQ(line.substr(20, 34), want.substr(20, 34)) << "atom " << n;
  }
  EXPECT_EQ(n, expected.size());
}

}  // namespace

namespace {

// An mmCIF file and the PDB file of the same entry give the same report,
// the same converted file and the same surface, but for the COMPND and
// SOURCE texts, which mmCIF files keep in other forms.
TEST(InfoConvert, MmcifReadsLikeThePdbFile) {
  auto without_texts = [](const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("compound:", 0) == 0 || line.rfind("source:", 0) == 0 ||
          line.rfind("COMPND", 0) == 0 || line.rfind("SOURCE", 0) == 0)
        continue;
      // The line stamp counts the lines left out too; gemmi names the
      // helices of its mmCIF files itself and numbers the atoms anew.
      if (line.size() == 80) line.resize(76);
      if (line.rfind("HELIX", 0) == 0) line.replace(11, 3, "   ");
      if (line.rfind("ATOM", 0) == 0 || line.rfind("TER", 0) == 0) line.replace(6, 5, "     ");
      kept += line + "\n";
    }
    return kept;
  };
  // The first line that differs, so that a failure shows where.
  auto first_difference = [](const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    for (int n = 1;; ++n) {
      const bool more_x = static_cast<bool>(std::getline(x, p));
      const bool more_y = static_cast<bool>(std::getline(y, q));
      if (!more_x && !more_y) return std::string();
      if (p != q || more_x != more_y) return "line " + std::to_string(n) + ":\n" + p + "\n" + q;
    }
  };
  for (const std::string entry : {"1ubq", "1a0q", "3bkr"}) {
    SCOPED_TRACE(entry);
    const std::string pdb = kData + "/" + entry + ".pdb";
    const std::string cif = kData + "/" + entry + ".cif";
    for (const std::string command : {"info ", "sasa "}) {
      const cli_test::Invocation a = run_protkit(command + pdb);
      const cli_test::Invocation b = run_protkit(command + cif);
      EXPECT_EQ(b.status, 0) << b.err;
      EXPECT_EQ(first_difference(without_texts(a.out), without_texts(b.out)), "") << command;
    }
    EXPECT_EQ(first_difference(without_texts(run("convert " + cif + " OUT --all-altlocs").file),
                               without_texts(run("convert " + pdb + " OUT --all-altlocs").file)),
              "");
  }
}

// The _atom_site loop of a file gemmi wrote (one row a line, no quoted
// value), taken apart so that a test can change it and put it together.
struct AtomSite {
  std::string before, after;  // the text around the loop's items and rows
  std::vector<std::string> items;
  std::vector<std::vector<std::string>> rows;

  explicit AtomSite(const std::string& text) {
    std::istringstream in(text);
    enum { head, loop, tail } part = head;
    for (std::string line; std::getline(in, line);) {
      if (part == head && line.rfind("_atom_site.", 0) == 0) part = loop;
      if (part == loop && line.rfind("_atom_site.", 0) == 0) {
        items.push_back(line.substr(11));
      } else if (part == loop && !line.empty() && line[0] != '#' && line[0] != '_') {
        std::istringstream words(line);
        rows.emplace_back();
        for (std::string w; words >> w;) rows.back().push_back(w);
      } else if (part == loop) {
        part = tail;
      }
      (part == head ? before : after) += part == loop ? "" : line + "\n";
    }
  }
  int column(const std::string& item) const {
    return static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin());
  }
  void drop(const std::string& item) {
    const int c = column(item);
    items.erase(items.begin() + c);
    for (auto& r : rows) r.erase(r.begin() + c);
  }
  std::string loop_text(std::size_t first, std::size_t last) const {
    std::string t;
    for (const auto& i : items) t += "_atom_site." + i + "\n";
    for (std::size_t r = first; r < last; ++r) {
      for (std::size_t k = 0; k < rows[r].size(); ++k) t += (k ? " " : "") + rows[r][k];
      t += "\n";
    }
    return t;
  }
  std::string text() const { return before + loop_text(0, rows.size()) + after; }
};

// mmCIF files changed in the ways files go wrong: every one read whole and
// right, or refused with its line, never read by halves with exit 0.
TEST(InfoConvert, MmcifFilesLoseNothingWithoutAWord) {
  const std::string ubq = slurp(kData + "/1ubq.cif");
  const std::string fab = slurp(kData + "/1a0q.cif");
  auto with = [](const std::string& text, auto&& edit) {
    AtomSite site(text);
    edit(site);
    return site.text();
  };
  auto with_x = [&](const std::string& x) {
    return with(ubq, [&](AtomSite& s) { s.rows[0][s.column("Cartn_x")] = x; });
  };
  AtomSite site(ubq);
  for (const auto& row : site.rows)
    for (const auto& value : row) ASSERT_TRUE(value[0] != '\'' && value[0] != '"') << value;
  const std::size_t half = site.rows.size() / 2;
  const std::string split = site.before + site.loop_text(0, half) + "#\nloop_\n" +
                            site.loop_text(half, site.rows.size()) + site.after;
  const int items_at = count_lines_starting(site.before, "") + 1;

  struct Case {
    std::string what, text, command;
    int status;
    std::string out, err;  // parts expected ('|' between them)
  } cases[] = {
      {"1,000 separator", with_x("24,902"), "sasa", 1, "", "has unreadable coordinates"},
      {"hexadecimal", with_x("0x10"), "sasa", 1, "", "has unreadable coordinates"},
      {"Fortran exponent", with_x("1d3"), "sasa", 1, "", "has unreadable coordinates"},
      {"digit group", with_x("1_000"), "sasa", 1, "", "has unreadable coordinates"},
      {"two points", with_x("1.0.0"), "sasa", 1, "", "has unreadable coordinates"},
      {"tiny number", with_x("1e-50"), "sasa", 0, "total ", ""},
      {"uncertainty", with_x("27.340(5)"), "sasa", 0, "total 4872.35\n", ""},
      {"residue number too large",
       with(ubq, [](AtomSite& s) { s.rows[3][s.column("auth_seq_id")] = "3000000000"; }), "info",
       1, "", "mmCIF line " + std::to_string(items_at + 18 + 3) +
                  ": auth_seq_id '3000000000' cannot be read as a residue number"},
      {"no sequence ids at all",
       with(fab,
            [](AtomSite& s) {
              for (const char* item : {"auth_seq_id", "auth_asym_id", "label_seq_id"}) s.drop(item);
            }),
       "info", 1, "", "polymer residue ILE has neither auth_seq_id nor label_seq_id"},
      {"_atom_site twice", split, "info", 1, "",
       "category _atom_site given a second time (first at line " + std::to_string(items_at) + ")"},
      {"a second data block", ubq + "data_second\n_entry.id X\n", "info", 0,
       "atoms 602 residues 76",
       "! get_pdb(): FILE: only the first data block was read; data_second (line " +
           std::to_string(count_lines_starting(ubq, "") + 1) + ") was left out\n"},
      {"a byte-order mark", "\xEF\xBB\xBF" + ubq, "info", 0, "atoms 602 residues 76", ""},
      {"a global_ block first", "global_\n_audit.revision_id 1\n" + ubq, "info", 0,
       "atoms 602 residues 76", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = cli_test::write_scratch("changed.cif", c.text);
    const cli_test::Invocation r = run_protkit(c.command + " " + path);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(cli_test::contains(r.out, c.out)) << r.out;
    std::string err = c.err;
    for (std::string::size_type at; (at = err.find("FILE")) != std::string::npos;)
      err.replace(at, 4, path);
    EXPECT_TRUE(cli_test::contains(r.err, err)) << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    }
  }
}

// Residue numbers missing from a row come from label_seq_id, and waters
// without either are numbered one by one: none is merged with another.
TEST(InfoConvert, MmcifResidueNumbersFallBack) {
  const std::string fab = slurp(kData + "/1a0q.cif");
  AtomSite site(fab);
  const std::string original = cli_test::write_scratch("original.cif", fab);
  // auth_seq_id unknown in the first residue: label_seq_id is the same number.
  AtomSite unknown = site;
  for (auto& row : unknown.rows)
    if (row[site.column("auth_seq_id")] == "2") row[site.column("auth_seq_id")] = "?";
  const std::string unknown_path = cli_test::write_scratch("unknown.cif", unknown.text());
  EXPECT_EQ(run_protkit("info " + unknown_path).out, run_protkit("info " + original).out);

  // Label items only: the waters have no number at all, and the chains
  // take their label_asym_id names ("Lwat"), which PDB output holds only
  // shortened.
  AtomSite labels = site;
  labels.drop("auth_seq_id");
  labels.drop("auth_asym_id");
  const std::string labels_path = cli_test::write_scratch("labels.cif", labels.text());
  const Outcome r = run("convert " + labels_path + " OUT --hetatm --water --shorten-chains");
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.file);
  std::vector<std::string> waters;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("HETATM", 0) == 0 && line.substr(17, 3) == "HOH")
      waters.push_back(line.substr(21, 6));
  EXPECT_EQ(waters.size(), 92u);
  std::sort(waters.begin(), waters.end());
  EXPECT_EQ(std::unique(waters.begin(), waters.end()) - waters.begin(), 92);
}

// Rows of two models that take turns chain by chain read as the two models.
TEST(InfoConvert, MmcifModelsInterleaved) {
  AtomSite site(slurp(kData + "/1a0q.cif"));
  const int model = site.column("pdbx_PDB_model_num");
  const int chain = site.column("auth_asym_id");
  std::vector<std::vector<std::string>> grouped, interleaved;
  for (const char* name : {"L", "H"})
    for (const std::string m : {"1", "2"})
      for (auto row : site.rows) {
        if (row[chain] != name) continue;
        row[model] = m;
        interleaved.push_back(row);
      }
  for (const std::string m : {"1", "2"})
    for (auto row : site.rows) {
      row[model] = m;
      grouped.push_back(row);
    }
  ASSERT_EQ(interleaved.size(), 2 * site.rows.size());
  AtomSite a = site, b = site;
  a.rows = grouped;
  b.rows = interleaved;
  const std::string in_order = cli_test::write_scratch("in_order.cif", a.text());
  const std::string turns = cli_test::write_scratch("turns.cif", b.text());
  const cli_test::Invocation x = run_protkit("sasa " + in_order);
  const cli_test::Invocation y = run_protkit("sasa " + turns);
  EXPECT_EQ(y.status, 0) << y.err;
  EXPECT_EQ(y.out, x.out);
  EXPECT_TRUE(cli_test::contains(y.out, "chain L total |chain H total ")) << y.out;
  EXPECT_EQ(y.err, "protkit: using model 1 of 2\n");
  EXPECT_EQ(run_protkit("info " + turns).out, run_protkit("info " + in_order).out);
}

// A residue whose alternate locations have no 'A' keeps its first
// conformer, in mmCIF as in PDB files: 3bkr with its A conformers named C
// reads as many atoms as 3bkr.
TEST(InfoConvert, ConformersWithoutAKeepTheFirst) {
  const std::string original = slurp(kData + "/3bkr.cif");
  AtomSite site(original);
  const int alt = site.column("label_alt_id");
  for (auto& row : site.rows)
    if (row[alt] == "A") row[alt] = "C";
  const std::string renamed = cli_test::write_scratch("renamed.cif", site.text());
  const cli_test::Invocation r = run_protkit("info " + renamed);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(cli_test::contains(r.out, "atoms 949 residues 119")) << r.out;
  EXPECT_EQ(r.out, run_protkit("info " + kData + "/3bkr.cif").out);
  EXPECT_TRUE(cli_test::contains(run_protkit("info " + kData + "/3bkr.pdb").out,
                                 "atoms 949 residues 119"));
}

}  // namespace
