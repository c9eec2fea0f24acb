#!/usr/bin/env bash
# Fuzzes every libFuzzer target for SECONDS each under AddressSanitizer and
# UndefinedBehaviorSanitizer, after replaying the seed inputs and the inputs that once broke a
# target. Fails on any finding; the input that broke a target is left in
# build-fuzz/findings/<target>/ (keep it under fuzz/regressions/<target>/ as a regression test).
#   scripts/fuzz.sh SECONDS
set -euo pipefail
seconds="${1:?usage: scripts/fuzz.sh SECONDS}"
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build-fuzz}"
jobs="${FUZZ_JOBS:-$(nproc)}"
. "$top/scripts/cmake_generator.sh"

# The code needs std::source_location, which clang has from version 15 on; FUZZ_CXX names one.
probe='#include <source_location>
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) {
  return static_cast<int>(std::source_location::current().line()) * 0;
}'
fits() {
  "$1" -std=c++20 -fsanitize=fuzzer,address,undefined -x c++ - -o /dev/null <<<"$probe" >/dev/null 2>&1
}
cxx="${FUZZ_CXX:-}"
if [ -z "$cxx" ]; then
  for candidate in clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++; do
    if command -v "$candidate" >/dev/null 2>&1 && fits "$candidate"; then cxx="$candidate"; break; fi
  done
fi
if [ -z "$cxx" ]; then
  echo "fuzz.sh: needs clang 15 or later with libFuzzer (on Debian: apt-get install clang-16 libclang-rt-16-dev)" >&2
  exit 1
fi
cc="${cxx/clang++/clang}"
echo "== fuzzing with $("$cxx" --version | head -n 1)"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DRENUMBER_FUZZ=ON -DRENUMBER_TESTS=ON >/dev/null
cmake --build "$build" --target fuzz_targets

echo "== replaying the seed and regression inputs"
ctest --test-dir "$build" -R '^fuzz_' --output-on-failure

# Inputs stay short; the file-service targets widen repeat marks into lines near the longest.
targets=(number_rules text_rules line_reader pass whole_lines key_decoder file_name)

status=0
pids=()
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$corpus" "$findings"
  if [ -d "$top/fuzz/corpus/$name" ]; then cp -n "$top/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true; fi
  # A target's dictionary, when it has one, names the words it treats specially.
  dictionary=()
  if [ -f "$top/fuzz/$name.dict" ]; then dictionary=(-dict="$top/fuzz/$name.dict"); fi
  "$build/fuzz/fuzz_$name" "$corpus" "${dictionary[@]}" -max_total_time="$seconds" -max_len=4096 \
    -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
    >"$build/findings/$name.log" 2>&1 &
  pids+=($!)
  # Run at most $jobs targets at a time.
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
done

for i in "${!targets[@]}"; do
  name="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$name.log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz_$name: no finding in ${seconds}s ($runs runs)"
  else
    status=1
    echo "fuzz_$name: FINDING, input kept in $build/findings/$name/"
    tail -n 40 "$build/findings/$name.log"
  fi
done
exit "$status"
