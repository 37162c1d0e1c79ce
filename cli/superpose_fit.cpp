// protkit superpose with pairing by sequence alignment (--align), outlier
// rejection (--cycles, --cutoff), TM-score and GDT, and the pairs as CSV or
// JSON (--format).
//
// Pairing: the chains of A and B (with --chain-a / --chain-b only those with
// that identifier) pair in file order, as without these options; within two
// paired chains the C-alphas pair by residue number and insertion code, or,
// with --align, as the global alignment of the two chains' sequences pairs
// them. Outlier rejection refits up to --cycles times without the pairs
// farther apart than --cutoff after the fit before. TM-score and GDT are
// those of the final superposition over all pairs, normalised by the
// C-alphas of B's paired chains (of A's with --tm-norm a).
#include <protkit/superpose_align.h>
#include <protkit/superpose_calphas.h>
#include <protkit/superpose_refine.h>
#include <protkit/superpose_scores.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "superpose_fit.h"
#include "structure_input.h"
#include "superpose_residues.h"

namespace protkit::cli {

namespace {

// How two chains were aligned, for --show-alignment.
struct ChainAlignment {
  // Labels are kept as pdb_chain_label gives them: the text report prints them unchanged, the JSON
  // report passes them through code_field first.
  std::string chain_a, chain_b;
  int score;
  // The three strings share their columns, with '-' for a gap in a row. print_alignment cuts them
  // at the same offsets, so they need equal length; substr throws if one ends before the offset.
  std::string row_a, marks, row_b;
};

// The residues that pair up, pair k being a[k] with b[k].
struct Pairing {
  // Both vectors have one entry per pair and are indexed together with kept and distance of
  // Outcome, so an entry removed or reordered in one must be changed in all of them.
  std::vector<Residue> a, b;
  int residues_a = 0, residues_b = 0;  // C-alphas of the chains that take part
  // Reported only with --align, as a share of all pairs, including those that outlier rejection
  // drops later.
  int identical = 0;
  std::vector<ChainAlignment> alignments;
};

// The pairs of the superpose library's match_calphas, as residues.
bool pair_residues(const pdb_entry& a, const pdb_entry& b, const FitInputs& in, const FitOptions& o,
                   Pairing& p) {
  const alignment_params params{o.gap_open, o.gap_extend};
  calpha_pairs pairs;
  // The gap costs are passed in either mode; the flag before them chooses between alignment and
  // residue numbers. A nonzero result returns before the release guard below exists, so pairs is
  // not freed on that path.
  if (match_calphas(&a, &b, in.chain_a.c_str(), in.chain_b.c_str(), o.align ? 1 : 0, &params,
                    &pairs) != 0)
    return false;
  // Frees the library's arrays on every way out from here on, including an exception from one of
  // the vectors below. Whatever goes into p must therefore be a copy, not a pointer into pairs.
  struct PairsRelease {
    calpha_pairs* p;
    ~PairsRelease() { free_calpha_pairs(p); }
  } release{&pairs};
  p.a = residues_at(a, pairs.a, pairs.npairs);
  p.b = residues_at(b, pairs.b, pairs.npairs);
  p.residues_a = pairs.calphas_a;
  p.residues_b = pairs.calphas_b;
  p.identical = pairs.identical;
  for (int k = 0; k < pairs.nalignments; ++k) {
    const chain_alignment& c = pairs.alignments[k];
    // chain_a and chain_b of the library's record are indices into the chains of each entry; they
    // become labels here because the reports no longer see the entries.
    p.alignments.push_back({pdb_chain_label(&a.chains[c.chain_a]),
                            pdb_chain_label(&b.chains[c.chain_b]), c.alignment.score,
                            c.alignment.row_a, c.alignment.marks, c.alignment.row_b});
  }
  return true;
}

// The outcome of the fit, and the scores of the final superposition.
struct Outcome {
  pair_fit fit{};
  // One flag per pair, written by fit_pairs. The CSV prints the number itself, the JSON turns
  // nonzero into true.
  std::vector<unsigned char> kept;
  // Holds rejected pairs too, which is why the scores cover all pairs and the CSV and JSON can
  // show how far off a dropped pair lies.
  std::vector<double> distance;
  int norm_length = 0;
  double tm = 0, gdt_ts = 0, gdt_ha = 0;
};

// Multiplying by 100.0 first makes the division floating point: 45 of 120 gives 37.50%, where
// integers would give 0. A whole of zero yields 0.00% instead of a division by zero.
std::string percent(int part, int whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f%%", whole > 0 ? 100.0 * part / whole : 0.0);
  return buf;
}

// Three lines a block, 60 columns each, with the positions (from 1 in the
// chain's C-alphas) of the first and last residue in the block.
void print_alignment(const ChainAlignment& al) {
  std::printf("\nalignment of A chain '%s' with B chain '%s' (score %d):\n", al.chain_a.c_str(),
              al.chain_b.c_str(), al.score);
  constexpr std::size_t kWidth = 60;
  // Residues, not columns, consumed by the blocks so far. A first block with 4 gaps in A covers
  // residues 1 to 56, so the next one starts at 57.
  int done_a = 0, done_b = 0;
  for (std::size_t at = 0; at < al.row_a.size(); at += kWidth) {
    const std::string ra = al.row_a.substr(at, kWidth), rb = al.row_b.substr(at, kWidth);
    const int in_a = static_cast<int>(ra.size() - std::count(ra.begin(), ra.end(), '-'));
    const int in_b = static_cast<int>(rb.size() - std::count(rb.begin(), rb.end(), '-'));
    // A block that is all gaps in one chain has no first residue, so it shows the last position
    // reached at both ends instead of starting one too far.
    std::printf("A %5d %s %d\n", in_a > 0 ? done_a + 1 : done_a, ra.c_str(), done_a + in_a);
    // The eight spaces match the width of "A", a space, the five-digit number and another space,
    // which keeps the marks under their columns.
    std::printf("        %s\n", al.marks.substr(at, kWidth).c_str());
    std::printf("B %5d %s %d\n", in_b > 0 ? done_b + 1 : done_b, rb.c_str(), done_b + in_b);
    done_a += in_a;
    done_b += in_b;
  }
}

void print_text(const Pairing& p, const Outcome& r, const FitOptions& o) {
  const std::size_t n = p.a.size();
  std::printf("C-alpha pairs: %zu\n", n);
  if (o.align)
    std::printf("sequence identity: %s (%d of %zu pairs)\n", percent(p.identical, int(n)).c_str(),
                p.identical, n);
  std::printf("RMSD of all pairs: %.6f\n", r.fit.rmsd_all);
  // The cycle count is the one the fit reports, while the cutoff is the option's value; fewer
  // cycles than --cycles can therefore appear here.
  std::printf("pairs kept: %d of %zu (%d rejection cycles, cutoff %.3f A)\n", r.fit.nkept, n,
              r.fit.cycles, o.cutoff);
  std::printf("RMSD: %.6f\n", r.fit.rmsd);
  std::printf("TM-score: %.6f (normalised by the %d C-alphas of %s)\n", r.tm, r.norm_length,
              o.tm_norm == "a" ? "A" : "B");
  std::printf("GDT-TS: %.6f\n", r.gdt_ts);
  std::printf("GDT-HA: %.6f\n", r.gdt_ha);
  std::printf("rotation (x' = R (x - centre A) + centre B):\n");
  // The nine values are stored row by row, so row i starts at 3 * i; the middle row is elements 3,
  // 4 and 5.
  for (int i = 0; i < 3; ++i)
    std::printf("  %11.8f %11.8f %11.8f\n", r.fit.rotation[3 * i], r.fit.rotation[3 * i + 1],
                r.fit.rotation[3 * i + 2]);
  std::printf("centre A: %.4f %.4f %.4f\n", r.fit.centre_a[0], r.fit.centre_a[1],
              r.fit.centre_a[2]);
  std::printf("centre B: %.4f %.4f %.4f\n", r.fit.centre_b[0], r.fit.centre_b[1],
              r.fit.centre_b[2]);
  if (o.show_alignment)
    for (const auto& al : p.alignments) print_alignment(al);
}

// Prints one row per pair and none of the totals, so the output stays a single table. Chain and
// insertion go through code_field, which empties blanks, and then csv_field, which quotes an
// identifier such as a comma.
void print_csv(const Pairing& p, const Outcome& r) {
  std::printf(
      "chain_a,number_a,insertion_a,residue_a,chain_b,number_b,insertion_b,residue_b,distance,"
      "kept\n");
  for (std::size_t k = 0; k < p.a.size(); ++k) {
    const Residue &a = p.a[k], &b = p.b[k];
    std::printf("%s,%d,%s,%s,%s,%d,%s,%s,%.4f,%d\n", csv_field(code_field(a.chain)).c_str(),
                a.number, csv_field(code_field(a.insertion)).c_str(), residue_name(a.code).c_str(),
                csv_field(code_field(b.chain)).c_str(), b.number,
                csv_field(code_field(b.insertion)).c_str(), residue_name(b.code).c_str(),
                r.distance[k], r.kept[k]);
  }
}

// Reads exactly three values from v, so it serves both for a centre and, with an offset of 0, 3 or
// 6, for one row of the rotation.
std::string json_triple(const double* v, int decimals) {
  return "[" + json_number(v[0], decimals) + ", " + json_number(v[1], decimals) + ", " +
         json_number(v[2], decimals) + "]";
}

// Writes the object piece by piece. Each member before residue_pairs ends with its own comma,
// which is valid only because residue_pairs is always printed and comes last; a new member belongs
// before it.
void print_json(const Pairing& p, const Outcome& r, const FitOptions& o) {
  const std::size_t n = p.a.size();
  std::printf("{\n  \"pairing\": \"%s\",\n  \"pairs\": %zu,\n", o.align ? "alignment" : "number",
              n);
  if (o.align) std::printf("  \"identical\": %d,\n", p.identical);
  std::printf(
      "  \"rmsd_all\": %s,\n  \"rmsd\": %s,\n  \"kept\": %d,\n  \"cycles\": %d,\n  \"cutoff\": "
      "%s,\n",
      json_number(r.fit.rmsd_all, 6).c_str(), json_number(r.fit.rmsd, 6).c_str(), r.fit.nkept,
      r.fit.cycles, json_number(o.cutoff, 6).c_str());
  std::printf("  \"tm_score\": %s,\n  \"tm_norm\": \"%s\",\n  \"tm_norm_length\": %d,\n",
              json_number(r.tm, 6).c_str(), o.tm_norm.c_str(), r.norm_length);
  std::printf("  \"gdt_ts\": %s,\n  \"gdt_ha\": %s,\n", json_number(r.gdt_ts, 6).c_str(),
              json_number(r.gdt_ha, 6).c_str());
  std::printf("  \"rotation\": [%s, %s, %s],\n", json_triple(r.fit.rotation, 8).c_str(),
              json_triple(r.fit.rotation + 3, 8).c_str(),
              json_triple(r.fit.rotation + 6, 8).c_str());
  std::printf("  \"centre_a\": %s,\n  \"centre_b\": %s,\n", json_triple(r.fit.centre_a, 4).c_str(),
              json_triple(r.fit.centre_b, 4).c_str());
  if (o.align) {
    std::printf("  \"alignments\": [");
    // The comma goes before each entry except the first, so no trailing comma can arise, and an
    // empty list still closes as valid JSON.
    for (std::size_t k = 0; k < p.alignments.size(); ++k) {
      const auto& al = p.alignments[k];
      std::printf(
          "%s\n    {\"chain_a\": %s, \"chain_b\": %s, \"score\": %d, \"row_a\": %s, \"marks\": %s, "
          "\"row_b\": %s}",
          k ? "," : "", json_string(code_field(al.chain_a)).c_str(),
          json_string(code_field(al.chain_b)).c_str(), al.score, json_string(al.row_a).c_str(),
          json_string(al.marks).c_str(), json_string(al.row_b).c_str());
    }
    std::printf("\n  ],\n");
  }
  std::printf("  \"residue_pairs\": [");
  for (std::size_t k = 0; k < n; ++k) {
    const Residue &a = p.a[k], &b = p.b[k];
    std::printf(
        "%s\n    {\"chain_a\": %s, \"number_a\": %d, \"insertion_a\": %s, \"residue_a\": %s, "
        "\"chain_b\": %s, \"number_b\": %d, \"insertion_b\": %s, \"residue_b\": %s, \"distance\": "
        "%s, \"kept\": %s}",
        k ? "," : "", json_string(code_field(a.chain)).c_str(), a.number,
        json_string(code_field(a.insertion)).c_str(), json_string(residue_name(a.code)).c_str(),
        json_string(code_field(b.chain)).c_str(), b.number,
        json_string(code_field(b.insertion)).c_str(), json_string(residue_name(b.code)).c_str(),
        json_number(r.distance[k], 4).c_str(), r.kept[k] ? "true" : "false");
  }
  std::printf("\n  ]\n}\n");
}

// Reads and checks both structures, pairs them, fits, scores, reports, and only then moves and
// saves A. Each failure returns at once, so no report is printed unless the fit succeeded.
void run_pairs(const FitInputs& in, const FitOptions& o) {
  const structure_options read = read_options(0, 0, in.records);
  std::vector<pdb_unread> unread_a, unread_b;
  EntryPtr a(read_structure(in.file_a, read, unread_a));
  if (!a) return;
  EntryPtr b(read_structure(in.file_b, read, unread_b));
  if (!b) return;
  // The checks short-circuit, so only the first failure is reported. B gets no atoms_movable check
  // because its atoms are neither moved nor written.
  if (!calphas_readable(*a, unread_a, in.file_a) || !calphas_readable(*b, unread_b, in.file_b) ||
      !atoms_movable(*a, unread_a, in.file_a, in.out))
    return;

  Pairing p;
  if (!pair_residues(*a, *b, in, o, p))
    return fail_work("the sequences of " + in.file_a + " and " + in.file_b +
                     " could not be aligned");
  // Two readable files can still share no pair, for example when their residue numbers do not
  // overlap. Stopping here keeps an empty set from reaching the fit.
  const std::size_t n = p.a.size();
  if (n == 0)
    return fail_work("no C-alpha atoms pair up between " + in.file_a + " and " + in.file_b);

  std::vector<double> xa, xb;
  // Flattens the coordinates to x, y, z per pair: pair 2 occupies elements 6, 7 and 8 in both
  // arrays.
  for (std::size_t k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c) {
      xa.push_back(p.a[k].ca[c]);
      xb.push_back(p.b[k].ca[c]);
    }
  Outcome r;
  // fit_pairs writes its flags through a bare pointer, so the vector must have its n elements
  // before the call. The same holds for distance below.
  r.kept.assign(n, 0);
  if (fit_pairs(xa.data(), xb.data(), nullptr, static_cast<int>(n), o.cycles, o.cutoff,
                r.kept.data(), &r.fit) != 0)
    return fail_work("the " + std::to_string(n) +
                     " C-alpha pairs lie in a plane or on a line: no rotation is defined");
  r.distance.assign(n, 0.0);
  // Needs the finished r.fit, and is given all n pairs instead of the kept ones. The scores below
  // depend on these distances, so this order is fixed.
  pair_distances(&r.fit, xa.data(), xb.data(), static_cast<int>(n), r.distance.data());
  // Counts C-alphas of the chains that take part, paired or not, so unpaired residues lower the
  // scores: with 120 pairs and a length of 150 the TM-score cannot exceed 0.8.
  r.norm_length = o.tm_norm == "a" ? p.residues_a : p.residues_b;
  r.tm = tm_score(r.distance.data(), static_cast<int>(n), r.norm_length);
  gdt_scores(r.distance.data(), static_cast<int>(n), r.norm_length, &r.gdt_ts, &r.gdt_ha);

  // The option's check admits only text, csv and json, so the last branch is the text report.
  if (o.format == "csv") {
    print_csv(p, r);
  } else if (o.format == "json") {
    print_json(p, r, o);
  } else {
    print_text(p, r, o);
  }

  if (!in.out.empty()) {
    // Moves every chain of A, including those that --chain-a left out of the fit, so the structure
    // keeps its internal geometry. The pairs hold copies of the coordinates and are not affected.
    move_chains(*a, r.fit, 0, a->nchains);
    save_structure(in.out, *a, {"COORDINATES SUPERPOSED ONTO ANOTHER STRUCTURE BY PROTKIT"},
                   in.stamped, in.shorten_chains);
  }
}

}  // namespace

// CLI11 writes the parsed values straight into o, so o must stay at the same address and outlive
// the parsing. An option registered here must also go into o.added, or fit_options_given will not
// notice it.
void add_fit_options(CLI::App& sub, FitOptions& o) {
  auto& added = o.added;
  auto* align =
      sub.add_flag("--align", o.align,
                   "Pair C-alphas by a global alignment of the chains' sequences (BLOSUM62)");
  added.push_back(align);
  // needs(align) makes the parser refuse this option without --align; the gap costs carry the same
  // condition.
  added.push_back(sub.add_flag("--show-alignment", o.show_alignment,
                               "Print the alignment, three lines per block")
                      ->needs(align));
  added.push_back(sub.add_option("--gap-open", o.gap_open,
                                 "Cost of a gap's first residue in the alignment (default 10)")
                      ->check(CLI::NonNegativeNumber)
                      ->needs(align));
  added.push_back(sub.add_option("--gap-extend", o.gap_extend,
                                 "Cost of every further residue of a gap (default 1)")
                      ->check(CLI::NonNegativeNumber)
                      ->needs(align));
  auto* cycles = sub.add_option("--cycles", o.cycles,
                                "Refit up to N times without the pairs beyond --cutoff (default 5)")
                     ->check(CLI::NonNegativeNumber);
  // Zero is refused here but allowed for --cycles, where it asks for no refits.
  auto* cutoff = sub.add_option("--cutoff", o.cutoff,
                                "Distance in A beyond which a pair is dropped (default 2.0)")
                     ->check(CLI::PositiveNumber);
  auto* tm_norm = sub.add_option("--tm-norm", o.tm_norm,
                                 "Normalise TM-score and GDT by the C-alphas of a or b (default b)")
                      ->check(CLI::IsMember({"a", "b"}));
  added.insert(added.end(), {cycles, cutoff, tm_norm});
  added.push_back(
      sub.add_option("--format", o.format, "Report as text (default), csv or json, with every pair")
          ->check(CLI::IsMember({"text", "csv", "json"})));
  auto* models =
      sub.add_flag("--models", o.models, "Fit every model of A onto the first (B is not given)");
  // --show-alignment and the gap costs need no exclusion of their own: they require --align, which
  // is excluded. --format stays allowed because run_models reads it too.
  models->excludes(align)->excludes(cycles)->excludes(cutoff)->excludes(tm_norm);
  added.push_back(models);
  added.push_back(sub.add_flag("--to-mean", o.to_mean,
                               "With --models: fit onto the mean structure until it settles")
                      ->needs(models));
  added.push_back(sub.add_option("--rmsf", o.rmsf,
                                 "With --models: write the RMSF of each residue to this CSV file")
                      ->needs(models));
}

// Looks at how often each option occurred, not at its value, so --cycles 5 counts as given
// although 5 is the default.
bool fit_options_given(const FitOptions& o) {
  return std::any_of(o.added.begin(), o.added.end(),
                     [](const CLI::Option* opt) { return opt->count() > 0; });
}

// Checks the combinations the parser's own rules do not cover, before any file is read, then
// chooses the ensemble or the two-structure path.
void run_fit(const FitInputs& in, const FitOptions& o) {
  if (!in.weights.empty())
    throw CLI::ValidationError("--weights",
                               "weights are taken only with the default pairing and fit");
  // Must come before the test for B below, since an ensemble run has no B and would otherwise be
  // refused.
  if (o.models) {
    if (!in.file_b.empty())
      throw CLI::ValidationError("--models", "takes one file, the ensemble, not B");
    if (!in.chain_b.empty()) throw CLI::ValidationError("--models", "takes no --chain-b");
    return run_models(in, o);
  }
  if (in.file_b.empty()) throw CLI::RequiredError("B");
  run_pairs(in, o);
}

}  // namespace protkit::cli
