#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UBSan) in build-fuzz/ and runs each for the given number of seconds
# (default 60), one after another, or only the targets named after it:
#
#   scripts/fuzz.sh [seconds] [target...]      e.g. scripts/fuzz.sh 600 ppm_image
#
# Each target starts from its seeds in fuzz/corpus/<target>/ and grows a
# working corpus in build-fuzz/corpus/<target>/. An input that breaks a
# target is copied into fuzz/corpus/<target>/, so that test.sh replays it
# from then on; the script ends with status 1 when there was one.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
build=build-fuzz

# libFuzzer comes with clang's run-time libraries.
scripts/setup-debian.sh clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOLVEN_FUZZ=ON -DOLVEN_SANITIZE=OFF -DOLVEN_TSAN=OFF \
  -DOLVEN_BUILD_TESTS=OFF -DOLVEN_BUILD_BENCHMARKS=OFF >/dev/null
# The targets, and the runnable tree the compiler and loader targets use.
cmake --build "$build" -j"$(nproc)" --target olven_fuzz_targets refcore olven2qnet olven2webcam

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for folder in fuzz/corpus/*/; do
    targets+=("$(basename "$folder")")
  done
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
found=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== $target: ${seconds}s"
  status=0
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -artifact_prefix="$findings/" -print_final_stats=1 \
    "$corpus" "fuzz/corpus/$target" >"$build/fuzz-$target.log" 2>&1 || status=$?
  grep -E "^(stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY)" \
    "$build/fuzz-$target.log" || true
  for finding in "$findings"/*; do
    [ -e "$finding" ] || continue
    mv "$finding" "fuzz/corpus/$target/"
    echo "finding: fuzz/corpus/$target/$(basename "$finding")"
    found=1
  done
  if [ "$status" -ne 0 ]; then
    echo "$target stopped with status $status; see $build/fuzz-$target.log"
    found=1
  fi
done
exit "$found"
