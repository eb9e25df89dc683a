#!/usr/bin/env bash
# Checks the layout of the C++ files (tools/check-format.sh), builds everything (VORDAXIL.EXE, the
# Windows program, the DOS and Windows test programs, the host tests, the release packages) and
# runs all tests: on the simulated machine, in DOSBox and under Wine; then a short soak in
# DOSBox, the fuzz targets briefly and the sim tests under sanitizers.
#
# What needs an optional package (tools/install-deps.sh: MinGW-w64, Wine, tmux, clang with
# libFuzzer, clang-format) is skipped where it is missing, and named at the end. As root the packages are
# installed first and nothing may be skipped, so that CI (which runs as root) runs everything;
# VORDAXIL_REQUIRE_ALL=1 asks the same of any user, VORDAXIL_REQUIRE_ALL=0 lets root skip.
# VORDAXIL_JOBS: parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${VORDAXIL_JOBS:-$(nproc)}"
require_all="${VORDAXIL_REQUIRE_ALL:-$([ "$(id -u)" -eq 0 ] && echo 1 || echo 0)}"
tools/install-deps.sh

have() { command -v "$1" >/dev/null 2>&1; }
# Whether clang can build a libFuzzer target here (tools/fuzz.sh's compiler).
fuzzer_works() {
    local cxx="${CXX:-clang++}" probe ok=1
    have "$cxx" || return 1
    probe=$(mktemp -d)
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
        > "$probe/probe.cpp"
    "$cxx" -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 && ok=0
    rm -rf "$probe"
    return $ok
}

skipped=()
skip() {
    skipped+=("$1")
    echo "test.sh: will skip $1" >&2
}
have x86_64-w64-mingw32-g++ ||
    skip "the Windows program, its package and its tests (x86_64-w64-mingw32-g++ not found)"
have wine || skip "the tests under Wine (wine not found)"
have tmux || skip "the Wine console tests (tmux not found)"
fuzzer_works || skip "fuzzing (${CXX:-clang++} with libFuzzer not found)"
# The layout first: a file that does not follow .clang-format fails the run at once.
format_status=0
tools/check-format.sh || format_status=$?
[ "$format_status" -eq 2 ] && skip "the layout check (clang-format 14 not found)"
[ "$format_status" -eq 0 ] || [ "$format_status" -eq 2 ] || {
    echo "test.sh: files above do not follow .clang-format (tools/check-format.sh --fix)" >&2
    exit 1
}
if [ ${#skipped[@]} -ne 0 ] && [ "$require_all" = 1 ]; then
    echo "test.sh: everything must run here (root or VORDAXIL_REQUIRE_ALL=1), but:" >&2
    printf '  %s\n' "${skipped[@]}" >&2
    exit 1
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
cmake --build build --target release
junit=$(mktemp)
trap 'rm -f "$junit"' EXIT
ctest --test-dir build --output-on-failure -j"$jobs" --output-junit "$junit"
grep -q '<testcase ' "$junit" || {
    echo "test.sh: ctest left no record of its tests in $junit" >&2
    exit 1
}
# The tests that skipped themselves, one a line: the name, a tab, the reason the test gave (the
# line after GoogleTest's "Skipped"), read from ctest's JUnit record. A shared table with no row
# that a machine can express is skipped there by design; any other reason means that something
# which should have run here did not.
skips() {
    awk '
        /<testcase / {
            name = $0
            sub(/.*<testcase name="/, "", name)
            sub(/".*/, "", name)
            sub(/ +# .*/, "", name)
            skipped = 0; want = 0; given = 0
        }
        want { print name "\t" $0; want = 0; given = 1 }
        /<skipped/ { skipped = 1 }
        skipped && /: Skipped$/ { want = 1 }
        /<\/testcase>/ && skipped && !given { print name "\t(no reason given)" }
    ' "$junit" | sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&apos;/'/g" -e 's/&amp;/\&/g'
}
mapfile -t skipped_tests < <(skips | cut -f1)
skip_reasons() { skips | cut -f2-; }
unexpected=$(skip_reasons | grep -v 'can express no row of this table' || true)
if [ -n "$unexpected" ] && [ "$require_all" = 1 ]; then
    echo "test.sh: tests skipped, but everything must run here; the reasons:" >&2
    echo "$unexpected" | sort | uniq -c >&2
    exit 1
fi

# Reliability: a short soak in DOSBox, the fuzz targets briefly, the sim tests under sanitizers.
tools/soak.sh 50
if fuzzer_works; then
    VORDAXIL_JOBS="$jobs" tools/fuzz.sh 30
fi
VORDAXIL_JOBS="$jobs" tools/sanitize.sh

if [ ${#skipped[@]} -eq 0 ] && [ ${#skipped_tests[@]} -eq 0 ]; then
    echo "test.sh: everything ran, nothing skipped"
else
    echo "test.sh: passed, but skipped:"
    if [ ${#skipped[@]} -ne 0 ]; then printf '  %s\n' "${skipped[@]}"; fi
    if [ ${#skipped_tests[@]} -ne 0 ]; then
        echo "  ${#skipped_tests[@]} tests: ${skipped_tests[*]}"
        echo "  because (how many times each reason was given):"
        skip_reasons | sort | uniq -c | sed 's/^ */    /'
    fi
fi
