#!/usr/bin/env bash
# Builds everything and runs every test. Extra arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/cmake_generator.sh
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRENUMBER_TESTS=ON "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
