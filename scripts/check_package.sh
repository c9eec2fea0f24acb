#!/usr/bin/env bash
# Builds the Debian package, lists it, unpacks it into a temporary folder and runs the
# unpacked program: its --version and one batch conversion checked against the expected model.
# Last, lintian checks the package and fails on any error or warning.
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
test -f "$unpacked/usr/share/doc/renumber/copyright"
test -f "$unpacked/usr/share/bash-completion/completions/renumber"
gzip -t "$unpacked/usr/share/doc/renumber/changelog.gz"
program="$unpacked/usr/bin/renumber"
"$program" --version
version="$(sed -n 's/^project(renumber VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ "$("$program" --version)" = "renumber $version" ]
# The changelog parses as Debian's, and its newest entry is this version's.
[ "$(dpkg-parsechangelog -l packaging/changelog -S Version)" = "$version" ]
"$program" tests/package/BARBER.GPS "$unpacked/BARBER2.GPS" > "$unpacked/report"
cmp tests/package/BARBER2.GPS "$unpacked/BARBER2.GPS"
grep -qx "$unpacked/BARBER2.GPS: note: Please Set the ZELTRAN Compatibility Setting." "$unpacked/report"
echo "package $(basename "$package"): unpacked program converts the example model as expected"
# The informational tags are shown too; only errors and warnings fail.
lintian --display-info --fail-on error,warning "$package"
echo "package $(basename "$package"): lintian finds no error and no warning"
