#!/usr/bin/env bash
# The pipeline benchmark in one command: builds Release, writes a 10 MB and a 100 MB model into
# a temporary directory, and times renumber on each against a copy through user space
# (dd bs=64K), cat and awk, printing the figures and the ratios. RUNS sets the timed runs of
# each command (7, at least 5 for the targets); BASELINE names another renumber binary whose
# new model and dialogue on the 100 MB model must be byte for byte the same.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build-bench}"
runs="${RUNS:-7}"
. "$top/scripts/cmake_generator.sh"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRENUMBER_TESTS=OFF >/dev/null
cmake --build "$build" --target renumber make_model pipeline_bench >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/renumber-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')"
echo "awk is $(readlink -f "$(command -v awk)"), dd is $(readlink -f "$(command -v dd)"); temporary directory $work"
echo

summary=()
for size in 10 100; do
  model="$work/M$size.GPS"
  "$build/bench/make_model" "$((size * 1000000))" "$model" >/dev/null
  args=(--renumber "$build/src/renumber/renumber" --model "$model" --runs "$runs")
  if [ "$size" = 100 ] && [ -n "${BASELINE:-}" ]; then
    args+=(--baseline "$BASELINE")
  fi
  out="$("$build/bench/pipeline_bench" "${args[@]}")"
  echo "$out"
  echo
  summary+=("$size MB model: $(grep -o 'peak resident memory [0-9.]* MiB' <<<"$out")")
  rm -f "$work"/*.GPS
done
printf 'renumber, %s\n' "${summary[@]}"
