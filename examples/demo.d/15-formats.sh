#!/usr/bin/env bash
# Structures as the archive serves them: mmCIF, gzip-compressed files, and
# large systems whose serial and residue numbers need hybrid-36.
set -euo pipefail
pk="$PROTKIT_BIN/protkit"

echo "\$ protkit info 1ubq.cif | grep ^chain      # mmCIF reads into the same records as PDB"
"$pk" info "$EXAMPLES/1ubq.cif" | grep '^chain' | cut -c1-100
echo "\$ protkit info 1ubq.pdb | grep ^chain"
"$pk" info "$EXAMPLES/1ubq.pdb" | grep '^chain' | cut -c1-100

echo
echo "\$ gzip -c 1ubq.pdb > 1ubq.pdb.gz; protkit sasa 1ubq.pdb.gz | tail -n 1"
gzip -c "$EXAMPLES/1ubq.pdb" > "$DEMO_OUT/1ubq.pdb.gz"
"$pk" sasa "$DEMO_OUT/1ubq.pdb.gz" | tail -n 1

echo
echo "\$ protkit convert big.pdb big_out.pdb   # 120,000 atoms: serials from A0000 on, residues from A000 on"
# Ubiquitin's atoms copied side by side into one box and numbered on, the
# numbers too large for their columns written in hybrid-36.
awk 'function hy36(v, w,   lim, digits, s, k) {
       lim = (w == 5) ? 100000 : 10000
       if (v < lim) return sprintf("%" w "d", v)
       digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
       v = v - lim + 10 * 36 ^ (w - 1)
       s = ""
       for (k = 0; k < w; ++k) { s = substr(digits, v % 36 + 1, 1) s; v = int(v / 36) }
       return s
     }
     /^ATOM/ { atoms[n++] = $0 }
     END {
       for (c = 0; c < 195; ++c) {
         last = ""
         for (i = 0; i < n; ++i) {
           line = atoms[i]
           key = substr(line, 23, 4)
           if (key != last) { last = key; ++r }
           printf "ATOM  %s%s%s%s%8.3f%8.3f%s\n", hy36(++s, 5), substr(line, 12, 11), hy36(r, 4),
                  substr(line, 27, 4), substr(line, 31, 8) + 60 * (c % 14),
                  substr(line, 39, 8) + 60 * int(c / 14), substr(line, 47, 20)
         }
       }
     }' "$EXAMPLES/1ubq.pdb" > "$DEMO_OUT/big.pdb"
sed -n '99999,100001p' "$DEMO_OUT/big.pdb" | cut -c1-54
"$pk" convert "$DEMO_OUT/big.pdb" "$DEMO_OUT/big_out.pdb" 2>&1
echo "written back unchanged in columns 1-54 (serial, name, residue, coordinates):"
grep '^ATOM' "$DEMO_OUT/big_out.pdb" | sed -n '99999,100001p' | cut -c1-54
