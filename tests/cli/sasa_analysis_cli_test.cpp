// protkit sasa --interface, --format rsa|asa and --plot, and superpose
// --plot, as a user runs them.
//
// The .rsa files of other programs: tests/data/1A8O.rsa is NACCESS 2.1.1's
// (its own radii, which --radii naccess reproduces); freesasa's is made
// when the test runs, and the comparison skips without freesasa (Debian
// package freesasa). NACCESS counts CA with the side chain, freesasa and
// protkit with the main chain, so only the columns that do not depend on
// that are compared with NACCESS. Tolerances were measured at depth 3 and
// rounded up: at most 0.98 A^2 from freesasa's Lee-Richards values with 100
// slices (ProtOr), 2.32 from NACCESS.
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli_test::contains;
using cli_test::Invocation;

Invocation run(const std::string& args) { return cli_test::run_protkit(args, PROTKIT_TEST_DATA); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(SasaAnalysisCli, InvocationsAndTheirOutput) {
  const struct {
    const char* args;
    int status;
    const char* out_part;  // must occur in stdout (parts separated by '|')
    const char* err_part;  // must occur in stderr
  } cases[] = {
      {"sasa 3bzd_trimmed.pdb --interface A:B", 0,
       "interface A:B: residues buried by more than 1.00\n"
       "chain  resnum icode res  area_alone area_complex     buried\n"
       "|interface residues A 19, B 20\nburied area A 628.46\nburied area B 652.08\n"
       "buried surface area A:B 1280.54\n",
       ""},
      {"sasa 3bzd_trimmed.pdb --interface B:A --min-buried 10", 0,
       "buried surface area B:A 1280.54\n", ""},
      {"sasa 3bzd_trimmed.pdb --interface A:B --format csv", 0,
       "chain,resnum,icode,resname,area_alone,area_complex,buried\nA,2,,ALA,117.81,117.81,0.00\n",
       ""},
      {"sasa 3bzd_trimmed.pdb --interface A:B --interface B:A --format csv", 0,
       "chain,resnum,icode,resname,area_alone,area_complex,buried,interface\nA,2,,ALA,117.81,117."
       "81,0.00,A:B\n"
       "|,B:A\n",
       ""},
      {"sasa 3bzd_trimmed.pdb --interface A:B --format json", 0,
       "\"total\": 16361.86,\n  \"interfaces\": [\n    {\"interface\": \"A:B\", \"groups\": "
       "[\"A\", \"B\"], "
       "\"min_buried\": 1.00, \"area_alone\": [5708.91, 11933.49], \"area_complex\": 16361.86, "
       "\"buried_groups\": [628.46, 652.08], \"buried\": 1280.54, \"residues\": [\n"
       "      {\"chain\": \"A\", \"resnum\": 2, \"icode\": \"\", \"resname\": \"ALA\", "
       "\"area_alone\": 117.81, "
       "\"area_complex\": 117.81, \"buried\": 0.00, \"interface\": false}",
       ""},
      {"sasa 1a0q.pdb --interface L:H --radii protor", 0, "buried surface area L:H 3071.5", ""},
      {"sasa 1ubq.pdb --format rsa", 0,
       "REM RES _ NUM      All-atoms   Total-Side   Main-Chain    Non-polar    All polar\n"
       "REM                ABS   REL    ABS   REL    ABS   REL    ABS   REL    ABS   REL\n"
       "RES MET A   1    56.85  25.4|END  Absolute sums over single chains surface\nCHAIN  1 A     "
       "4872.4"
       "|END  Absolute sums over all chains\nTOTAL          4872.4",
       ""},
      {"sasa 1ubq.pdb --format rsa --relative Ahmad", 0, "RES MET A   1    56.85  28.4", ""},
      {"sasa icode.pdb --format rsa", 0, "RES GLN A   1A", "lacks"},
      {"sasa 1ubq.pdb --format asa", 0,
       "ATOM      1  N   MET A   1      27.340  24.430   2.614  20.", ""},
      // Usage errors: nothing is computed, exit status 2.
      {"sasa 3bzd_trimmed.pdb --interface A", 2, "", "as A:B or A,C:B, not 'A'"},
      {"sasa 3bzd_trimmed.pdb --interface A:B:C", 2, "", "two groups of chains"},
      {"sasa 3bzd_trimmed.pdb --interface 'A B:C'", 2, "", "chain names separated by commas"},
      {"sasa 3bzd_trimmed.pdb --interface AB:C", 1, "",
       "protkit: error: no chain 'AB' in the first model of 3bzd_trimmed.pdb\n"},
      {"sasa 3bzd_trimmed.pdb --interface A,B:B", 2, "",
       "chain 'B' is on both sides of the interface 'A,B:B'"},
      {"sasa 3bzd_trimmed.pdb --interface A:B --format rsa", 2, "", "--interface"},
      // One value per use: FILE may follow the option.
      {"sasa --interface A:B 3bzd_trimmed.pdb", 0, "buried surface area A:B 1280.54\n", ""},
      {"sasa --interface A:B --interface B:A 3bzd_trimmed.pdb --format csv", 0, "|,B:A\n", ""},
      // Options the interface tables would ignore are refused; JSON and the
      // plot carry them.
      {"sasa 3bzd_trimmed.pdb --interface A:B --per-atom", 2, "",
       "--interface writes per-residue tables in --format text"},
      {"sasa 3bzd_trimmed.pdb --interface A:B --format csv --relative", 2, "",
       "--interface writes absolute areas in --format csv"},
      {"sasa 3bzd_trimmed.pdb --interface A:B --separate-chains", 2, "",
       "--interface computes each group alone and both together itself"},
      {"sasa 3bzd_trimmed.pdb --interface A:B --format json --per-atom", 0,
       "\"atoms\": [{\"atom\": \"N\"|\"buried\": 1280.54", ""},
      {"sasa 3bzd_trimmed.pdb --interface A:B --format json --relative", 0,
       "\"relative\": 0.|\"buried\": 1280.54", ""},
      // Several structures would write one plot file over each other.
      {"sasa 3bzd_trimmed.pdb 1ubq.pdb --plot x.svg", 2, "", "draws one structure; name one FILE"},
      {"sasa 3bzd_trimmed.pdb --min-buried -1", 2, "", "--min-buried"},
      {"sasa 3bzd_trimmed.pdb --min-buried nan", 2, "", "--min-buried"},
      {"sasa 1ubq.pdb --format rsa --per-atom", 2, "", "--format asa has the atoms"},
      {"sasa 1ubq.pdb --format asa --relative", 2, "", "no relative areas"},
      {"sasa 1ubq.pdb --plot out.jpg", 2, "", "must end in .svg or .png: 'out.jpg'"},
      {"superpose 1ubq.pdb 1ubq.pdb --plot out.pdf", 1, "",
       "protkit: error: the plot out.pdf must end in .svg or .png\n"},
      // Failures of the work: exit status 1.
      {"sasa 3bzd_trimmed.pdb --interface A:Q", 1, "",
       "protkit: error: no chain 'Q' in the first model of 3bzd_trimmed.pdb\n"},
      {"sasa 1ubq.pdb --plot no_such_dir/out.svg", 1, "",
       "protkit: cannot write no_such_dir/out.svg: No such file or directory\n"},
      {"superpose 1ubq.pdb 1ubq.pdb --plot no_such_dir/out.svg", 1, "C-alpha pairs: 76\n",
       "protkit: cannot write no_such_dir/out.svg: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Invocation r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(contains(r.out, c.out_part)) << r.out.substr(0, 800);
    EXPECT_TRUE(contains(r.err, c.err_part)) << r.err;
    if (c.status == 2) {
      EXPECT_EQ(r.out, "");
    }
    if (c.status == 1 && std::string(c.args).rfind("sasa", 0) == 0) {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, c.err_part);
    }
  }
}

// Serials of 100000 and more and residue numbers of 10000 and more go out in
// hybrid-36, so the area stays in columns 55-62 of every .asa line; a value
// that does not fit even so is refused before anything is written.
TEST(SasaAnalysisCli, AsaLinesKeepTheirColumns) {
  const char* names[] = {"N", "CA", "C", "O", "CB"};
  const char* serials[] = {"99996", "99997", "99998", "99999", "A0000",
                           "A0001", "A0002", "A0003", "A0004", "A0005"};
  auto atoms = [&](const char* x_of_first) {
    std::string text;
    for (int i = 0; i < 10; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "ATOM  %s  %-3s ALA A%s    %8s%8.3f%8.3f  1.00  0.00\n",
                    serials[i], names[i % 5], i < 5 ? "9999" : "A000",
                    i == 0 ? x_of_first : "   1.000", 1.5 * i, 0.5 * i);
      text += line;
    }
    return text;
  };
  const std::string large = cli_test::write_scratch("large_numbers.pdb", atoms("   1.000"));
  const Invocation r = run("sasa --format asa " + large);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 10u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(lines[i].size(), 68u);
    EXPECT_EQ(lines[i].substr(6, 5), serials[i]);
    EXPECT_EQ(lines[i].substr(22, 4), i < 5 ? "9999" : "A000");
    EXPECT_EQ(lines[i][58], '.');  // the area's point, in columns 55-62
  }
  const std::string far = cli_test::write_scratch("far.pdb", atoms("10000.00"));
  const Invocation refused = run("sasa --format asa " + far);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "protkit: error: atom 99996 N (ALA A 9999): x 10000.000 does not fit the columns of an "
            ".asa file; nothing written (--format csv or json holds any value)\n");
}

