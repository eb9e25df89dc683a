#!/usr/bin/env bash
# Builds everything (VORDAXIL.EXE, the DOS test programs, the host tests) and runs all tests:
# the simulated machine's and DOSBox's.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
cmake --build build --target release
ctest --test-dir build --output-on-failure -j"$(nproc)"
# Reliability: a short soak in DOSBox, the fuzz targets briefly, the sim tests under sanitizers.
tools/soak.sh 50
tools/fuzz.sh 30
tools/sanitize.sh
