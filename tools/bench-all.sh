#!/usr/bin/env bash
# Builds VORDAXIL and the benchmarks in build-bench (or $VORDAXIL_BUILD) and prints every figure:
# EXE size, memory left to the child and speed under DOSBox, host speed over the simulated
# machine against awk. Figures only; nothing passes or fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VORDAXIL_BUILD:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target vordaxil_exe vordaxil_dosbox_programs >/dev/null
cmake --build "$build" --target benchmarks 2>&1 | grep -v '^\[\|^Built target\|^Scanning\|^Consolidate'
