#!/usr/bin/env bash
# Installs what is missing, builds OLVEN and compiles the bundled example;
# opens the result in the simulator when the simulator is built.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup-debian.sh
cmake -S . -B build -DOLVEN_BUILD_TESTS=OFF -DOLVEN_BUILD_BENCHMARKS=OFF
cmake --build build -j"$(nproc)"

example=examples/edge_detect.ovs
build/bin/OlvenComp "$example" 0
if [ -x build/bin/OlvenSim ]; then
  build/bin/OlvenSim "${example%%.*}.olven"
fi
