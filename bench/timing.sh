# shellcheck shell=bash
# Timing helpers shared by the bench/compare_*.sh scripts (sourced, not run).
#
# core: one core for the single-thread figures (the last one the process
# may use); pin COMMAND...: runs it on that core when taskset is there.
core=$(taskset -pc $$ 2>/dev/null | sed 's/.*: //; s/.*[,-]//')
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
