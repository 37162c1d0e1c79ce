#!/usr/bin/env bash
# Distance geometry: the C-alpha atoms of ubiquitin placed in three
# dimensions from nothing but their distances, then again with one pair in
# ten unknown (weight 0), six points from a square matrix, and a malformed
# matrix.
set -euo pipefail
dist="$EXAMPLES/embed/ubiquitin_ca.dist"
out="$DEMO_OUT/ubiquitin_embedded.pdb"
echo "\$ protkit embed embed/ubiquitin_ca.dist --out ubiquitin_embedded.pdb | grep -v ^Dij"
"$PROTKIT_BIN/protkit" embed "$dist" --out "$out" | grep -v '^Dij'
head -n 3 "$out"

echo
echo "\$ protkit embed embed/ubiquitin_ca.dist --weights embed/ubiquitin_ca.weights --method drag --out ubiquitin_drag.xyz | tail -n 3"
"$PROTKIT_BIN/protkit" embed "$dist" --weights "$EXAMPLES/embed/ubiquitin_ca.weights" --method drag \
  --out "$DEMO_OUT/ubiquitin_drag.xyz" 2>/dev/null | tail -n 3
head -n 2 "$DEMO_OUT/ubiquitin_drag.xyz"

echo
echo "\$ protkit embed embed/hexad.dist --quiet   # a square matrix; x y z lines on standard output"
"$PROTKIT_BIN/protkit" embed "$EXAMPLES/embed/hexad.dist" --quiet

echo
printf '0 1 2 3\n1 0 2 3\n2 2 0 3\n3 3 4 0\n' > "$DEMO_OUT/skew.dist"
echo "\$ protkit embed skew.dist   # not symmetric"
"$PROTKIT_BIN/protkit" embed "$DEMO_OUT/skew.dist" 2>&1 || echo "(exit status $?)"
