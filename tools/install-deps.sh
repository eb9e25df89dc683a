#!/usr/bin/env bash
# The Debian packages the build and the tests need. As root it installs every missing one,
# required and optional. Otherwise it names what is missing: a missing required package stops
# here (exit 1); a missing optional one leaves out only what needs it, which tools/test.sh
# names when it skips it.
set -euo pipefail
# The build, the host tests and the DOSBox tests.
required=(cmake make g++ binutils googletest libgtest-dev dosbox zip unzip)
# The Windows program (MinGW-w64) and its tests under Wine; the Wine console test (tmux);
# fuzzing (clang with its libFuzzer run-time); the layout check (clang-format-14: the layout is
# version 14's, so the package is named with its version, which an upgrade of the system's default
# clang-format leaves in place).
optional=(g++-mingw-w64-x86-64 wine wine64 tmux clang libclang-rt-dev clang-format-14)

missing() {  # the packages among "$@" that are not installed
    local p
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || echo "$p"
    done
}
mapfile -t missing_required < <(missing "${required[@]}")
mapfile -t missing_optional < <(missing "${optional[@]}")
[ ${#missing_required[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        "${missing_required[@]}" "${missing_optional[@]}" >/dev/null
    exit 0
fi
if [ ${#missing_optional[@]} -ne 0 ]; then
    echo "Optional Debian packages not installed (what needs them is skipped): ${missing_optional[*]}" >&2
fi
if [ ${#missing_required[@]} -ne 0 ]; then
    echo "Please install these Debian packages first: ${missing_required[*]}" >&2
    exit 1
fi
