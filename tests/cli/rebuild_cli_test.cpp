// protkit rebuild as a user runs it: a table of invocations with the exit
// status and what they print, and the records compared with the library's.
#include <protkit/chainbuild.h>

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

using cli_test::Invocation;
using cli_test::run_protkit;
using cli_test::scratch_path;
using cli_test::slurp;
using cli_test::write_scratch;

// Has no trailing slash, so each use adds its own "/". The path goes unquoted into command lines,
// among them one given to std::system, so it must hold no blanks or shell characters.
const std::string kData = PROTKIT_TEST_DATA;

// What atomg and caord write for the file, called in this process.
std::string library_records(const std::string& path) {
  // The text comes back as a string because library.pdb is written again by the next call.
  char report[256];
  // A failed read is returned as text instead of stopping the test, so the caller's comparison
  // fails and shows the library's reason beside the program's output.
  if (tryatomg(path.c_str(), report, sizeof report) < 0)
    return "(failed: " + std::string(report) + ")";
  const std::string out = scratch_path("library.pdb");
  // Only the output name is passed here: the atoms come from the tryatomg call above, through
  // state kept inside the library, so the two calls must stay in this order.
  trycaord(out.c_str(), report, sizeof report);
  return slurp(out);
}

// The current layout by default: the library's records with the element in
// columns 77-78, then TER and END; --plain gives the records alone.
TEST(RebuildCli, CurrentLayoutByDefault) {
  const std::string library = library_records(kData + "/1ubq.pdb");
  // The same trace by name and through standard input, where "-" stands for the file; both must
  // give the same bytes.
  for (const std::string& args :
       {"rebuild " + kData + "/1ubq.pdb", "rebuild - < " + kData + "/1ubq.pdb"}) {
    SCOPED_TRACE(args);
    const Invocation run = run_protkit(args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream want(library), got(run.out);
    std::string w, g, last;
    int atoms = 0;
    // The library's lines drive the loop and the program's are read in step. A library line has 66
    // characters; the program's adds 10 blanks and a two-column element, which makes 78. Index 77
    // is column 78, where a one-letter element stands when right-justified.
    while (std::getline(want, w)) {
      last = w;
      ASSERT_TRUE(std::getline(got, g));
      ASSERT_EQ(w.size(), 66u);
      ASSERT_EQ(g.size(), 78u) << g;
      EXPECT_EQ(g.substr(0, 66), w);
      EXPECT_EQ(g.substr(66, 10), std::string(10, ' '));
      EXPECT_TRUE(g[77] == 'N' || g[77] == 'C' || g[77] == 'O') << g;
      ++atoms;
    }
    // Without a lower bound, an empty library text would skip the loop and leave its checks
    // unmade.
    EXPECT_GT(atoms, 300);
    ASSERT_TRUE(std::getline(got, g));
    // TER takes the serial after the last atom's, and columns 18-26 of that atom's record: residue
    // name, chain and residue number. The fixed blanks suit a three-digit serial only: after 310
    // atoms, 311 would fill columns 9-11. A longer trace would need fewer blanks here.
    EXPECT_EQ(g, "TER     " + std::to_string(atoms + 1) + "      " + last.substr(17, 9));
    ASSERT_TRUE(std::getline(got, g));
    EXPECT_EQ(g, "END");
    EXPECT_FALSE(std::getline(got, g));
  }
}

// Each row runs the program once and compares its bytes with what the library writes in this
// process for a PDB file. The rows vary how the trace comes in and where the records go.
TEST(RebuildCli, WritesWhatTheLibraryWrites) {
  const std::string out = scratch_path("out.pdb");
  struct Case {
    // "file" is the trace given to the library, which for the mmCIF rows is the PDB file of the
    // same entry. "output_file" is set when the records go to a file and not to standard output.
    std::string args, file, output_file, warning;
  } cases[] = {
      {"rebuild --plain " + kData + "/pdb1gdr.ent", "pdb1gdr.ent", "", ""},
      {"rebuild --plain " + kData + "/1lzh.pdb", "1lzh.pdb", "", "chain 'B' begins"},
      {"rebuild --plain < " + kData + "/1ubq.pdb", "1ubq.pdb", "", ""},
      {"rebuild --plain - -o - < " + kData + "/1ubq.pdb", "1ubq.pdb", "", ""},
      {"rebuild --plain " + kData + "/1ubq.pdb -o " + out, "1ubq.pdb", out, ""},
      // mmCIF: the C-alpha atoms of the same entry's file, the same chain.
      {"rebuild --plain " + kData + "/1ubq.cif", "1ubq.pdb", "", ""},
      {"rebuild --plain < " + kData + "/1ubq.cif", "1ubq.pdb", "", ""},
      {"rebuild --plain " + kData + "/1a0q.cif", "1a0q.pdb", "",
       "1a0q.cif: chain 'H' begins after chain 'L'; only the first chain was rebuilt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation run = run_protkit(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    // With -o FILE the records are read back from that file, and standard output must then stay
    // empty.
    const std::string records = c.output_file.empty() ? run.out : slurp(c.output_file);
    EXPECT_EQ(records, library_records(kData + "/" + c.file));
    if (!c.output_file.empty()) {
      EXPECT_EQ(run.out, "");
    }
    if (c.warning.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      // Searching backwards from position 0 can match only at the start, so standard error must
      // begin with the warning; the row's own text may stand anywhere in it.
      EXPECT_EQ(run.err.rfind("protkit: warning: ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    }
  }
}

// Of several models only the first is rebuilt (the trace reader alone would
// run the C-alphas of all ten together), and standard error says so; line
// numbers in messages stay those of the file.
TEST(RebuildCli, OnlyTheFirstModelIsRebuilt) {
  const std::string nmr = slurp(kData + "/1d3z.pdb");
  const auto from = nmr.find("MODEL"), to = nmr.find("ENDMDL");
  ASSERT_NE(to, std::string::npos);
  // The cut runs from the first MODEL up to, but not including, the first ENDMDL, so the library
  // sees the atoms of a single model and cannot run several together.
  const std::string first = write_scratch("first.pdb", nmr.substr(from, to - from));
  for (const std::string& args :
       {"rebuild --plain " + kData + "/1d3z.pdb", "rebuild --plain < " + kData + "/1d3z.pdb"}) {
    SCOPED_TRACE(args);
    const Invocation run = run_protkit(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "protkit: using model 1 of 10\n");
    EXPECT_EQ(run.out, library_records(first));
  }

  // The first model is numbered 3 and the file holds two, so the message reads "model 3 of 2": the
  // number is the one in the MODEL record, the total a count of models. The bad x is on the file's
  // third line, though it belongs to the model's second atom.
  const std::string bad = write_scratch("bad_models.pdb",
                                        "MODEL        3\n"
                                        "ATOM      1  CA  ALA A   1      11.000   2.000   3.000\n"
                                        "ATOM      2  CA  ALA A   2      14.8x0   2.000   3.000\n"
                                        "ENDMDL\nMODEL        4\nENDMDL\n");
  const Invocation run = run_protkit("rebuild " + bad);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("protkit: using model 3 of 2\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(bad + " line 3: columns 31-38 (x) hold no valid number"),
            std::string::npos)
      << run.err;
}

TEST(RebuildCli, OutputNamedGzIsCompressed) {
  const std::string out = scratch_path("out.pdb.gz");
  const Invocation run = run_protkit("rebuild --plain " + kData + "/1ubq.pdb -o " + out);
  EXPECT_EQ(run.status, 0) << run.err;
  // These two bytes open every gzip stream; the next check unpacks the file to compare its
  // content.
  EXPECT_EQ(slurp(out).substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(cli_test::slurp_gunzipped(out), library_records(kData + "/1ubq.pdb"));
}

TEST(RebuildCli, CompressedTraceIsRead) {
  const std::string packed = scratch_path("trace.pdb.gz");
  ASSERT_EQ(std::system(("gzip -c " + kData + "/1ubq.pdb > " + packed).c_str()), 0);
  const Invocation run = run_protkit("rebuild --plain " + packed);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, library_records(kData + "/1ubq.pdb"));

  const std::string bytes = slurp(packed);
  // Half the file keeps the gzip start, so it is still taken as compressed and fails only when the
  // data ends early.
  const std::string cut = write_scratch("cut.pdb.gz", bytes.substr(0, bytes.size() / 2));
  const Invocation bad = run_protkit("rebuild " + cut);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("cannot read " + cut + ": compressed data is truncated"),
            std::string::npos)
      << bad.err;
}

// A table of runs that must fail: status 1 when the work fails, 2 when the command line is wrong.
// Either way nothing may reach standard output.
TEST(RebuildCli, FailuresAndUsageErrors) {
  const std::string two = write_scratch("two.pdb",
                                        "ATOM      1  CA  ALA A   1      11.000   2.000   3.000\n"
                                        "ATOM      2  CA  ALA A   2      14.800   2.000   3.000\n");
  const std::string bad = write_scratch("bad.pdb",
                                        "ATOM      1  CA  ALA A   1      11.000   2.000   3.000\n"
                                        "ATOM      2  CA  ALA A   2      14.8x0   2.000   3.000\n");
  const std::string missing = scratch_path("missing.pdb");
  const std::string empty = write_scratch("empty.pdb", "");
  const std::string models_only = write_scratch("models_only.pdb", "MODEL        1");
  const std::string no_folder = scratch_path("no/such/folder.pdb");
  const std::string cif_head =
      "data_x\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.label_atom_id\n"
      "_atom_site.label_comp_id\n_atom_site.auth_asym_id\n_atom_site.auth_seq_id\n"
      "_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n";
  // "?" is mmCIF's mark for an unknown value; here it is the y of the second C-alpha, and the
  // message must name that residue.
  const std::string cif_unread =
      write_scratch("unread.cif", cif_head + "ATOM 1 CA ALA A 1 11.0 2.0 3.0\n"
                                             "ATOM 2 CA GLY A 2 14.8 ? 3.0\n"
                                             "ATOM 3 CA ALA A 3 18.6 2.0 3.0\n");
  // mmCIF has no fixed columns, so 12345.0 can be read, but with three decimals it takes nine
  // characters and a PDB coordinate field has eight.
  const std::string cif_wide =
      write_scratch("wide.cif", cif_head + "ATOM 1 CA ALA A 1 11.0 2.0 3.0\n"
                                           "ATOM 2 CA GLY A 2 14.8 2.0 3.0\n"
                                           "ATOM 3 CA ALA A 3 18.6 12345.0 3.0\n");
  // The quote opened before ALA is not closed before the line ends.
  const std::string cif_broken = write_scratch("broken.cif", cif_head + "ATOM 1 CA 'ALA\n");
  struct Case {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {"rebuild " + missing, 1, "protkit: error: cannot open " + missing},
      {"rebuild " + bad, 1,
       "protkit: error: " + bad + " line 2: columns 31-38 (x) hold no valid number"},
      {"rebuild " + two, 1,
       "protkit: error: " + two + ": 2 C-alpha atoms in the chain; at least 3"},
      {"rebuild < /dev/null", 1, "protkit: error: standard input: 0 C-alpha atoms"},
      {"rebuild " + empty, 1, "protkit: error: " + empty + ": 0 C-alpha atoms"},
      {"rebuild " + cif_unread, 1,
       "protkit: error: " + cif_unread + ": C-alpha 2 (GLY 2) has coordinates that cannot be read"},
      {"rebuild " + cif_wide, 1,
       "protkit: error: " + cif_wide + ": C-alpha 3 (ALA 3) has a coordinate outside"},
      {"rebuild " + cif_broken, 1, "mmCIF line 12: quoted value without its closing '"},
      {"rebuild " + models_only, 1, "protkit: error: " + models_only + ": 0 C-alpha atoms"},
      {"rebuild " + kData + "/1ubq.pdb -o " + no_folder, 1,
       "protkit: cannot write " + no_folder + ": No such file or directory\n"},
      {"rebuild " + kData + "/1ubq.pdb -o /dev/full", 1,
       "protkit: cannot write /dev/full: No space left on device\n"},
      // Several traces are a batch (batch_cli_test.cpp), reading standard input once.
      {"rebuild - - < " + kData + "/1ubq.pdb", 2, "standard input can be read only once"},
      {"rebuild --no-such-option", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation run = run_protkit(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

// /dev/full accepts being opened and refuses each write for lack of space. The last check compares
// the whole of standard error, so a second report of the same failure would break it.
TEST(RebuildCli, StandardOutputThatFailsIsAFailure) {
  cli_test::expect_output_failure_reported("rebuild " + kData + "/1ubq.pdb");
  cli_test::expect_output_failure_reported("rebuild --help");
  // Reported once, with its reason.
  const Invocation r = cli_test::run_protkit_with_broken_output("rebuild " + kData + "/1ubq.pdb",
                                                                cli_test::BrokenOutput::full_disk);
  EXPECT_EQ(r.err, "protkit: cannot write standard output: No space left on device\n");
}

// -o replaces the file only when the new one is complete, and keeps its
// permissions; a link stays a link.
TEST(RebuildCli, OutputFileIsReplacedWhole) {
  const std::string target = write_scratch("target.pdb", "earlier\n");
  const std::string link = scratch_path("link.pdb");
  // Throws if the link name exists already, so the scratch path must be unused. Renaming a new
  // file onto the link's own name would turn the link into a plain file and leave "earlier" in the
  // target; the checks below catch both.
  std::filesystem::create_symlink(target, link);
  std::filesystem::permissions(target, std::filesystem::perms(0640));
  const Invocation r = run_protkit("rebuild --plain " + kData + "/1ubq.pdb -o " + link);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(slurp(target), library_records(kData + "/1ubq.pdb"));
  // status follows links and is_symlink does not, which is why the permissions are asked of the
  // target and the link test of the link.
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
}

// Help that was asked for is a success: it goes to standard output with status 0, unlike the usage
// errors above.
TEST(RebuildCli, HelpNamesTheArguments) {
  const Invocation run = run_protkit("rebuild --help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("TRACE"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--output"), std::string::npos) << run.out;
}

}  // namespace
