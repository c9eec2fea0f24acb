#!/usr/bin/env bash
# Builds the program and starts it in the current directory, where the model files are.
# Arguments go to the program (scripts/run.sh --help).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
. "$top/scripts/cmake_generator.sh"
build="$top/build-run"
binary="$build/src/renumber/renumber"
if [ ! -x "$binary" ]; then
  echo "run.sh: building renumber for the first time, which takes a little while..." >&2
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRENUMBER_TESTS=OFF >/dev/null
cmake --build "$build" --target renumber >/dev/null
exec "$binary" "$@"
