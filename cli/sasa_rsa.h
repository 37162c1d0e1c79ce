// protkit sasa --format rsa and --format asa: the per-residue and per-atom
// files that NACCESS writes (and FreeSASA's --format=rsa), for the
// pipelines that read them.
#ifndef PROTKIT_CLI_SASA_RSA_H
#define PROTKIT_CLI_SASA_RSA_H

#include <cstdio>

#include <protkit/structfile.h>

#include "sasa_report.h"

namespace protkit::cli::sasa {

// REM lines, one RES line per residue with the absolute area and the
// relative one (per cent of the largest area of the residue type in the
// report's relative table; "N/A" when the table lacks the type) for all
// atoms, side chain, main chain, non-polar and polar atoms, then a CHAIN
// line per chain and a TOTAL line. The rows need their class areas.
void write_rsa(const Report& report, std::FILE* out);

// One ATOM line per atom, as in a PDB file up to the coordinates, then the
// accessible area (columns 55-62) and the radius (63-68). The rows need
// their atoms with positions and radii. Serials past 99999 and residue
// numbers past 9999 go out in hybrid-36, as put_structure writes them, and
// a four-character residue name takes column 21, so that every line keeps
// its columns; a value that does not fit even so (a coordinate of 10000) throws
// std::runtime_error naming the atom before anything is written.
void write_asa(const Report& report, std::FILE* out);

// --format pdb, as FreeSASA's --format=pdb: one model's ATOM (HETATM)
// records in the columns of a PDB file, with the radius used (without the
// probe) as occupancy and the atom's accessible area as temperature factor,
// both "%6.2f", and the element in columns 77-78 when the file gives it; a
// TER record after each chain. The rows need their atoms; report.records
// gives record names, alternate locations and elements. A value that does
// not fit its columns, or a chain name longer than one character, throws
// std::runtime_error naming the atom before anything is written.
void write_pdb_model(const Report& report, std::FILE* out);

// The records of the atoms of model `model` of `entry` (every model when
// `joined`), by serial number; the first atom of a serial number counts.
AtomRecords atom_records(const pdb_entry& entry, int model, bool joined);

}  // namespace protkit::cli::sasa

#endif
