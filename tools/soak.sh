#!/usr/bin/env bash
# The soak: the whole job (VORDAXIL B[RUN], its script copied, the command interpreter run, the
# section's interpreter CHILD.COM started by it) run many times in one DOSBox start. The first
# and the last runs go through RUNCASE.COM, which records the vectors and the Ctrl-Break state
# around them; CHILD.COM records the largest free memory block at every run. Prints the runs and
# the drift between the first run and the last; fails when anything drifted or a run is missing.
# The work is done by the build's dosbox_soak (tests/dosbox/dosbox_soak.cpp).
#
#   tools/soak.sh [runs, default 1000] [build folder, default build]
#
# VORDAXIL_EXE, VORDAXIL_RUNCASE and VORDAXIL_CHILD name other programs than the build's.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000}"
build="${2:-build}"
driver="$build/dosbox_soak"
[ -x "$driver" ] || { echo "soak: $driver is missing (build first: cmake --build $build)" >&2; exit 1; }
exec "$driver" "$runs"
