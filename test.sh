#!/usr/bin/env bash
# Installs what is missing, builds OLVEN and runs every test, first in a
# normal build, then in a build with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-debian.sh
jobs="$(nproc)"

run_suite() {
  local dir="$1"; shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300
}

run_suite build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DOLVEN_SANITIZE=ON -DOLVEN_BUILD_BENCHMARKS=OFF
