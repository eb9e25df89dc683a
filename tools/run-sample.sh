#!/usr/bin/env bash
# Builds VORDAXIL.EXE and runs it in headless DOSBox: first with nothing after its name (the
# usage screen), then with /? (the help), then through the sample batch file examples/SAMPLE.BAT;
# shows what each printed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B "${VORDAXIL_BUILD:-build}" -DCMAKE_BUILD_TYPE=Release >/dev/null
# The build's own lines only when it fails, and then all of them.
if ! build_log=$(cmake --build "${VORDAXIL_BUILD:-build}" -j"$(nproc)" --target vordaxil_exe 2>&1); then
    echo "$build_log" >&2
    echo "run-sample.sh: the build of VORDAXIL.EXE failed" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "${VORDAXIL_BUILD:-build}/VORDAXIL.EXE" examples/SAMPLE.BAT "$work/"
tools/dosbox-run.sh "$work" "VORDAXIL > USAGE.TXT" "VORDAXIL /? > HELP.TXT" "COMMAND /C SAMPLE.BAT > JOB.TXT"
echo "--- VORDAXIL (no arguments):"
tr -d '\r' < "$work/USAGE.TXT"
echo "--- VORDAXIL /?:"
tr -d '\r' < "$work/HELP.TXT"
echo "--- SAMPLE.BAT:"
tr -d '\r' < "$work/JOB.TXT"
if [ -f "$work/VORDAX.OUT" ]; then
    echo "--- C:\\VORDAX.OUT:"
    tr -d '\r' < "$work/VORDAX.OUT"
fi
