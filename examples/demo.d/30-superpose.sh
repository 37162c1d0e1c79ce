#!/usr/bin/env bash
# The best rotation of one set of C-alpha atoms onto another: chain B of the
# cyclic peptide dimer 4oz7 onto chain A, then the moved copy of the file.
set -euo pipefail
pdb="$EXAMPLES/4oz7.pdb"
out="$DEMO_OUT/4oz7_B_on_A.pdb"
echo "\$ protkit superpose 4oz7.pdb 4oz7.pdb --chain-a B --chain-b A --out 4oz7_B_on_A.pdb"
"$PROTKIT_BIN/protkit" superpose "$pdb" "$pdb" --chain-a B --chain-b A --out "$out"
echo "First C-alpha of chain B before and after the move:"
grep -m1 '^ATOM.\{9\}CA  ... B' "$pdb" | cut -c1-54
grep -m1 '^ATOM.\{9\}CA  ... B' "$out" | cut -c1-54

echo
echo "\$ protkit superpose 4oz7.pdb 4oz7.pdb --chain-a B --chain-b A --weights w.txt   # the two ends count double"
printf '2 1 1 1 1 1 1 2\n' > "$DEMO_OUT/w.txt"
# sed -n, unlike head, reads to the end: under pipefail a program that
# head has stopped listening to dies of SIGPIPE, and the step with it.
"$PROTKIT_BIN/protkit" superpose "$pdb" "$pdb" --chain-a B --chain-b A --weights "$DEMO_OUT/w.txt" |
  sed -n '1,2p'

echo
echo "\$ protkit superpose 4oz7.pdb 4oz7.pdb --chain-a B --chain-b A --align --show-alignment --cycles 5 --cutoff 2"
"$PROTKIT_BIN/protkit" superpose "$pdb" "$pdb" --chain-a B --chain-b A --align --show-alignment --cycles 5 --cutoff 2

echo
echo "\$ protkit superpose 2jo4_two_models.pdb --models --rmsf rmsf.csv   # an NMR ensemble fitted onto its first model"
"$PROTKIT_BIN/protkit" superpose "$EXAMPLES/2jo4_two_models.pdb" --models --rmsf "$DEMO_OUT/rmsf.csv"
head -n 4 "$DEMO_OUT/rmsf.csv"
