#!/usr/bin/env bash
# Ligands, waters and files other programs read: methanobactin (4oz7) with
# its copper ions and waters, written in the current PDB layout (element in
# columns 77-78) and as mmCIF, and its surface with the ligands taking part.
set -euo pipefail
echo "\$ protkit info 4oz7.pdb --hetatm --water | grep ^chain"
"$PROTKIT_BIN/protkit" info "$EXAMPLES/4oz7.pdb" --hetatm --water | grep '^chain' | cut -c1-110

out="$DEMO_OUT/4oz7_all.pdb"
echo
echo "\$ protkit convert 4oz7.pdb 4oz7_all.pdb --hetatm --water"
"$PROTKIT_BIN/protkit" convert "$EXAMPLES/4oz7.pdb" "$out" --hetatm --water
# grep -m rather than grep | head, which can end the step with SIGPIPE.
grep -m 2 -E '^HETATM' "$out"
grep -m 4 -E '^TER| CU1 | HOH ' "$out"

cif="$DEMO_OUT/4oz7_all.cif"
echo
echo "\$ protkit convert 4oz7.pdb 4oz7_all.cif --hetatm --water"
"$PROTKIT_BIN/protkit" convert "$EXAMPLES/4oz7.pdb" "$cif" --hetatm --water
grep -E '^(loop_|_atom_site.group_PDB|HETATM 1 |ATOM 29 )' "$cif"

echo
echo "\$ protkit sasa 4oz7.pdb --hetatm --format csv | grep -E ',(22Q|22W|CU1),'   # ligands and copper ions have rows of their own"
"$PROTKIT_BIN/protkit" sasa "$EXAMPLES/4oz7.pdb" --hetatm --format csv | grep -E ',(22Q|22W|CU1),'
