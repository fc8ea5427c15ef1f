#!/usr/bin/env bash
# Installs what is missing, builds OLVEN and runs every test in three passes:
#   build/       the normal build; the benchmarks are built, not run;
#   build-asan/  AddressSanitizer and UBSan, also replaying every fuzz corpus;
#   build-tsan/  ThreadSanitizer, only the tests labelled "threads".
# Each pass sets every option it relies on, so a folder configured otherwise
# (run.sh turns the tests off in build/) cannot make it run nothing, and
# ctest fails when it finds no test. The GUI tests draw on a virtual X
# display started here.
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

configure() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLVEN_BUILD_TESTS=ON -DOLVEN_FUZZ=OFF "$@"
}

run_tests() {
  local dir="$1"; shift
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j"$jobs" --timeout 300 "$@"
}

configure build -DOLVEN_BUILD_BENCHMARKS=ON -DOLVEN_SANITIZE=OFF -DOLVEN_TSAN=OFF
cmake --build build -j"$jobs"
run_tests build

# The sanitizer passes need only line tables for their reports, which
# compiles much faster than full debug information.
line_tables=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

configure build-asan -DOLVEN_BUILD_BENCHMARKS=OFF -DOLVEN_SANITIZE=ON -DOLVEN_TSAN=OFF "${line_tables[@]}"
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  run_tests build-asan

configure build-tsan -DOLVEN_BUILD_BENCHMARKS=OFF -DOLVEN_SANITIZE=OFF -DOLVEN_TSAN=ON "${line_tables[@]}"
cmake --build build-tsan -j"$jobs" --target olven_thread_tests
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1" \
  run_tests build-tsan -L threads
