#!/usr/bin/env bash
# Installs what is missing, builds OLVEN, compiles the bundled example and
# opens it in the simulator.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-debian.sh
# Every option explicitly: test.sh builds its normal pass in build/ as well,
# with the tests on; the code is compiled alike, so neither rebuilds it.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLVEN_BUILD_TESTS=OFF -DOLVEN_BUILD_BENCHMARKS=OFF \
  -DOLVEN_SANITIZE=OFF -DOLVEN_TSAN=OFF -DOLVEN_FUZZ=OFF
cmake --build build -j"$(nproc)"

build/bin/OlvenComp examples/edge_detect.ovs 1
simulation=examples/edge_detect.olven

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/OlvenSim "$simulation"
fi

# Without a display, show that the simulation opens on a virtual one.
echo "No display: opening $simulation in OlvenSim on a virtual display for 10 seconds."
status=0
timeout 10 xvfb-run -a build/bin/OlvenSim "$simulation" || status=$?
if [ "$status" -ne 124 ] && [ "$status" -ne 0 ]; then
  echo "OlvenSim ended with status $status" >&2
  exit "$status"
fi
echo "OlvenSim opened the simulation."