// The CSV holds every residue of both groups; its buried column adds up to
// the buried surface area, and the residues above --min-buried are those
// the text lists.
TEST(SasaAnalysisCli, InterfaceCsvAgreesWithTheText) {
  const Invocation csv = run("sasa 3bzd_trimmed.pdb --interface A:B --format csv");
  const Invocation text = run("sasa 3bzd_trimmed.pdb --interface A:B");
  const Invocation all = run("sasa 3bzd_trimmed.pdb --format csv");
  ASSERT_EQ(csv.status, 0);
  ASSERT_EQ(text.status, 0);
  const auto rows = lines_of(csv.out);
  EXPECT_EQ(rows.size(), lines_of(all.out).size());
  double buried = 0;
  int above = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double b = std::stod(rows[i].substr(rows[i].rfind(',') + 1));
    buried += b;
    above += b > 1.0 ? 1 : 0;
  }
  EXPECT_NEAR(buried, 1280.54, 0.005 * static_cast<double>(rows.size()));
  const auto text_lines = lines_of(text.out);
  // Title, header, one line per interface residue, the count and three sums.
  EXPECT_EQ(static_cast<int>(text_lines.size()), above + 6);
}

// One RES line of an .rsa file: the residue and the five absolute areas.
struct RsaResidue {
  std::string key;  // "MET A   1 "
  double abs[5];
  double rel[5];  // NaN for N/A
};

