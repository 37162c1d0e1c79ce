#!/usr/bin/env bash
# protkit's Lee-Richards areas against Debian's freesasa --lee-richards on
# the same structures, the same radii (protkit's element radii, handed to
# both in the occupancy column) and 20 slices, one thread each (protkit's
# default, freesasa --n-threads=1), both pinned to the same core with
# taskset. The two run in turn, one after the other, several times: prints
# the best wall time of each (the whole process, reading the file
# included), the ratio of the best times, both totals, and the lowest and
# highest ratio of the runs taken in pairs (the spread, which other work on
# the machine widens).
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

printf '%-6s %6s %6s %9s %10s %7s %12s %12s %8s %13s\n' file atoms slices "protkit s" "freesasa s" ratio \
  "protkit A2" "freesasa A2" diff "pair ratios"
for name in 1ubq 3nig 2btv; do
  occ="$tmp/$name.pdb"
  "$ROOT/tests/tools/make_freesasa_reference_radii.py" < "$DATA/$name.pdb" > "$occ"
  atoms=$(grep -c '^ATOM' "$occ")
  repeats=10
  [ "$atoms" -gt 10000 ] && repeats=5
  ours="" theirs="" low="" high=""
  for ((i = 0; i < repeats; i++)); do
    a=$(best_time 1 pin "$BIN/lee_richards_run" "$occ" --occupancy --slices "$SLICES")
    b=$(best_time 1 pin freesasa --lee-richards --resolution="$SLICES" --radius-from-occupancy \
      --n-threads=1 "$occ")
    read -r ours theirs low high < <(awk -v a="$a" -v b="$b" -v o="$ours" -v t="$theirs" -v l="$low" -v h="$high" 'BEGIN {
      r = b / a
      if (o == "" || a < o) o = a
      if (t == "" || b < t) t = b
      if (l == "" || r < l) l = r
      if (h == "" || r > h) h = r
      print o, t, l, h }')
  done
  total=$("$BIN/lee_richards_run" "$occ" --occupancy --slices "$SLICES" | awk '/^Total/ { print $3 }')
  ref=$(freesasa --lee-richards --resolution="$SLICES" --radius-from-occupancy --n-threads=1 "$occ" |
    awk '/^Total/ { print $3 }')
  awk -v f="$name" -v n="$atoms" -v s="$SLICES" -v a="$ours" -v b="$theirs" -v t="$total" -v r="$ref" \
    -v l="$low" -v h="$high" 'BEGIN {
    printf "%-6s %6d %6d %9.4f %10.4f %6.2fx %12.2f %12.2f %+7.4f%% %5.2f..%5.2fx\n", f, n, s, a, b, b / a, t, r,
      100 * (t - r) / r, l, h }'
done
echo "(ratio: freesasa time / protkit time, whole programs from start to exit, both on one core;"
echo " pair ratios: the lowest and highest of the runs taken in turn)"
