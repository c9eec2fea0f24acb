#!/usr/bin/env bash
# Builds the Windows zip in the Windows build (BUILD_DIR, build-win unless told), lists it,
# unpacks it into a temporary folder and runs the unpacked renumber.exe under Wine on the
# README's example: its --version, and the conversion and report checked against the expected.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-win}"
build_abs="$(readlink -f "$build")"
cmake --build "$build" --target package
version="$(sed -n 's/^project(renumber VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
zip="$build/renumber-$version-win64.zip"
unzip -l "$zip"
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked"
folder="$unpacked/renumber-$version-win64"
[ "$(cd "$folder" && ls | sort | tr '\n' ' ')" = "LICENSE README.md renumber.exe renumber.txt " ]
# The manual page as plain text: no escape sequence, no overstriking, CR LF line ends.
grep -q "^NAME" "$folder/renumber.txt"
! grep -q $'\x1b\|\x08' "$folder/renumber.txt"
[ "$(grep -c $'\r$' "$folder/renumber.txt")" -eq "$(wc -l < "$folder/renumber.txt")" ]
[ "$("$build/wine-run" "$folder/renumber.exe" --version)" = "renumber $version" ]
cp tests/package/BARBER.GPS "$unpacked/"
(cd "$unpacked" && "$build_abs/wine-run" "$folder/renumber.exe" BARBER.GPS BARBER2.GPS > report)
cmp tests/package/BARBER2.GPS "$unpacked/BARBER2.GPS"
diff - "$unpacked/report" <<'END'
BARBER2.GPS:4: note: Random FUNCTION detected. See Instructions.
BARBER2.GPS:7: note: See Instructions for Fractional Mode TRANSFERs.
BARBER2.GPS: note: Please Set the ZELTRAN Compatibility Setting.
END
echo "zip $(basename "$zip"): the unpacked program converts the README's example as expected"
