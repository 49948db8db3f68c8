#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, each on a fresh
# copy of its seed corpus (fuzz/corpus/<target>, which is never written to),
# and prints the executions of each. Fails when a target is missing or finds
# a crash, a leak, a hang or an oracle failure; the input that did it is
# left in <build>/artifacts/<target>/.
#   fuzz/run.sh <fuzz build folder> [seconds per target]
set -uo pipefail

build=${1:?usage: fuzz/run.sh <fuzz build folder> [seconds per target]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The targets that read and write files do it in a scratch folder of their
# own under TMPDIR; in memory when the machine has /dev/shm, which doubles
# their speed. Removed at the end, also after a crash.
scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/corvane-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

status=0
report=()
for seeds in "$here"/corpus/*/; do
  name=$(basename "$seeds")
  target="$build/fuzz/$name"
  if [ ! -x "$target" ]; then
    echo "fuzz: $target was not built" >&2
    status=1
    continue
  fi
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  log="$build/fuzz-$name.log"
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp "$seeds"* "$corpus"/
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -f "$here/$name.dict" ] && options+=(-dict="$here/$name.dict")

  echo "fuzz: $name for ${seconds} s"
  # libFuzzer stops itself after max_total_time; the outer limit only
  # guards against a target that no longer answers at all.
  timeout --kill-after=10 $((seconds + 120)) "$target" "${options[@]}" "$corpus" >"$log" 2>&1
  result=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
  if [ "$result" -eq 0 ]; then
    report+=("$(printf '%-16s %12s executions  ok' "$name" "${runs:-?}")")
  else
    status=1
    report+=("$(printf '%-16s %12s executions  FAILED (exit %d), see %s' "$name" "${runs:-?}" "$result" "$log")")
    grep -m 1 -E '^(oracle failed|==[0-9]+==ERROR|SUMMARY)' "$log" >&2
    ls "$artifacts"/* 2>/dev/null >&2
  fi
done

printf '%s\n' "${report[@]}"
exit "$status"
