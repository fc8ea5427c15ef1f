#!/usr/bin/env bash
# Installs what is missing, builds OLVEN and runs every test, first in a
# normal build, then in a build with AddressSanitizer and UBSan. The GUI
# tests draw on a virtual X display started here.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-debian.sh
jobs="$(nproc)"

# A private virtual display for the windows the tests create.
display_number=$((90 + RANDOM % 500))
while [ -e "/tmp/.X${display_number}-lock" ]; do
  display_number=$((display_number + 1))
done
Xvfb ":${display_number}" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=":${display_number}"
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display_number}" ] && break
  sleep 0.1
done

run_suite() {
  local dir="$1"; shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300
}

run_suite build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  run_suite build-asan -DOLVEN_SANITIZE=ON -DOLVEN_BUILD_BENCHMARKS=OFF
