#!/usr/bin/env bash
# The file tools: cut an alignment at its blocks, cut a structure file after
# its first chain, and turn lines into columns.  The programs work on fixed
# file names in the current directory, so each runs in a scratch folder.
set -euo pipefail
work="$DEMO_OUT/tools"
mkdir -p "$work"
cd "$work"
cp "$EXAMPLES/tools/final.aln" "$EXAMPLES/tools/text.dat" .

echo "--- blockpick: the block holding the SEED: line -> seed.aln"
status=0
"$PROTKIT_BIN/blockpick" || status=$?
echo "(exit status $status: 1 means it stopped at the block after the seed block)"
cat seed.aln

echo "--- blockcleave: first block -> head.aln, the rest -> tail.aln"
"$PROTKIT_BIN/blockcleave"
echo "head.aln: $(wc -l < head.aln) lines, tail.aln: $(wc -l < tail.aln) lines"

echo "--- modelcleave on 1lzh.pdb: chain A with its TER -> head.pdb, the rest -> tail.pdb"
"$PROTKIT_BIN/modelcleave" "$EXAMPLES/tools/1lzh.pdb"
echo "head.pdb: $(wc -l < head.pdb) lines, ending with:"
tail -n 1 head.pdb
echo "tail.pdb: $(wc -l < tail.pdb) lines, starting with:"
head -n 1 tail.pdb

echo "--- textflip: the lines of text.dat as columns"
"$PROTKIT_BIN/textflip" || [ $? -eq 1 ]   # 1 is its normal exit status
