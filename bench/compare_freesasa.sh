#!/usr/bin/env bash
# protkit sasa against Debian's freesasa on the same structures, the same
# radii (protkit's element radii, handed to freesasa in the occupancy column)
# and matched point counts: depth 1, 2, 3 = 80, 320, 1280 points per atom,
# one thread each, both pinned to the same core. Prints the best wall time
# of several runs of the whole process, the speed ratio, and the totals
# against freesasa's Lee-Richards value with 100 slices, and a line with the
# 320-point ratios of the large structures side by side (a structure that
# is not in tests/data is named there and left out). Then the start-up
# of both programs (--version, and protkit sasa on a one-atom file), and
# protkit's speed-up with all cores over one thread on 2btv at depth 3.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN="${PROTKIT_BIN:-$ROOT/build-bench/bin}"
DATA="$ROOT/tests/data"

if ! command -v freesasa >/dev/null; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends freesasa >&2 ||
      { apt-get update >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends freesasa >&2; }
  else
    echo "compare_freesasa: freesasa is missing; install it with: sudo apt-get install -y freesasa" >&2
    exit 0
  fi
fi
if [ ! -x "$BIN/protkit" ]; then
  echo "compare_freesasa: no protkit in $BIN (run scripts/bench, or set PROTKIT_BIN)" >&2
  exit 1
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=bench/timing.sh
source "$ROOT/bench/timing.sh"
protkit_total() { "$BIN/protkit" sasa "$1" --depth "$2" --threads 1 2>/dev/null | awk '/^total/ { print $2 }'; }
freesasa_total() { freesasa "$@" 2>/dev/null | awk '/^Total/ { print $3 }'; }

start_ours=$(best_time 40 pin "$BIN/protkit" --version)
start_theirs=$(best_time 40 pin freesasa --version)
echo "ATOM      1  N   MET A   1      27.340  24.430   2.614  1.00  9.67           N" > "$tmp/one_atom.pdb"
start_sasa=$(best_time 40 pin "$BIN/protkit" sasa "$tmp/one_atom.pdb")
awk -v a="$start_ours" -v s="$start_sasa" -v b="$start_theirs" 'BEGIN {
  printf "start-up: protkit --version %.2f ms, protkit sasa on one atom %.2f ms, freesasa --version %.2f ms", 1e3 * a, 1e3 * s, 1e3 * b
  printf " (ratios %.2fx, %.2fx)\n", b / a, b / s }'
printf '%-6s %5s %6s %9s %10s %6s %6s %11s %11s %11s %7s\n' file depth points "protkit s" "freesasa s" ratio net \
  "protkit A2" "fs SR A2" "fs LR A2" "vs LR"
summary=""  # the 320-point ratios, file by file
for name in 1ubq 3nig 2btv 4JSV; do
  pdb="$DATA/$name.pdb"
  occ="$tmp/$name.pdb"
  if [ ! -f "$pdb" ]; then
    summary="$summary, $name (no tests/data/$name.pdb)"
    continue
  fi
  "$ROOT/tests/tools/make_freesasa_reference_radii.py" < "$pdb" > "$occ"
  atoms=$(grep -c '^ATOM' "$occ")
  repeats=20
  [ "$atoms" -gt 10000 ] && repeats=7
  lr=$(freesasa_total --lee-richards --resolution=100 --radius-from-occupancy --n-threads=1 "$occ")
  for depth in 1 2 3; do
    points=$((20 * 4 ** depth))
    ours=$(best_time "$repeats" pin "$BIN/protkit" sasa "$pdb" --depth "$depth" --threads 1 --format csv)
    theirs=$(best_time "$repeats" pin freesasa --shrake-rupley --resolution="$points" --radius-from-occupancy \
      --n-threads=1 "$occ")
    total=$(protkit_total "$pdb" "$depth")
    sr=$(freesasa_total --shrake-rupley --resolution="$points" --radius-from-occupancy --n-threads=1 "$occ")
    awk -v f="$name" -v d="$depth" -v p="$points" -v a="$ours" -v b="$theirs" -v t="$total" \
      -v sr="$sr" -v lr="$lr" -v sa="$start_ours" -v sb="$start_theirs" 'BEGIN {
        net = (a > sa && b > sb) ? (b - sb) / (a - sa) : 0
        printf "%-6s %5d %6d %9.4f %10.4f %5.2fx %5.2fx %11.2f %11.2f %11.2f %+6.2f%%\n",
          f, d, p, a, b, b / a, net, t, sr, lr, 100 * (t - lr) / lr }'
    if [ "$depth" -eq 2 ] && [ "$name" != 1ubq ]; then
      summary="$summary, $name $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2fx", b / a }')"
    fi
  done
done
echo "(ratio: freesasa time / protkit time, whole programs from start to exit, on one core; net: the same"
echo " less each program's start-up; vs LR: protkit's total against freesasa's Lee-Richards total)"
echo "320 points, one core, freesasa time / protkit time: ${summary#, } (load $(cut -d' ' -f1-3 /proc/loadavg))"

# All cores against one, whole process (reading and writing included).
cores=$(nproc)
pdb="$DATA/2btv.pdb"
one=$(best_time 5 "$BIN/protkit" sasa "$pdb" --depth 3 --threads 1 --format csv)
all=$(best_time 5 "$BIN/protkit" sasa "$pdb" --depth 3 --threads "$cores" --format csv)
theirs=$(best_time 3 freesasa --shrake-rupley --resolution=1280 --radius-from-occupancy --n-threads="$cores" "$tmp/2btv.pdb")
awk -v a="$one" -v b="$all" -v c="$cores" -v f="$theirs" 'BEGIN {
  printf "2btv depth 3, %d threads: %.4f s against %.4f s on one thread, %.1fx (%.2f x cores); freesasa with %d threads %.4f s (%.2fx)\n",
    c, b, a, a / b, a / b / c, c, f, f / b }'
echo "(the machine's other work takes cores too: the speed-up is a floor)"
