#!/usr/bin/env bash
# Surface analysis: which residues the two chains of 3bzd bury in each other,
# the light and heavy chains of the antibody 1a0q drawn along their
# sequences with their interface marked, and ubiquitin's residues as the
# .rsa file that NACCESS-era pipelines read.
set -euo pipefail
sasa() { "$PROTKIT_BIN/protkit" sasa "$@"; }

echo "\$ protkit sasa 3bzd_trimmed.pdb --interface A:B --min-buried 25"
sasa "$EXAMPLES/3bzd_trimmed.pdb" --interface A:B --min-buried 25 --threads 2

echo
echo "\$ protkit sasa 1a0q.pdb --interface L:H --relative --plot 1a0q_interface.png | tail -4"
sasa "$EXAMPLES/1a0q.pdb" --interface L:H --relative --threads 2 --plot "$DEMO_OUT/1a0q_interface.png" | tail -n 4
echo "(the plot, $DEMO_OUT/1a0q_interface.png, is docs/1a0q_interface.png in the README)"

echo
echo "\$ protkit sasa 1ubq.pdb --format rsa --radii protor > 1ubq.rsa; head -11; tail -4"
sasa "$EXAMPLES/1ubq.pdb" --format rsa --radii protor > "$DEMO_OUT/1ubq.rsa"
head -n 11 "$DEMO_OUT/1ubq.rsa"
tail -n 4 "$DEMO_OUT/1ubq.rsa"

echo
echo "\$ protkit superpose 4oz7.pdb 4oz7.pdb --chain-a B --chain-b A --plot 4oz7_distances.svg | head -2"
# sed -n, unlike head, reads to the end: no SIGPIPE for protkit under pipefail.
"$PROTKIT_BIN/protkit" superpose "$EXAMPLES/4oz7.pdb" "$EXAMPLES/4oz7.pdb" --chain-a B --chain-b A \
  --plot "$DEMO_OUT/4oz7_distances.svg" | sed -n '1,2p'
