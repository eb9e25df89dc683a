#!/usr/bin/env bash
# Builds the fuzz targets in fuzz/ through CMake in build-fuzz (fuzz/fuzz.cmake: the core and the
# simulated machine with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for a bounded time, seeded from fuzz/corpus/<target>/. Prints executions, coverage
# and crashes per target; fails on a crash.
#
#   tools/fuzz.sh [seconds per target, default 30]
#
# CXX names the clang to use (default clang++); VORDAXIL_JOBS the build's parallel jobs.
#
# The runs start from a fixed seed (VORDAXIL_FUZZ_SEED, default 1), so that CI repeats itself;
# VORDAXIL_FUZZ_SEED=0 lets libFuzzer pick one for a longer hunt.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
build=build-fuzz
# Any clang with libFuzzer: CXX when set, else clang++.
cxx="${CXX:-clang++}"
command -v "$cxx" >/dev/null || {
    echo "fuzz: $cxx is not installed (tools/install-deps.sh installs clang and libFuzzer)" >&2
    exit 1
}
# The targets are built by CMake (fuzz/fuzz.cmake), in a build folder that holds them alone.
cmake -S . -B "$build" -DVORDAXIL_FUZZ=ON -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j"${VORDAXIL_JOBS:-$(nproc)}" >/dev/null
mkdir -p "$build/artifacts"

total_crashes=0
printf '%-16s %12s %8s %8s %8s\n' target executions coverage features crashes > "$build/summary.txt"
for target_source in fuzz/*_fuzz.cpp; do
    target=$(basename "$target_source" .cpp)
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
    log="$build/$target.log"
    status=0
    "$build/$target" -seed="${VORDAXIL_FUZZ_SEED:-1}" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" "$corpus" "${seeds[@]}" \
        >"$log" 2>&1 || status=$?
    executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    coverage=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || true)
    features=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || true)
    crashes=0
    if [ "$status" -ne 0 ]; then
        crashes=1
        echo "--- $target failed (status $status); its log, $log, ends:" >&2
        tail -30 "$log" >&2
    fi
    total_crashes=$((total_crashes + crashes))
    printf '%-16s %12s %8s %8s %8s\n' "$target" "${executions:-?}" "${coverage:-?}" "${features:-?}" "$crashes" >> "$build/summary.txt"
done
cat "$build/summary.txt"
echo "fuzzing: $seconds s per target, $total_crashes crashes"
[ "$total_crashes" -eq 0 ]
