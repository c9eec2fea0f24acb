#!/usr/bin/env bash
# Builds the Debian package, lists it, unpacks it into a temporary folder and runs the
# unpacked program: its --version and one batch conversion checked against the expected model.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/cmake_generator.sh
build="${BUILD_DIR:-build-package}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRENUMBER_TESTS=OFF
cmake --build "$build" --target package
package="$(ls "$build"/renumber_*.deb)"
dpkg-deb -c "$package"
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg -x "$package" "$unpacked"
test -f "$unpacked/usr/share/man/man1/renumber.1.gz"
gzip -t "$unpacked/usr/share/man/man1/renumber.1.gz"
program="$unpacked/usr/bin/renumber"
"$program" --version
version="$(sed -n 's/^project(renumber VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ "$("$program" --version)" = "renumber $version" ]
"$program" tests/package/BARBER.GPS "$unpacked/BARBER2.GPS" > "$unpacked/report"
cmp tests/package/BARBER2.GPS "$unpacked/BARBER2.GPS"
grep -qx "$unpacked/BARBER2.GPS: Please Set the ZELTRAN Compatibility Setting." "$unpacked/report"
echo "package $(basename "$package"): unpacked program converts the example model as expected"
