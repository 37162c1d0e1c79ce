#!/usr/bin/env bash
# Reading and writing PDB files: what the reader finds in ubiquitin (1ubq)
# and in a two-chain C-alpha trace (1lzh), then ubiquitin written back as
# C-alpha atoms with a remark of our own.
set -euo pipefail
echo "\$ protkit info 1ubq.pdb"
"$PROTKIT_BIN/protkit" info "$EXAMPLES/1ubq.pdb" | cut -c1-100

echo
echo "\$ protkit info 1lzh.pdb | grep ^chain"
"$PROTKIT_BIN/protkit" info "$EXAMPLES/1lzh.pdb" | grep '^chain' | cut -c1-100

out="$DEMO_OUT/1ubq_ca.pdb"
echo
echo "\$ protkit convert 1ubq.pdb 1ubq_ca.pdb --ca-only --remark 'C-alpha atoms only'"
"$PROTKIT_BIN/protkit" convert "$EXAMPLES/1ubq.pdb" "$out" --ca-only --remark 'C-alpha atoms only'
# grep -m rather than grep | head: under pipefail a grep that head has
# stopped listening to dies of SIGPIPE, and the step with it.
grep -m 5 -E '^(REMARK|HELIX)' "$out"
grep -m 3 '^ATOM' "$out"
tail -n 3 "$out"
