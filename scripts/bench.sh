#!/usr/bin/env bash
# The pipeline benchmark in one command: builds Release, writes two models of 100 MB of
# different mixes and one of two lines into a temporary directory, and times renumber on each
# against the least work any renumbering must do (bench/renumber_floor), a copy through user
# space (dd bs=64K), cat and awk; and the batch form on a model whose every line meets a
# reminder against the same model without reminder words. It prints the figures, the ratios
# and each target with whether it is met. RUNS sets the timed runs of each command on the
# large models (7, at least 5 for the targets), START_UP_RUNS those on the two-line model (101); RENUMBER names
# the binary to time instead of this tree's; BASELINE names another renumber binary whose new
# models and dialogues on the large models must be byte for byte the same.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build-bench}"
runs="${RUNS:-7}"
startUpRuns="${START_UP_RUNS:-101}"
. "$top/scripts/cmake_generator.sh"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRENUMBER_TESTS=OFF >/dev/null
cmake --build "$build" --target renumber renumber_floor make_model pipeline_bench >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/renumber-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')"
echo "awk is $(readlink -f "$(command -v awk)"), dd is $(readlink -f "$(command -v dd)"); temporary directory $work"
echo

bench=(--renumber "${RENUMBER:-$build/src/renumber/renumber}" --floor "$build/bench/renumber_floor")
summary=()
# name, make_model's arguments before BYTES and OUTPUT
for kind in "first:" "second:--reminders"; do
  name="${kind%%:*}"
  model="$work/M${name^^}.GPS"
  "$build/bench/make_model" ${kind#*:} 100000000 "$model" >/dev/null
  args=("${bench[@]}" --model "$model" --runs "$runs")
  if [ -n "${BASELINE:-}" ]; then args+=(--baseline "$BASELINE"); fi
  out="$("$build/bench/pipeline_bench" "${args[@]}")"
  echo "$out"
  echo
  while IFS= read -r line; do summary+=("$name 100 MB model: $line"); done < <(grep -e '(target' -e 'held to no target' -e '^compared' <<<"$out")
  rm -f "$work"/*.GPS
done

# The batch form on a model whose every line meets a reminder, against the same model with
# the reminder words changed, so that it holds none.
awk 'BEGIN { for (i = 0; i < 1000000; i++)
  printf "G FUNCTION RN1,D3\r\nTRANSFER .25,,AWAY\r\nV1 VARIABLE X1+5*Q2\r\nRMULT 377,8779\r\n" }' >"$work/EVERY.GPS"
sed 's/FUNCTION/FUNCTIOX/; s/TRANSFER/TRANSFEX/; s/VARIABLE/VARIABLX/; s/RMULT/RMULX/' "$work/EVERY.GPS" \
  >"$work/PLAIN.GPS"
out="$("$build/bench/pipeline_bench" --renumber "$build/src/renumber/renumber" --model "$work/EVERY.GPS" \
  --plain "$work/PLAIN.GPS" --runs "$runs")"
rm -f "$work"/*.TXT
echo "$out"
echo
while IFS= read -r line; do summary+=("every line a reminder: $line"); done < <(grep '(target' <<<"$out")
rm -f "$work"/*.GPS

model="$work/TWO.GPS"
printf '10 GENERATE 5\r\n20 TERMINATE 1\r\n' >"$model"
out="$("$build/bench/pipeline_bench" "${bench[@]}" --model "$model" --runs "$startUpRuns" --start-up)"
echo "$out"
echo
while IFS= read -r line; do summary+=("two-line model: $line"); done < <(grep '(target' <<<"$out")

printf '%s\n' "${summary[@]}"
