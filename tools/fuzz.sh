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
#
# What a run finds is kept: each input that broke a property lies in build-fuzz/artifacts/ as
# <target>-crash-<hash> (or -timeout-, -leak-), and the run ends by naming each. To turn one into
# a lasting check:
#   1. build-fuzz/<target> build-fuzz/artifacts/<file> runs that input alone and prints the
#      property it breaks; mend the fault.
#   2. Keep the input as a seed, under a name that says what it holds (lower case, "_" between
#      words, as its neighbours): cp build-fuzz/artifacts/<file> fuzz/corpus/<target>/<name>.
#      Every later run starts from it, so the fault cannot come back unseen.
#   3. Write what it shows as a row of the table of cases beside its neighbours
#      (tests/harness/case.h; a row runs on every machine that can express it), in the test
#      file of the target's area; the first lines of each fuzz/<target>.cpp say how the input's
#      bytes are laid out:
#        batch_file_fuzz    the batch file's bytes and the tag: Case::files and Case::tail, in
#                           tests/script_bytes_tests.cpp or tests/section_and_launch_tests.cpp
#        command_tail_fuzz  the tail area: Case::tail, in tests/command_line_tests.cpp (a tail of
#                           over 126 bytes only DOSBox cannot lay: on_sim, or
#                           tests/reliability/tail_area_test.cpp)
#        environment_fuzz   the environment strings: Case::env, in tests/launch_tests.cpp
#        full_name_fuzz     a name given to an open: tests/files_full_name_test.cpp, or a row of
#                           tests/open_errors_tests.cpp for the whole tool
#        path_search_fuzz   PATH's value: Case::env, in tests/path_search_tests.cpp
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
failed_targets=()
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
        failed_targets+=("$target")
        echo "--- $target failed (status $status); its log, $log, ends:" >&2
        tail -30 "$log" >&2
    fi
    total_crashes=$((total_crashes + crashes))
    printf '%-16s %12s %8s %8s %8s\n' "$target" "${executions:-?}" "${coverage:-?}" "${features:-?}" "$crashes" >> "$build/summary.txt"
done
cat "$build/summary.txt"
echo "fuzzing: $seconds s per target, $total_crashes crashes"
[ "$total_crashes" -eq 0 ] && exit 0
# What was found, and the way from an input to a seed and a row (see the top of this file).
echo "inputs found; for each: reproduce, mend, keep as a seed, add a table row:"
for target in "${failed_targets[@]}"; do
    for found in "$build/artifacts/$target-"*; do
        [ -e "$found" ] || continue
        echo "  $found"
        echo "    reproduce:  $build/$target $found"
        echo "    keep:       cp $found fuzz/corpus/$target/<what_it_holds>"
        echo "    a row:      in the test file the top of tools/fuzz.sh names for $target"
    done
done
exit 1
