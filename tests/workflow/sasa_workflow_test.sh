#!/usr/bin/env bash
# The Snakemake workflow of workflows/sasa against one direct run: a list of
# structures (a file that cannot be read among them) cut into shards of 3,
# run with --cores 4; its merged CSV, unpacked, must equal the CSV of one
# `protkit sasa --list` run, and the failing file must be named.
#
#   tests/workflow/sasa_workflow_test.sh PROTKIT [SNAKEMAKE_OPTION...]
#
# The options, if any, take the place of --cores 4 in every Snakemake run:
# the way the shards are run (sasa_slurm_test.sh passes those of a SLURM
# cluster). scripts/test --workflow runs it (installing Snakemake first).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
protkit="$1"
shift
executor=(--cores 4)
[ $# -eq 0 ] || executor=("$@")
data="$root/tests/data"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fail() { echo "sasa_workflow_test: FAILED: $*" >&2; exit 1; }

# The paths as a user's list names them: absolute, one of them missing.
list="$tmp/structures.txt"
for name in 1ubq.pdb 3bzd_trimmed.pdb icode.pdb 1A8O.pdb 1d3z.pdb 2jo4_two_models.pdb ter_split.pdb; do
  echo "$data/$name" >> "$list"
done
echo "$tmp/no_such_file.pdb" >> "$list"
echo "$data/1lzh.pdb" >> "$list"

direct_status=0
"$protkit" sasa --list "$list" --jobs 2 --depth 1 --format csv > "$tmp/direct.csv" 2> "$tmp/direct.err" ||
  direct_status=$?
[ "$direct_status" -eq 1 ] || fail "the direct run ended with status $direct_status, not 1"

snakemake -s "$root/workflows/sasa/Snakefile" "${executor[@]}" --directory "$tmp" --quiet \
  --config structures="$list" output="$tmp/merged.csv.gz" depth=1 shard_size=3 jobs=2 protkit="$protkit" \
  > "$tmp/snakemake.out" 2>&1 || { cat "$tmp/snakemake.out" >&2; fail "snakemake failed"; }

[ -s "$tmp/merged.csv.gz" ] || fail "no merged CSV"
gunzip -c "$tmp/merged.csv.gz" > "$tmp/merged.csv"
cmp "$tmp/direct.csv" "$tmp/merged.csv" || fail "the merged CSV differs from the direct run's"
[ "$(ls "$tmp/merged.csv.gz.shards"/shard_*.csv | wc -l)" -eq 3 ] || fail "not 3 shards"
grep -q "protkit: cannot read $tmp/no_such_file.pdb: No such file or directory" "$tmp"/merged.csv.gz.shards/*.log ||
  fail "the missing file is not named in a shard's log"
grep -q "1 failed" "$tmp/snakemake.out" || fail "the failure is not in the workflow's summary"

# The same structures as a folder: the files in name order.
mkdir "$tmp/folder"
cp "$data/1ubq.pdb" "$data/icode.pdb" "$data/1A8O.pdb" "$tmp/folder/"
snakemake -s "$root/workflows/sasa/Snakefile" "${executor[@]}" --directory "$tmp" --quiet \
  --config structures="$tmp/folder" output="$tmp/folder.csv.gz" depth=1 shard_size=2 protkit="$protkit" \
  > "$tmp/snakemake2.out" 2>&1 || { cat "$tmp/snakemake2.out" >&2; fail "snakemake failed on a folder"; }
"$protkit" sasa --depth 1 --format csv "$tmp/folder/1A8O.pdb" "$tmp/folder/1ubq.pdb" "$tmp/folder/icode.pdb" \
  2>/dev/null > "$tmp/folder_direct.csv"
gunzip -c "$tmp/folder.csv.gz" | cmp - "$tmp/folder_direct.csv" || fail "the folder's merged CSV differs"

# A run that ends with status 1 but without its summary line broke off (a
# list it could not read, output it could not write): its table is not
# whole, so the workflow stops rather than merge it.
broken="$tmp/broken_protkit"
printf '%s\n' '#!/bin/sh' 'echo "chain,resnum,icode,resname,area"' \
  'echo "protkit: cannot write standard output: No space left on device" >&2' 'exit 1' > "$broken"
chmod +x "$broken"
if snakemake -s "$root/workflows/sasa/Snakefile" "${executor[@]}" --directory "$tmp" --quiet \
  --config structures="$list" output="$tmp/broken.csv.gz" depth=1 shard_size=3 protkit="$broken" \
  > "$tmp/snakemake3.out" 2>&1; then
  fail "the workflow merged shards whose runs broke off"
fi
[ ! -e "$tmp/broken.csv.gz" ] || fail "a merged CSV was written from shards whose runs broke off"

echo "sasa_workflow_test: the merged CSV of $(($(wc -l < "$tmp/merged.csv") - 1)) rows equals the direct run's"
