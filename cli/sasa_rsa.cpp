// The .rsa and .asa layouts: fixed columns, as the programs that read them
// split lines by position.
#include "sasa_rsa.h"

#include <protkit/structfile.h>
#include <protkit/surfacetables.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ordered_output.h"

namespace protkit::cli::sasa {
namespace {

using protkit::cli::write_ordered;

// The five sums of a chain or of everything.
struct Sums {
  // The sums start at zero, so write_rsa can open a new chain with Sums{} and add residues at
  // once.
  double total = 0, side = 0, main = 0, apolar = 0, polar = 0;
  void add(const ResidueClassAreas& c) {
    total += c.total;
    side += c.side;
    main += c.main;
    apolar += c.apolar;
    polar += c.polar;
  }
};

// An absolute area and its share of the reference, as "%7.2f%6.1f" (the
// first field one wider in the all-atoms column).
void write_pair(std::FILE* f, double area, double reference, int width) {
  // Without a positive reference there is nothing to divide by, and "N/A" fills the same six
  // columns. With width 7, an area of 50 against a reference of 200 gives "  50.00  25.0".
  if (reference > 0)
    std::fprintf(f, "%*.2f%6.1f", width, area, 100.0 * area / reference);
  else
    std::fprintf(f, "%*.2f%6s", width, area, "N/A");
}

// The chains in order: one-letter names side by side as NACCESS writes
// them ("AB"), longer ones set apart by blanks ("A AA AB").
std::string chain_ids(const SasaJobResult& result) {
  std::vector<std::string> seen;
  bool long_names = false;
  for (int i = 0; i < result.nresidues; ++i) {
    const std::string c = result.residues[i].chain;
    // A chain whose residues come back later is listed once, at its first place.
    if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    if (c.size() > 1) long_names = true;
  }
  std::string ids;
  // The separator is chosen after all names are seen, so one long name sets every name apart,
  // including the short ones before it.
  for (const auto& c : seen) ids += (long_names && !ids.empty() ? " " : "") + c;
  return ids;
}

// PDB atom names of fewer than four characters start in column 14, unless
// they start with a digit ("1HB").
std::string atom_field(const std::string& name) {
  // The callers pad the result to four columns: "CA" becomes " CA " and "1HB" becomes "1HB ".
  if (name.size() >= 4 || (!name.empty() && name[0] >= '0' && name[0] <= '9')) return name;
  return " " + name;
}

// The first of an atom's numbers that does not fit its columns in a .asa
// line or a pdb record ("x 10000.000"), or "" when all do; the two differ
// only in the area's columns.
std::string atom_misfit(const SasaJobResidue& r, const SasaJobAtom& a, int area_width,
                        int area_decimals) {
  // Room for five characters and the closing null. The text is thrown away here; only the negative
  // result, for a number out of range, counts.
  char number[6];
  if (pdb_hybrid36(number, a.serial, 5) < 0) return "serial " + std::to_string(a.serial);
  if (pdb_hybrid36(number, r.resnum, 4) < 0) return "residue number " + std::to_string(r.resnum);
  const struct {
    const char* name;
    double value;
    int width, decimals;
  } fields[] = {{"x", a.x, 8, 3},
                {"y", a.y, 8, 3},
                {"z", a.z, 8, 3},
                {"area", a.area, area_width, area_decimals},
                {"radius", a.radius, 6, 2}};
  for (const auto& f : fields) {
    char text[400];
    // snprintf returns the full length of the number, which is compared with the columns. In eight
    // columns 9999.999 and -999.999 just fit, while 10000.000 and -1000.000 take nine.
    if (std::snprintf(text, sizeof text, "%.*f", f.decimals, f.value) > f.width)
      return std::string(f.name) + " " + text;
  }
  return {};
}

std::string asa_misfit(const SasaJobResidue& r, const SasaJobAtom& a) {
  return atom_misfit(r, a, 8, 3);
}

// A pdb record also holds a one-character chain name.
std::string pdb_misfit(const SasaJobResidue& r, const SasaJobAtom& a) {
  if (std::string(r.chain).size() > 1)
    return "chain name '" + std::string(r.chain) + "' (one character fits)";
  // The area has six columns with two decimals here, against eight with three in a .asa line:
  // 999.99 fits and 1000.00 does not.
  return atom_misfit(r, a, 6, 2);
}

// The atoms of a residue in the order of the file, as far as the serial
// numbers tell it.
std::vector<const SasaJobAtom*> atoms_in_file_order(const SasaJobResult& res,
                                                    const SasaJobResidue& r) {
  std::vector<const SasaJobAtom*> atoms;
  atoms.reserve(static_cast<size_t>(r.natoms));
  for (int k = 0; k < r.natoms; ++k) atoms.push_back(&res.atoms[r.first_atom + k]);
  // Pointers are sorted, so the shared result stays untouched while other threads read it. The
  // stable sort keeps atoms of equal serial in the order they had.
  std::stable_sort(atoms.begin(), atoms.end(), [](const SasaJobAtom* x, const SasaJobAtom* y) {
    return x->serial < y->serial;
  });
  return atoms;
}

}  // namespace

void write_rsa(const Report& report, std::FILE* out) {
  const SasaJobResult& res = *report.result;
  // This layout has relative columns whether or not a table was chosen, so an empty name falls
  // back to this one, which the remarks then state.
  const std::string table = report.relative_table.empty() ? "Wilke" : report.relative_table;
  std::fprintf(out, "REM  protkit sasa %s\n", PROTKIT_VERSION);
  std::fprintf(out, "REM  Absolute and relative SASAs for %s\n", report.file.c_str());
  std::fprintf(out,
               "REM  Atomic radii: %s; relative SASA: per cent of the largest area of the residue "
               "type (%s)\n",
               report.radii.c_str(), table.c_str());
  std::fprintf(out, "REM  Chains: %s%s\n", chain_ids(res).c_str(),
               report.separate_chains ? " (each computed alone)" : "");
  // Each step of depth multiplies the points by four: depth 0 gives 20, depth 1 gives 80 and depth
  // 3 gives 1280.
  std::fprintf(out, "REM  Algorithm: tessellated spheres, %d points per atom\n",
               20 << (2 * report.depth));
  std::fputs("REM  Probe-radius: 1.40\n", out);
  std::fputs("REM RES _ NUM      All-atoms   Total-Side   Main-Chain    Non-polar    All polar\n",
             out);
  std::fputs("REM                ABS   REL    ABS   REL    ABS   REL    ABS   REL    ABS   REL\n",
             out);

  write_ordered(out, static_cast<size_t>(res.nresidues), report.pool, [&](size_t i, std::FILE* f) {
    const SasaJobResidue& r = res.residues[i];
    const ResidueClassAreas& c = r.classes;
    // One reference, that of the whole residue, serves all five pairs: the side-chain percentage
    // is a share of the residue's largest area, not of a side chain's.
    const double ref = MaxResidueArea(table.c_str(), r.resname);
    std::fprintf(f, "RES %-3s %s%4d%c", r.resname, r.chain, r.resnum, r.icode);
    write_pair(f, c.total, ref, 8);
    write_pair(f, c.side, ref, 7);
    write_pair(f, c.main, ref, 7);
    write_pair(f, c.apolar, ref, 7);
    write_pair(f, c.polar, ref, 7);
    std::fputc('\n', f);
  });
  std::vector<std::pair<std::string, Sums>> chains;
  Sums total;
  for (int i = 0; i < res.nresidues; ++i) {
    const SasaJobResidue& r = res.residues[i];
    const std::string chain = r.chain;
    // A new sum starts when the name differs from that of the residue before, so this relies on a
    // chain's residues standing together. The unrounded areas are added, so a sum can differ
    // slightly from that of the printed rows.
    if (chains.empty() || chains.back().first != chain) chains.push_back({chain, Sums{}});
    chains.back().second.add(r.classes);
    total.add(r.classes);
  }
  std::fputs("END  Absolute sums over single chains surface\n", out);
  int number = 0;
  for (const auto& [id, s] : chains)
    std::fprintf(out, "CHAIN%3d %s%11.1f%13.1f%13.1f%13.1f%13.1f\n", ++number, id.c_str(), s.total,
                 s.side, s.main, s.apolar, s.polar);
  std::fputs("END  Absolute sums over all chains\n", out);
  // The width 16 puts the first sum under those of the CHAIN lines: "TOTAL" and 16 columns make
  // 21, as do "CHAIN", three digits, a blank, a one-letter name and 11 columns.
  std::fprintf(out, "TOTAL%16.1f%13.1f%13.1f%13.1f%13.1f\n", total.total, total.side, total.main,
               total.apolar, total.polar);
}

void write_asa(const Report& report, std::FILE* out) {
  const SasaJobResult& res = *report.result;
  // Every line keeps its columns, or nothing is written.
  for (int i = 0; i < res.nresidues; ++i) {
    const SasaJobResidue& r = res.residues[i];
    for (int k = 0; k < r.natoms; ++k) {
      const SasaJobAtom& a = res.atoms[r.first_atom + k];
      // All atoms are checked before the first line goes out, so the exception leaves no
      // half-written output and is thrown on the calling thread, not in a row's callback.
      if (const std::string what = asa_misfit(r, a); !what.empty())
        throw std::runtime_error("atom " + std::to_string(a.serial) + " " + a.name + " (" +
                                 r.resname + " " + std::string(r.chain) + " " +
                                 std::to_string(r.resnum) + "): " + what +
                                 " does not fit the columns of an .asa file; nothing written "
                                 "(--format csv or json holds any value)");
    }
  }
  write_ordered(out, static_cast<size_t>(res.nresidues), report.pool, [&](size_t i, std::FILE* f) {
    const SasaJobResidue& r = res.residues[i];
    const std::vector<const SasaJobAtom*> atoms = atoms_in_file_order(res, r);
    // Serials past 99999 and residue numbers past 9999 in hybrid-36, as in
    // PDB files.
    char resnum[5];
    // The result needs no test for a residue with atoms, as the loop above has already refused
    // numbers that do not fit. In hybrid-36, residue 10000 becomes "A000" and serial 100000
    // becomes "A0000".
    pdb_hybrid36(resnum, r.resnum, 4);
    for (const SasaJobAtom* a : atoms) {
      char serial[6];
      pdb_hybrid36(serial, a->serial, 5);
      // With a one-character chain name the coordinates fill columns 31 to 54, the area 55 to 62
      // and the radius 63 to 68.
      std::fprintf(f, "ATOM  %s %-4s %-3s %s%s%c   %8.3f%8.3f%8.3f%8.3f%6.2f\n", serial,
                   atom_field(a->name).c_str(), r.resname, r.chain, resnum, r.icode,
                   a->x, a->y, a->z, a->area, a->radius);
    }
  });
}

void write_pdb_model(const Report& report, std::FILE* out) {
  const SasaJobResult& res = *report.result;
  for (int i = 0; i < res.nresidues; ++i) {
    const SasaJobResidue& r = res.residues[i];
    for (int k = 0; k < r.natoms; ++k) {
      const SasaJobAtom& a = res.atoms[r.first_atom + k];
      // The same check before writing as in write_asa, with the narrower limits of pdb_misfit.
      if (const std::string what = pdb_misfit(r, a); !what.empty())
        throw std::runtime_error("atom " + std::to_string(a.serial) + " " + a.name + " (" +
                                 r.resname + " " + std::string(r.chain) + " " +
                                 std::to_string(r.resnum) + "): " + what +
                                 " does not fit the columns of a PDB file; nothing written "
                                 "(--format csv or json holds any value)");
    }
  }
  // A TER record closes each chain's run of residues.
  std::vector<char> closes(static_cast<size_t>(res.nresidues), 0);
  for (int c = 0; c < res.nchains; ++c)
    if (res.chains[c].nresidues > 0)
      closes[static_cast<size_t>(res.chains[c].first_residue + res.chains[c].nresidues - 1)] = 1;
  write_ordered(out, static_cast<size_t>(res.nresidues), report.pool, [&](size_t i, std::FILE* f) {
    const SasaJobResidue& r = res.residues[i];
    char resnum[5];
    pdb_hybrid36(resnum, r.resnum, 4);
    int last_serial = 0;
    for (const SasaJobAtom* a : atoms_in_file_order(res, r)) {
      // An atom whose serial is not in the records keeps the defaults: ATOM, a blank alternate
      // location and no element.
      AtomRecord record;
      if (report.records != nullptr)
        if (const auto hit = report.records->find(a->serial); hit != report.records->end())
          record = hit->second;
      char serial[6];
      pdb_hybrid36(serial, a->serial, 5);
      // The radius stands in the occupancy columns (55 to 60) and the area in those of the B
      // factor (61 to 66), the reverse of the order in write_asa.
      std::fprintf(f, "%-6s%s %-4s%c%3s %s%s%c   %8.3f%8.3f%8.3f%6.2f%6.2f", record.hetatm ? "HETATM" : "ATOM",
                   serial, atom_field(a->name).c_str(), record.alt_loc, r.resname, r.chain, resnum,
                   r.icode, a->x, a->y, a->z, a->radius, a->area);
      // Ten blanks bring the element to columns 77 and 78; without one the line ends after the
      // area.
      if (record.element[0] != '\0')
        std::fprintf(f, "          %2s", record.element);
      std::fputc('\n', f);
      last_serial = std::max(last_serial, a->serial);
    }
    if (closes[i]) {
      char serial[6];
      // TER takes the serial after the residue's highest: 1204 after 1203. That number was not
      // part of the check above, so its result is tested here.
      if (pdb_hybrid36(serial, last_serial + 1, 5) < 0) std::snprintf(serial, sizeof serial, "%s", "");
      std::fprintf(f, "TER   %5s      %3s %s%s%c\n", serial, r.resname, r.chain, resnum, r.icode);
    }
  });
}

AtomRecords atom_records(const pdb_entry& entry, int model, bool joined) {
  AtomRecords records;
  for (int c = 0; c < entry.nchains; ++c) {
    const pdb_chain& ch = entry.chains[c];
    // With `joined` the chains of every model are taken and `model` is ignored.
    if (!joined && ch.model != model) continue;
    for (int k = 0; k < ch.natoms; ++k) {
      const pdb_atom& a = ch.atoms[k];
      AtomRecord r;
      r.hetatm = a.hetatm != 0;
      // A null character would otherwise be written into the line by the "%c" of write_pdb_model.
      r.alt_loc = a.alt_loc == '\0' ? ' ' : a.alt_loc;
      std::snprintf(r.element, sizeof r.element, "%s", a.element);
      // emplace does not replace an entry, so when a serial comes twice the first atom's record
      // stays.
      records.emplace(a.serial, r);
    }
  }
  return records;
}

}  // namespace protkit::cli::sasa
