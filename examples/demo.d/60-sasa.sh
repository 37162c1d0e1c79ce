#!/usr/bin/env bash
# Solvent-accessible surface: the areas of ubiquitin's residues (1ubq), their
# share of the largest area of each residue type, one residue atom by atom,
# and how much of a two-chain complex (3bzd) its interface buries.
set -euo pipefail
sasa() { "$PROTKIT_BIN/protkit" sasa "$@"; }

echo "\$ protkit sasa 1ubq.pdb | head; ... | tail -2"
sasa "$EXAMPLES/1ubq.pdb" > "$DEMO_OUT/1ubq_sasa.txt"
head -n 6 "$DEMO_OUT/1ubq_sasa.txt"
tail -n 2 "$DEMO_OUT/1ubq_sasa.txt"

echo
echo "\$ protkit sasa 1ubq.pdb --format csv --relative --radii protor | head -4"
# sed -n, unlike head, reads to the end, so protkit never writes into a
# closed pipe (SIGPIPE, which pipefail would make the step's status).
sasa "$EXAMPLES/1ubq.pdb" --format csv --relative --radii protor | sed -n '1,4p'

echo
echo "\$ protkit sasa 1ubq.pdb --per-atom --format csv | grep '^A,76,'"
sasa "$EXAMPLES/1ubq.pdb" --per-atom --format csv | grep '^A,76,'

echo
echo "\$ protkit sasa 3bzd_trimmed.pdb | grep total    (the complex)"
sasa "$EXAMPLES/3bzd_trimmed.pdb" --threads 2 | grep total
echo "\$ protkit sasa 3bzd_trimmed.pdb --separate-chains | grep total    (each chain alone)"
sasa "$EXAMPLES/3bzd_trimmed.pdb" --separate-chains --threads 2 | grep total

echo
echo "\$ protkit sasa 1ubq.pdb --algorithm lee-richards --radii protor --select 'backbone, name N+CA+C+O' \\"
echo "    --select 'charged, resn asp+glu+lys+arg and symbol o+n' | tail -4"
echo "  (Lee & Richards' slices, 20 per atom, as freesasa computes them)"
sasa "$EXAMPLES/1ubq.pdb" --algorithm lee-richards --radii protor --select 'backbone, name N+CA+C+O' \
  --select 'charged, resn asp+glu+lys+arg and symbol o+n' | tail -n 4

echo
echo "\$ protkit sasa 2jo4_two_models.pdb --models all --output-depth chain --format csv"
echo "  (each NMR model alone, under its number; --join-models computes them as one)"
sasa "$EXAMPLES/2jo4_two_models.pdb" --models all --output-depth chain --format csv
