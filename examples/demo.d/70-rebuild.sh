#!/usr/bin/env bash
# Main-chain atoms and C-beta rebuilt from C-alpha positions alone.
set -euo pipefail
trace="$EXAMPLES/pdb1gdr.ent"
out="$DEMO_OUT/1gdr_mainchain.pdb"
echo "\$ protkit rebuild pdb1gdr.ent -o 1gdr_mainchain.pdb   # a C-alpha-only entry, $(grep -c '^ATOM' "$trace") C-alphas"
"$PROTKIT_BIN/protkit" rebuild "$trace" -o "$out"
head -n 7 "$out"
echo "... $(wc -l <"$out") ATOM records in $out"

echo
echo "\$ protkit rebuild < 1ubq.pdb   # the C-alphas of a full structure: residue 2 rebuilt, then the real one"
"$PROTKIT_BIN/protkit" rebuild <"$EXAMPLES/1ubq.pdb" >"$DEMO_OUT/1ubq_mainchain.pdb"
sed -n '6,10p' "$DEMO_OUT/1ubq_mainchain.pdb"
awk 'substr($0, 1, 4) == "ATOM" && substr($0, 23, 4) == "   2" && n++ < 5 { print substr($0, 1, 54) }' "$EXAMPLES/1ubq.pdb"
