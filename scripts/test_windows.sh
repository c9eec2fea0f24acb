#!/usr/bin/env bash
# Cross-builds renumber.exe and every test for 64-bit Windows with MinGW-w64, runs the tests
# under Wine, in a prefix of the build tree's own (build-win/wine-prefix), and checks the zip.
# Needs the Debian packages g++-mingw-w64-x86-64-posix, wine, tmux, groff-base and unzip, and
# the POSIX build in build/ (scripts/test.sh), whose program the Windows one is compared with.
# Extra arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/cmake_generator.sh
build="${BUILD_DIR:-build-win}"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DRENUMBER_TESTS=ON "$@"
# The prefix's wineserver is stopped however the tests end.
trap '"$build/wine-run" --stop' EXIT
cmake --build "$build"
x86_64-w64-mingw32-objdump -p "$build/src/renumber/renumber.exe" | sed -n 's/^\tDLL Name: /renumber.exe needs /p'
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
BUILD_DIR="$build" scripts/check_windows_package.sh
