#!/usr/bin/env bash
# Renumbers a model that meets every edge of the pass (bench/make_edge_model.cpp) with two
# renumber binaries, under starting numbers and increments that meet the edges of the counter,
# and fails unless the new model files and the dialogues are byte for byte the same.
#   scripts/compare_edges.sh OTHER_RENUMBER [RENUMBER]
# RENUMBER defaults to a Release build of this tree.
set -euo pipefail
other="$(readlink -f "${1:?usage: scripts/compare_edges.sh OTHER_RENUMBER [RENUMBER]}")"
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build-bench}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRENUMBER_TESTS=OFF >/dev/null
cmake --build "$build" --target renumber make_edge_model >/dev/null
ours="$(readlink -f "${2:-$build/src/renumber/renumber}")"

work="$(mktemp -d "${TMPDIR:-/tmp}/renumber-edges.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/make_edge_model" EDGE.GPS >/dev/null
"$build/bench/make_edge_model" LONG.GPS too-long >/dev/null

# Start and increment: the usual; the last plain texts and 1E+07; the exponent form's rounding;
# the stall at 16,777,216; rounded steps past 2^25; negative; down through zero; fractions;
# an increment of 0; a counter that overflows.
counters=("10 10" "9999990 1" "12345660 1" "16777200 1" "33554400 10" "-5 1" "100 -7" "0 .1" "1 .5" "7 0"
          "1E+38 1E+38")
status=0
for model in EDGE.GPS LONG.GPS; do
  for counter in "${counters[@]}"; do
    read -r start increment <<<"$counter"
    answers="$model\rNEW.GPS\r$start\r$increment\r\r"
    printf "$answers" | "$other" >THEIRS.TXT 2>&1 || true
    mv NEW.GPS THEIRS.GPS
    printf "$answers" | "$ours" >OURS.TXT 2>&1 || true
    if cmp -s OURS.GPS THEIRS.GPS 2>/dev/null || { mv NEW.GPS OURS.GPS && cmp -s OURS.GPS THEIRS.GPS; }; then
      if cmp -s OURS.TXT THEIRS.TXT; then
        echo "$model from $start by $increment: new model ($(wc -c <OURS.GPS) bytes) and dialogue identical"
      else
        echo "$model from $start by $increment: dialogues DIFFER"; status=1
      fi
    else
      echo "$model from $start by $increment: new models DIFFER"; status=1
    fi
    rm -f OURS.GPS THEIRS.GPS NEW.GPS
  done
done
exit "$status"
