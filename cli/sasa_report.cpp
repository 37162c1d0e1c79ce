// Writing the areas of `protkit sasa` as CSV, an aligned text table or JSON.
// Areas are printed in square angstrom with two decimals, relative areas
// (area over the largest area of the residue type) with three. The columns
// are the library's column table (SasaJobColumns): each writer only says
// how a column looks in its layout.
#include "sasa_report.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ordered_output.h"
#include "text_fields.h"

namespace protkit::cli::sasa {
namespace {

using protkit::cli::code_text;
using protkit::cli::csv_field;
using protkit::cli::json_string;
using protkit::cli::write_ordered;

// The columns of one table: atom rows or residue rows (relative only with a
// table).
std::vector<SasaJobColumn> columns_of(bool atoms, bool relative) {
  // The columns keep the order of SasaJobColumns, so a heading and its rows agree as long as both
  // use the same returned list.
  std::vector<SasaJobColumn> out;
  for (int k = 0; k < SasaJobColumnCount; ++k) {
    const SasaJobColumn& c = SasaJobColumns[k];
    if ((c.rows & (atoms ? SASA_JOB_ATOM_ROWS : SASA_JOB_RESIDUE_ROWS)) == 0) continue;
    if (c.kind == SASA_COLUMN_RELATIVE && !relative) continue;
    out.push_back(c);
  }
  return out;
}

std::string printed(const char* format, double v) {
  // snprintf writes at most 63 characters and the closing null, so the buffer cannot overflow. For
  // example 12.346 with "%.2f" gives "12.35", and 0.5 with "%.3f" gives "0.500".
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The plain value of a column (no quotes, no padding); "" for a relative
// area the table lacks.
std::string value(SasaJobColumnKind kind, const SasaJobResidue& r, const SasaJobAtom* a) {
  // The atom kinds read through `a`, so a caller that passes nullptr for a residue row must use
  // columns without them. The text is unescaped: csv_row and json_members quote it afterwards.
  switch (kind) {
    case SASA_COLUMN_CHAIN:
      return chain_field(r.chain);
    case SASA_COLUMN_RESNUM:
      return std::to_string(r.resnum);
    case SASA_COLUMN_ICODE:
      return code_text(r.icode);
    case SASA_COLUMN_RESNAME:
      return r.resname;
    case SASA_COLUMN_AREA:
      return printed("%.2f", r.area);
    case SASA_COLUMN_RELATIVE:
      // NaN marks a residue without a relative area. The callers test for the empty text: CSV
      // keeps an empty field, the text table skips it and JSON writes null.
      return std::isnan(r.relative) ? std::string() : printed("%.3f", r.relative);
    case SASA_COLUMN_ATOM:
      return a->name;
    case SASA_COLUMN_SERIAL:
      return std::to_string(a->serial);
    case SASA_COLUMN_ATOM_AREA:
      return printed("%.2f", a->area);
  }
  return {};
}

bool is_text(SasaJobColumnKind kind) {
  // The kinds not listed are numbers and go out bare in CSV and JSON. A new text kind must be
  // added here, or json_members would write it without quotes.
  return kind == SASA_COLUMN_CHAIN || kind == SASA_COLUMN_ICODE || kind == SASA_COLUMN_RESNAME ||
         kind == SASA_COLUMN_ATOM;
}

std::string csv_row(const std::vector<SasaJobColumn>& columns, const SasaJobResidue& r,
                    const SasaJobAtom* a) {
  std::string line;
  for (size_t k = 0; k < columns.size(); ++k) {
    // The comma depends on the position, not on the value, so an empty value still takes its field
    // and a row has as many fields as the heading.
    if (k > 0) line += ',';
    const std::string v = value(columns[k].kind, r, a);
    line += is_text(columns[k].kind) ? csv_field(v) : v;
  }
  return line + "\n";
}

// The aligned table: each column's heading and width (negative: left
// aligned).
struct TextLayout {
  const char* heading;
  int width;
};

TextLayout text_layout(const SasaJobColumn& c) {
  // Heading and rows both take their widths from here, which keeps them aligned. Numbers get a
  // positive width and line up at the right.
  switch (c.kind) {
    case SASA_COLUMN_CHAIN:
      return {c.name, -5};
    case SASA_COLUMN_RESNUM:
    case SASA_COLUMN_SERIAL:
      return {c.name, 7};
    case SASA_COLUMN_ICODE:
      return {c.name, -5};
    case SASA_COLUMN_RESNAME:
      return {"res", -4};
    case SASA_COLUMN_ATOM:
      return {c.name, -4};
    case SASA_COLUMN_RELATIVE:
      return {c.name, 9};
    case SASA_COLUMN_AREA:
    case SASA_COLUMN_ATOM_AREA:
      return {c.name, 10};
  }
  return {c.name, 0};
}

std::string padded(const std::string& text, int width) {
  // Text as wide as the column or wider comes back uncut, so a long value shifts its row rather
  // than lose characters. With width 7, "42" gets five blanks before it; with -4, "CA" gets two
  // after it.
  const size_t w = static_cast<size_t>(width < 0 ? -width : width);
  if (text.size() >= w) return text;
  return width < 0 ? text + std::string(w - text.size(), ' ')
                   : std::string(w - text.size(), ' ') + text;
}

std::string text_heading(const std::vector<SasaJobColumn>& columns) {
  std::string line;
  for (size_t k = 0; k < columns.size(); ++k) {
    const TextLayout l = text_layout(columns[k]);
    if (k > 0) line += ' ';
    line += padded(l.heading, l.width);
  }
  return line + "\n";
}

// A row of the table; a relative area the table lacks is left off.
std::string text_row(const std::vector<SasaJobColumn>& columns, const SasaJobResidue& r,
                     const SasaJobAtom* a) {
  std::string line;
  for (size_t k = 0; k < columns.size(); ++k) {
    const std::string v = value(columns[k].kind, r, a);
    // The test comes before the separator is added, so a missing relative area leaves neither
    // padding nor an extra blank.
    if (columns[k].kind == SASA_COLUMN_RELATIVE && v.empty()) continue;
    if (k > 0) line += ' ';
    line += padded(v, text_layout(columns[k]).width);
  }
  return line + "\n";
}

// The members of a JSON object for the columns (the chain stands on its
// chain's object, not on each row).
std::string json_members(const std::vector<SasaJobColumn>& columns, const SasaJobResidue& r,
                         const SasaJobAtom* a) {
  std::string line;
  for (const SasaJobColumn& c : columns) {
    if (c.kind == SASA_COLUMN_CHAIN) continue;
    std::string v = value(c.kind, r, a);
    // Text is quoted even when empty, but a missing relative area becomes a bare null, since JSON
    // has no NaN and an empty value would break the syntax.
    if (is_text(c.kind))
      v = json_string(v);
    else if (c.kind == SASA_COLUMN_RELATIVE && v.empty())
      v = "null";
    // An empty `line` marks the first member, so skipping the chain cannot leave a leading comma.
    // The caller adds the braces and can still put "atoms" after these members.
    line += (line.empty() ? "\"" : ", \"") + std::string(c.name) + "\": " + v;
  }
  return line;
}

// Where each residue stands in its chain's block: the rows between a
// block's opening and its closing (with the block's total) can then be
// written by any thread.
struct ChainPlace {
  bool first;    // the block's first residue
  bool last;     // its last residue
  bool opening;  // the first block of the report
  double total;  // the block's area (set on its first and last residue)
};

std::vector<ChainPlace> chain_places(const SasaJobResult& result) {
  // The flags start false and the totals 0, so a residue inside a block needs no entry. A chain of
  // one residue gets both first and last on the same element.
  std::vector<ChainPlace> places(static_cast<size_t>(result.nresidues));
  for (int c = 0; c < result.nchains; ++c) {
    const SasaJobChain& ch = result.chains[c];
    const size_t from = static_cast<size_t>(ch.first_residue);
    // The index is inclusive: a run that starts at 10 and has 5 residues ends at 14.
    const size_t last = from + static_cast<size_t>(ch.nresidues) - 1;
    places[from].first = true;
    places[from].opening = c == 0;
    places[from].total = ch.area;
    places[last].last = true;
    places[last].total = ch.area;
  }
  return places;
}

}  // namespace

void write_csv(const Report& report, std::FILE* out) {
  const SasaJobResult& res = *report.result;
  // The two short levels return before the columns are chosen, so per_atom and the relative table
  // have no effect on them.
  if (report.level == ReportLevel::structure) {
    std::fprintf(out, "area\n%.2f\n", res.total);
    return;
  }
  if (report.level == ReportLevel::chain) {
    std::fputs("chain,area\n", out);
    for (int c = 0; c < res.nchains; ++c)
      std::fprintf(out, "%s,%.2f\n", csv_field(chain_field(res.chains[c].name)).c_str(),
                   res.chains[c].area);
    return;
  }
  const bool relative = !report.relative_table.empty() && !report.per_atom;
  const std::vector<SasaJobColumn> columns = columns_of(report.per_atom, relative);
  std::string heading;
  for (const auto& c : columns) heading += (heading.empty() ? "" : ",") + std::string(c.name);
  std::fputs((heading + "\n").c_str(), out);
  // A call may run on another thread, so it builds its rows from index i and read-only data, and
  // writes to the `f` it is handed, not to `out`.
  write_ordered(out, static_cast<size_t>(res.nresidues), report.pool, [&](size_t i, std::FILE* f) {
    const SasaJobResidue& r = res.residues[i];
    if (!report.per_atom) {
      std::fputs(csv_row(columns, r, nullptr).c_str(), f);
      return;
    }
    // The atoms of all residues share one array: first_atom 20 and natoms 3 give rows 20, 21 and
    // 22. A residue without atoms gives no row.
    for (int k = 0; k < r.natoms; ++k)
      std::fputs(csv_row(columns, r, &res.atoms[r.first_atom + k]).c_str(), f);
  });
}

void write_text(const Report& report, std::FILE* out) {
  const SasaJobResult& res = *report.result;
  if (report.level != ReportLevel::residue) {
    if (report.level == ReportLevel::chain)
      for (int c = 0; c < res.nchains; ++c) {
        const std::string name = chain_field(res.chains[c].name);
        std::fprintf(out, "chain %s total %.2f\n", name.empty() ? "\"\"" : name.c_str(),
                     res.chains[c].area);
      }
    std::fprintf(out, "total %.2f\n", res.total);
    return;
  }
  const bool relative = !report.relative_table.empty() && !report.per_atom;
  const std::vector<SasaJobColumn> columns = columns_of(report.per_atom, relative);
  std::fputs(text_heading(columns).c_str(), out);
  const std::vector<ChainPlace> places = chain_places(res);
  write_ordered(out, static_cast<size_t>(res.nresidues), report.pool, [&](size_t i, std::FILE* f) {
    const SasaJobResidue& r = res.residues[i];
    if (report.per_atom) {
      for (int k = 0; k < r.natoms; ++k)
        std::fputs(text_row(columns, r, &res.atoms[r.first_atom + k]).c_str(), f);
    } else {
      std::fputs(text_row(columns, r, nullptr).c_str(), f);
    }
    // The total goes out in the call of the chain's last residue, so that it lands between this
    // chain's rows and the next chain's.
    if (places[i].last) {
      const std::string c = chain_field(r.chain);
      std::fprintf(f, "chain %s total %.2f\n", c.empty() ? "\"\"" : c.c_str(), places[i].total);
    }
  });
  std::fprintf(out, "total %.2f\n", res.total);
}

void write_json(const Report& report, std::FILE* out) {
  const SasaJobResult& res = *report.result;
  // per_atom does not switch this off, as it does in write_csv and write_text: JSON keeps the
  // residue's members and nests the atoms inside them.
  const bool relative = !report.relative_table.empty();
  const std::vector<SasaJobColumn> residue_columns = columns_of(false, relative);
  std::vector<SasaJobColumn> atom_columns;
  // Columns that residue rows also have are left out, so an atom's object does not repeat what its
  // enclosing residue says.
  for (const auto& c : columns_of(true, false))
    if ((c.rows & SASA_JOB_RESIDUE_ROWS) == 0) atom_columns.push_back(c);
  std::fprintf(
      out, "{\n  \"file\": %s,\n  \"depth\": %d,\n  \"radii\": %s,\n  \"separate_chains\": %s,\n",
      json_string(report.file).c_str(), report.depth, json_string(report.radii).c_str(),
      report.separate_chains ? "true" : "false");
  if (report.model > 0) std::fprintf(out, "  \"model\": %d,\n", report.model);
  if (report.joined) std::fputs("  \"join_models\": true,\n", out);
  if (relative)
    std::fprintf(out, "  \"relative_table\": %s,\n", json_string(report.relative_table).c_str());
  if (report.level != ReportLevel::residue) {
    if (report.level == ReportLevel::chain) {
      std::fputs("  \"chains\": [", out);
      for (int c = 0; c < res.nchains; ++c)
        std::fprintf(out, "%s\n    {\"chain\": %s, \"area\": %.2f}", c == 0 ? "" : ",",
                     json_string(chain_field(res.chains[c].name)).c_str(), res.chains[c].area);
      std::fputs("\n  ],\n", out);
    }
    std::fprintf(out, "  \"total\": %.2f", res.total);
    // No comma or newline follows the total above, because a json_tail that holds anything starts
    // with its own ",\n".
    std::fputs(report.json_tail.c_str(), out);
    std::fputs("\n}\n", out);
    return;
  }
  std::fputs("  \"chains\": [", out);
  const std::vector<ChainPlace> places = chain_places(res);
  write_ordered(out, static_cast<size_t>(res.nresidues), report.pool, [&](size_t i, std::FILE* f) {
    const SasaJobResidue& r = res.residues[i];
    const ChainPlace& place = places[i];
    // The block's area stands before its residues, so it must be known when the first row is
    // written; chain_places has copied it there. The comma is left out only for the opening block.
    if (place.first)
      std::fprintf(f, "%s\n    {\"chain\": %s, \"area\": %.2f, \"residues\": [",
                   place.opening ? "" : ",", json_string(chain_field(r.chain)).c_str(),
                   place.total);
    // The comma goes before a residue, not after it, so no row has to know whether another
    // follows.
    std::fprintf(f, "%s\n      {%s", place.first ? "" : ",",
                 json_members(residue_columns, r, nullptr).c_str());
    if (report.per_atom) {
      std::fputs(", \"atoms\": [", f);
      for (int k = 0; k < r.natoms; ++k)
        std::fprintf(f, "%s{%s}", k == 0 ? "" : ", ",
                     json_members(atom_columns, r, &res.atoms[r.first_atom + k]).c_str());
      std::fputs("]", f);
    }
    std::fputs("}", f);
    if (place.last) std::fputs("\n    ]}", f);
  });
  std::fprintf(out, "\n  ],\n  \"total\": %.2f", res.total);
  std::fputs(report.json_tail.c_str(), out);
  std::fputs("\n}\n", out);
}

}  // namespace protkit::cli::sasa