struct Rsa {
  std::vector<std::string> lines;
  std::vector<RsaResidue> residues;
  std::vector<double> total;  // the five numbers of the TOTAL line
};

Rsa parse_rsa(const std::string& text) {
  Rsa rsa;
  rsa.lines = lines_of(text);
  for (const auto& l : rsa.lines) {
    if (l.rfind("RES ", 0) == 0) {
      RsaResidue r{l.substr(4, 10), {}, {}};
      std::istringstream f(l.substr(14));
      for (int k = 0; k < 5; ++k) {
        std::string rel;
        f >> r.abs[k] >> rel;
        r.rel[k] = rel == "N/A" ? std::nan("") : std::stod(rel);
      }
      rsa.residues.push_back(r);
    } else if (l.rfind("TOTAL", 0) == 0) {
      std::istringstream f(l.substr(5));
      for (double v; f >> v;) rsa.total.push_back(v);
    }
  }
  return rsa;
}

// Where the decimal points stand: the fixed columns that readers cut at.
std::string points_of(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '.') out += std::to_string(i) + " ";
  return out;
}

// Where the fields end (a number or "N/A" alike).
std::string field_ends(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] != ' ' && (i + 1 == line.size() || line[i + 1] == ' '))
      out += std::to_string(i) + " ";
  return out;
}

