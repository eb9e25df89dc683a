#!/usr/bin/env bash
# Builds the host targets (the core over the simulated machine, its tests, the fault sweep)
# under AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs every test on the
# simulated machine there; the DOSBox tests, the Wine tests and those of the release packages are
# left to the normal build. The DOS and Windows programs are built by their own rules, untouched
# by these flags: their tests here would only repeat the normal build's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# An empty MinGW-w64 compiler: the Windows program, which no flag here reaches, is not built.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORDAXIL_MINGW_CXX= \
      -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_C_FLAGS="$sanitize" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"${VORDAXIL_JOBS:-$(nproc)}"
# The sim keeps 1 MB of memory per machine and jumps out of a run with longjmp; both are fine
# for the sanitizers, which need no options beyond a clear report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j"${VORDAXIL_JOBS:-$(nproc)}" \
      -E 'Dosbox|dosbox|ReleasePackage|WindowsPackage|/wine( |$)|^wine_harness\.'
