# shellcheck shell=bash
# Timing helpers shared by the bench/compare_*.sh scripts (sourced, not run).
#
# core: one core for the single-thread figures, the least busy of those
# the process may use over half a second (on a shared machine another
# program's work on the same core would be timed too; the last core when
# /proc/stat cannot tell); pin COMMAND...: runs it on that core when
# taskset is there.
least_busy_core() {
  local allowed
  allowed=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //') || return 0
  [ -n "$allowed" ] && [ -r /proc/stat ] || return 0
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 0.5
  after=$(grep '^cpu[0-9]' /proc/stat)
  # Busy share per core from the two samples (idle and iowait are not
  # busy), among the allowed list "0-3,8,10-11".
  awk -v allowed="$allowed" -v before="$before" -v after="$after" 'BEGIN {
    n = split(allowed, parts, ",")
    for (i = 1; i <= n; i++) {
      m = split(parts[i], range, "-")
      for (c = range[1]; c <= range[m]; c++) ok[c] = 1
    }
    split(before, b, "\n")
    split(after, a, "\n")
    for (i in b) {
      split(b[i], f, " ")
      t = 0
      for (k = 2; k in f; k++) t += f[k]
      tb[f[1]] = t
      ib[f[1]] = f[5] + f[6]
    }
    for (i in a) {
      split(a[i], f, " ")
      t = 0
      for (k = 2; k in f; k++) t += f[k]
      c = substr(f[1], 4) + 0
      if (!(c in ok) || !(f[1] in tb) || t <= tb[f[1]]) continue
      busy = 1 - (f[5] + f[6] - ib[f[1]]) / (t - tb[f[1]])
      if (best == "" || busy < least) { best = c; least = busy }
    }
    if (best != "") print best
  }'
}
core=$(least_busy_core)
[ -n "$core" ] || core=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //; s/.*[,-]//')
pin() { if command -v taskset >/dev/null && [ -n "$core" ]; then taskset -c "$core" "$@"; else "$@"; fi; }

now() { date +%s%N; }
# best_time REPEATS COMMAND...: the shortest wall time of the runs, in seconds.
best_time() {
  local repeats="$1" best="" t0 t1 dt i; shift
  for ((i = 0; i < repeats; i++)); do
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    dt=$((t1 - t0))
    if [ -z "$best" ] || [ "$dt" -lt "$best" ]; then best=$dt; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}
