#!/usr/bin/env bash
# Runs the demonstration (scripts/demo --built BUILD) RUNS times in a row, as
# a user runs the README's first command:
#   demo_repeated.sh ROOT BUILD RUNS SCRATCH
# Every run must end with status 0 and print what the first run printed, on
# standard output and on standard error (the name of its output folder
# aside). The demonstration runs under pipefail, so a producer whose reader
# stops early (grep ... | head) can die of SIGPIPE and fail the run now and
# then: no step may pipe into head, which is checked first, as the flaw shows
# itself only in some runs.
set -euo pipefail
root="$1" build="$2" runs="$3" scratch="$4"

# Lines of the steps that pipe into head, leaving out the commands the steps
# echo for the reader to see.
piped="$(grep -nE '\|[[:space:]]*head([[:space:]]|$)' "$root"/examples/demo.d/*.sh "$root/scripts/demo" |
  grep -vE ':[0-9]+:[[:space:]]*(echo|#)' || true)"
if [ -n "$piped" ]; then
  echo "these lines pipe into head, whose early exit can end the demonstration with SIGPIPE:" >&2
  echo "$piped" >&2
  exit 1
fi

rm -rf "$scratch"
mkdir -p "$scratch"
for run in $(seq 1 "$runs"); do
  out="$scratch/out$run"
  mkdir -p "$out"
  status=0
  DEMO_OUT="$out" "$root/scripts/demo" --built "$build" >"$scratch/stdout$run" 2>"$scratch/stderr$run" ||
    status=$?
  if [ "$status" -ne 0 ]; then
    echo "run $run of $runs ended with status $status; its standard error:" >&2
    cat "$scratch/stderr$run" >&2
    exit 1
  fi
  for stream in stdout stderr; do
    text="$(cat "$scratch/$stream$run")"
    printf '%s\n' "${text//"$out"/DEMO_OUT}" >"$scratch/$stream$run.text"
    if [ "$run" -gt 1 ] && ! cmp -s "$scratch/${stream}1.text" "$scratch/$stream$run.text"; then
      echo "run $run printed other text on $stream than run 1:" >&2
      diff "$scratch/${stream}1.text" "$scratch/$stream$run.text" >&2 || true
      exit 1
    fi
  done
done
echo "$runs runs of the demonstration, each with status 0 and the same output ($(wc -l <"$scratch/stdout1.text") lines)"
