#!/usr/bin/env bash
# Builds the program and starts it in the current directory, where the model files are.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$top" -B "$top/build-run" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRENUMBER_TESTS=OFF >/dev/null
cmake --build "$top/build-run" --target renumber >/dev/null
exec "$top/build-run/src/renumber/renumber"