// The layout of our own file, without another program: every line is a
// REM, RES, END, CHAIN or TOTAL line; RES lines are 80 columns with the
// points where NACCESS has them; the relative values are the share of the
// table's largest area; the sums are the sums of the lines.
TEST(SasaAnalysisCli, RsaLayout) {
  const Invocation r = run("sasa 1ubq.pdb --format rsa --radii protor --relative Miller");
  ASSERT_EQ(r.status, 0) << r.err;
  const Rsa rsa = parse_rsa(r.out);
  ASSERT_EQ(rsa.residues.size(), 76u);
  const std::string naccess_points =
      points_of("RES ASP A 152   171.48 122.1 124.30 121.0  47.18 125.1  49.29 100.1 122.19 134.1");
  double sums[5] = {};
  for (const auto& l : rsa.lines) {
    SCOPED_TRACE(l);
    const std::string tag = l.substr(0, 5);
    EXPECT_TRUE(tag == "REM  " || tag == "REM R" || tag.rfind("RES ", 0) == 0 || tag == "END  " ||
                tag == "CHAIN" || tag == "TOTAL");
    if (tag.rfind("RES ", 0) == 0) {
      EXPECT_EQ(l.size(), 80u);
      EXPECT_EQ(points_of(l), naccess_points);
    }
  }
  for (const auto& res : rsa.residues) {
    SCOPED_TRACE(res.key);
    EXPECT_NEAR(res.abs[1] + res.abs[2], res.abs[0], 0.011);
    EXPECT_NEAR(res.abs[3] + res.abs[4], res.abs[0], 0.011);
    for (int k = 0; k < 5; ++k) sums[k] += res.abs[k];
  }
  EXPECT_EQ(rsa.residues[0].key, "MET A   1 ");
  EXPECT_NEAR(rsa.residues[0].rel[0], 100.0 * rsa.residues[0].abs[0] / 204.0,
              0.051);  // Miller: MET 204
  ASSERT_EQ(rsa.total.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(rsa.total[k], sums[k], 0.05 + 0.005 * 76);
  EXPECT_EQ(rsa.lines.end()[-4], "END  Absolute sums over single chains surface");
  EXPECT_EQ(rsa.lines.end()[-2], "END  Absolute sums over all chains");
  EXPECT_EQ(rsa.lines.end()[-3].substr(0, 10), "CHAIN  1 A");
}

void compare_rsa(const Rsa& ours, const Rsa& theirs, const std::vector<int>& columns,
                 double tolerance) {
  ASSERT_EQ(ours.residues.size(), theirs.residues.size());
  for (std::size_t i = 0; i < ours.residues.size(); ++i) {
    const RsaResidue& a = ours.residues[i];
    const RsaResidue& b = theirs.residues[i];
    SCOPED_TRACE(a.key);
    EXPECT_EQ(a.key, b.key);
    for (int k : columns)
      EXPECT_NEAR(a.abs[k], b.abs[k], tolerance + 0.02 * b.abs[k]) << "column " << k;
  }
  ASSERT_EQ(ours.total.size(), 5u);
  ASSERT_EQ(theirs.total.size(), 5u);
  for (int k : columns)
    EXPECT_NEAR(ours.total[k], theirs.total[k], 0.005 * theirs.total[k]) << "total " << k;
}

TEST(SasaAnalysisCli, RsaMatchesNaccess) {
  const Invocation r = run("sasa 1A8O.pdb --format rsa --radii naccess");
  ASSERT_EQ(r.status, 0) << r.err;
  const Rsa theirs = parse_rsa(cli_test::slurp(PROTKIT_TEST_DATA "/1A8O.rsa"));
  // All atoms, non-polar, polar: NACCESS counts CA with the side chain.
  compare_rsa(parse_rsa(r.out), theirs, {0, 3, 4}, 2.5);
}

TEST(SasaAnalysisCli, RsaMatchesFreesasa) {
  if (std::system("command -v freesasa >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "freesasa is not installed";
  const std::string ubq = std::string(PROTKIT_TEST_DATA) + "/1ubq.pdb";
  const std::string path = cli_test::scratch_path("1ubq_freesasa.rsa");
  ASSERT_EQ(std::system(("freesasa --format=rsa --lee-richards --resolution=100 '" + ubq + "' > '" +
                         path + "'")
                            .c_str()),
            0);
  const Rsa theirs = parse_rsa(cli_test::slurp(path));
  const Invocation r = run("sasa 1ubq.pdb --format rsa --radii protor");
  ASSERT_EQ(r.status, 0) << r.err;
  const Rsa ours = parse_rsa(r.out);
  compare_rsa(ours, theirs, {0, 1, 2, 3, 4}, 1.5);
  // The same columns, line by line, from the column heads on.
  std::vector<std::string> a, b;
  for (const auto& l : ours.lines)
    if (l.rfind("REM  ", 0) != 0) a.push_back(l.rfind("END", 0) == 0 ? l : field_ends(l));
  for (const auto& l : theirs.lines)
    if (l.rfind("REM  ", 0) != 0) b.push_back(l.rfind("END", 0) == 0 ? l : field_ends(l));
  EXPECT_EQ(a, b);
}

// asa: the columns of a PDB ATOM record up to the coordinates, then area and
// radius; the areas add up to the residue areas.
TEST(SasaAnalysisCli, AsaLinesAndTheirAreas) {
  const Invocation asa = run("sasa 1ubq.pdb --format asa");
  const Invocation csv = run("sasa 1ubq.pdb --format csv --per-atom");
  ASSERT_EQ(asa.status, 0);
  const auto lines = lines_of(asa.out);
  EXPECT_EQ(lines.size() + 1, lines_of(csv.out).size());
  const std::string pdb = cli_test::slurp(PROTKIT_TEST_DATA "/1ubq.pdb");
  double total = 0;
  for (const auto& l : lines) {
    ASSERT_EQ(l.size(), 68u) << l;
    // Columns 1-54 are those of the file's ATOM record.
    EXPECT_NE(pdb.find(l.substr(0, 16) + " " + l.substr(17, 37)), std::string::npos) << l;
    total += std::stod(l.substr(54, 8));
  }
  EXPECT_NEAR(total, 4872.35, 0.001 * static_cast<double>(lines.size()));
  EXPECT_EQ(lines[0].substr(62), "  1.55");
}

// The PNG header gives the size: 1000 wide, 40 + 210 per panel + 34 high.
void expect_png_size(const std::string& path, int width, int height) {
  const std::string png = cli_test::slurp(path);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  auto number = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(number(16), static_cast<unsigned>(width));
  EXPECT_EQ(number(20), static_cast<unsigned>(height));
}

// A well-formed SVG (python3's XML parser, when there is a python3) whose
// shapes in the interface colour number at least the interface residues:
// a mark under the axis for each, and its bar.
TEST(SasaAnalysisCli, PlotsAreValidSvgAndPng) {
  const std::string svg = cli_test::scratch_path("3bzd.svg");
  const std::string png = cli_test::scratch_path("3bzd.png");
  const Invocation r =
      run("sasa 3bzd_trimmed.pdb --interface A:B --format csv --plot '" + svg + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(run("sasa 3bzd_trimmed.pdb --relative --interface A:B --plot '" + png + "'").status, 0);
  expect_png_size(png, 1000, 40 + 2 * 210 + 34);

  int interface_residues = 0;
  for (const auto& l : lines_of(r.out))
    if (l.rfind("chain", 0) != 0 && std::stod(l.substr(l.rfind(',') + 1)) > 1.0)
      ++interface_residues;
  ASSERT_EQ(interface_residues, 39);
  const std::string text = cli_test::slurp(svg);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("<svg"), std::string::npos);
  // cairo writes colours as per cent: 0.85, 0.35, 0 -> rgb(85%,35%,0%).
  int marked = 0;
  for (std::size_t at = 0; (at = text.find("fill:rgb(85%,35%,0%)", at)) != std::string::npos; ++at)
    ++marked;
  EXPECT_GE(marked, interface_residues);
  EXPECT_LE(marked, 2 * interface_residues + 1);  // the legend has one more
  if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
    EXPECT_EQ(
        std::system(("python3 -c 'import sys, xml.dom.minidom as m; "
                     "d = m.parse(sys.argv[1]); sys.exit(d.documentElement.tagName != \"svg\")' '" +
                     svg + "'")
                        .c_str()),
        0);
  }

  const std::string sup = cli_test::scratch_path("4oz7.png");
  const Invocation s =
      run("superpose 4oz7.pdb 4oz7.pdb --chain-a B --chain-b A --plot '" + sup + "'");
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_TRUE(contains(s.out, "C-alpha pairs: 8\n"));
  expect_png_size(sup, 1000, 40 + 210 + 34);
}

}  // namespace
