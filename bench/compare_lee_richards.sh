#!/usr/bin/env bash
# protkit's Lee-Richards areas against Debian's freesasa --lee-richards on
# the same structures, the same radii (protkit's element radii, handed to
# both in the occupancy column) and 20 slices, one thread each, both pinned
# to the same core. Prints the best wall time of several runs of the whole
# process (reading the file included), the speed ratio and both totals.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN="${PROTKIT_BIN:-$ROOT/build-bench/bin}"
DATA="$ROOT/tests/data"
SLICES="${SLICES:-20}"

if ! command -v freesasa >/dev/null; then
  echo "compare_lee_richards: freesasa is missing; install it with: sudo apt-get install -y freesasa" >&2
  exit 0
fi
if [ ! -x "$BIN/lee_richards_run" ]; then
  echo "compare_lee_richards: no lee_richards_run in $BIN (run scripts/bench, or set PROTKIT_BIN)" >&2
  exit 1
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=bench/timing.sh
source "$ROOT/bench/timing.sh"

printf '%-6s %6s %6s %9s %10s %7s %12s %12s %8s\n' file atoms slices "protkit s" "freesasa s" ratio \
  "protkit A2" "freesasa A2" diff
for name in 1ubq 3nig 2btv; do
  occ="$tmp/$name.pdb"
  "$ROOT/tests/tools/make_freesasa_reference_radii.py" < "$DATA/$name.pdb" > "$occ"
  atoms=$(grep -c '^ATOM' "$occ")
  repeats=10
  [ "$atoms" -gt 10000 ] && repeats=3
  ours=$(best_time "$repeats" pin "$BIN/lee_richards_run" "$occ" --occupancy --slices "$SLICES")
  theirs=$(best_time "$repeats" pin freesasa --lee-richards --resolution="$SLICES" --radius-from-occupancy \
    --n-threads=1 "$occ")
  total=$("$BIN/lee_richards_run" "$occ" --occupancy --slices "$SLICES" | awk '/^Total/ { print $3 }')
  ref=$(freesasa --lee-richards --resolution="$SLICES" --radius-from-occupancy --n-threads=1 "$occ" |
    awk '/^Total/ { print $3 }')
  awk -v f="$name" -v n="$atoms" -v s="$SLICES" -v a="$ours" -v b="$theirs" -v t="$total" -v r="$ref" 'BEGIN {
    printf "%-6s %6d %6d %9.4f %10.4f %6.2fx %12.2f %12.2f %+7.4f%%\n", f, n, s, a, b, b / a, t, r, 100 * (t - r) / r }'
done
echo "(ratio: freesasa time / protkit time, whole programs from start to exit, on one core)"
