#!/usr/bin/env bash
# Many structures in one run: a list of files, two workers, one CSV with
# the file in the first column, and a file that cannot be read, named and
# counted without stopping the others.
set -euo pipefail
list="$DEMO_OUT/structures.txt"
printf '%s\n' "$EXAMPLES/1ubq.pdb" "$EXAMPLES/4oz7.pdb" "$EXAMPLES/no_such_file.pdb" "$EXAMPLES/3bzd_trimmed.pdb" > "$list"
echo "\$ cat structures.txt"
sed "s|$EXAMPLES/||" "$list"
echo "\$ protkit sasa --list structures.txt --jobs 2 --format csv > areas.csv"
status=0
"$PROTKIT_BIN/protkit" sasa --list "$list" --jobs 2 --format csv > "$DEMO_OUT/areas.csv" 2> "$DEMO_OUT/areas.err" ||
  status=$?
sed "s|$EXAMPLES/||" "$DEMO_OUT/areas.err"
echo "(exit status $status: one file failed, the others are all there)"
echo "\$ head -3 areas.csv; rows per file:"
sed -n "1,3{s|$EXAMPLES/||;p}" "$DEMO_OUT/areas.csv"
sed 1d "$DEMO_OUT/areas.csv" | cut -d, -f1 | sed "s|$EXAMPLES/||" | uniq -c

echo
echo "\$ protkit info 1ubq.pdb 4oz7.pdb | grep -E '^(==>|id|chains)'"
"$PROTKIT_BIN/protkit" info "$EXAMPLES/1ubq.pdb" "$EXAMPLES/4oz7.pdb" 2>/dev/null | grep -E '^(==>|id|chains)' |
  sed "s|$EXAMPLES/||"
