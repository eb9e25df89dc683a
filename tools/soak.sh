#!/usr/bin/env bash
# The soak: the whole job (VORDAXIL B[RUN], its script copied, the command interpreter run, the
# section's interpreter CHILD.COM started by it) run many times in one DOSBox start. The first
# and the last runs go through RUNCASE.COM, which records the vectors and the Ctrl-Break state
# around them; CHILD.COM records the largest free memory block at every run. Prints the runs and
# the drift between the first run and the last; fails when anything drifted or a run is missing.
#
#   tools/soak.sh [runs, default 1000] [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000}"
build="${2:-build}"
exe="${VORDAXIL_EXE:-$build/VORDAXIL.EXE}"
runcase="${VORDAXIL_RUNCASE:-$build/dosbox_tools/RUNCASE.COM}"
child="${VORDAXIL_CHILD:-$build/dosbox_tools/CHILD.COM}"
for f in "$exe" "$runcase" "$child"; do
    [ -f "$f" ] || { echo "soak: $f is missing (build first: cmake --build $build)" >&2; exit 1; }
done
command -v dosbox >/dev/null || { echo "soak: dosbox is not installed" >&2; exit 1; }
[ "$runs" -ge 2 ] || { echo "soak: at least 2 runs" >&2; exit 1; }

work=$(mktemp -d /tmp/vordaxil-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/C" "$work/D"
cp "$exe" "$work/C/VORDAXIL.EXE"
cp "$child" "$work/C/CHILD.COM"
cp "$runcase" "$work/D/RUNCASE.COM"

python3 - "$work" "$runs" <<'PY'
import struct, sys
work, runs = sys.argv[1], int(sys.argv[2])
# A script of a few kilobytes, run by CHILD.COM through the command interpreter.
lines = ["@echo off", "[RUN]", "INTERPRETER=C:\\CHILD.COM", "OPTIONS=/E0"]
lines += ["echo soak script line %03d of a longer script" % k for k in range(100)]
lines += ["[ENDSCRIPT]", "after the section"]
open(work + "/C/B.BAT", "wb").write(("\r\n".join(lines) + "\r\n").encode())
# RUNCASE's case: Ctrl-Break checking switched on first, no screen set-up, no keys, no rows.
tail = b" B[RUN]"
case = struct.pack("<BBBBBBBBH", 1, 3, 7, 0, 0, 0, 0, len(tail), 0) + tail
for n in (1, 2):
    open(work + "/D/CASE%d.IN" % n, "wb").write(case)
bat = ["@ECHO OFF", "D:\\RUNCASE 1 > D:\\FIRST.OUT"]
bat += ["C:\\VORDAXIL B[RUN] > NUL"] * (runs - 2)
bat += ["D:\\RUNCASE 2 > D:\\LAST.OUT"]
open(work + "/D/SOAK.BAT", "wb").write(("\r\n".join(bat) + "\r\n").encode())
PY

cat > "$work/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[render]
frameskip=10
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
MOUNT C "$work/C"
MOUNT D "$work/D"
C:
CALL D:\\SOAK.BAT
exit
CONF
started=$(date +%s)
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 $((60 + runs)) \
    dosbox -conf "$work/dosbox.conf" -noconsole -exit >"$work/dosbox.log" 2>&1 || true
seconds=$(( $(date +%s) - started ))

python3 - "$work" "$runs" "$seconds" <<'PY'
import struct, sys
work, runs, seconds = sys.argv[1], int(sys.argv[2]), sys.argv[3]
problems = []
expected_script = "".join("echo soak script line %03d of a longer script\r\n" % k for k in range(100)).encode()
# CHILD.LOG: one record per run (tools/dosbox/child.S).
log = open(work + "/C/CHILD.LOG", "rb").read() if __import__("os").path.exists(work + "/C/CHILD.LOG") else b""
records, at = [], 0
while at + 2 <= len(log):
    n = struct.unpack_from("<H", log, at)[0]; at += 2 + n
    m = struct.unpack_from("<H", log, at)[0]; at += 2
    script = log[at:at + m] if m != 0xFFFF else None; at += 0 if m == 0xFFFF else m
    largest, code = struct.unpack_from("<HB", log, at); at += 3
    if script != expected_script: problems.append("run %d: the interpreter found another script" % (len(records) + 1))
    records.append(largest)
if len(records) != runs:
    problems.append("%d of %d runs reached the interpreter" % (len(records), runs))
vectors = (0x00, 0x04, 0x08, 0x09, 0x1C, 0x24, 0xEF, 0xF0)
def result(n):
    try:
        res = open(work + "/D/CASE%d.RES" % n, "rb").read()
    except OSError:
        problems.append("CASE%d.RES missing" % n); return None
    r = {"exec_failed": res[4], "exit": res[8], "break_before": res[10], "break_after": res[11],
         "before": struct.unpack_from("<9I", res, 28), "after": struct.unpack_from("<9I", res, 64)}
    if r["exec_failed"]: problems.append("run %d: RUNCASE could not start the tool" % n)
    if r["exit"] != 0: problems.append("run %d: exit code %d" % (n, r["exit"]))
    return r
first, last = result(1), result(2)
drift = []
# The first and the last run start under RUNCASE, which holds memory of its own; the runs
# between start from the shell. Each group must measure one size throughout.
if len(records) >= 2 and records[0] != records[-1]:
    drift.append("largest free block at the first run %d, at the last %d paragraphs" % (records[0], records[-1]))
middle = records[1:-1]
if middle and min(middle) != max(middle):
    drift.append("largest free block between %d and %d paragraphs over the runs from the shell"
                 % (min(middle), max(middle)))
if first and last:
    names = ["%02Xh" % v for v in vectors] + ["0000:0512h"]
    for name, a, b in zip(names, first["after"], last["after"]):
        if a != b: drift.append("vector %s after the first run %08X, after the last %08X" % (name, a, b))
    # 0000:0512h keeps the timer-tick vector the tool found; it is not given back.
    for run, r in (("first", first), ("last", last)):
        for name, a, b in zip(names, r["before"], r["after"]):
            if a != b and name != "0000:0512h": drift.append("vector %s not given back by the %s run" % (name, run))
    if first["break_after"] != last["break_after"] or last["break_after"] != last["break_before"]:
        drift.append("Ctrl-Break state after the first run %d, after the last %d"
                     % (first["break_after"], last["break_after"]))
largest = "none"
if records:
    largest = "%d paragraphs under RUNCASE" % records[0]
    if middle: largest += ", %d from the shell" % middle[0]
print("soak: %d runs in one DOSBox start (%s s), %d reached the interpreter, largest free block %s, "
      "drift: %s" % (runs, seconds, len(records), largest, "; ".join(drift) if drift else "none"))
for p in problems[:10]: print("soak: " + p)
if len(problems) > 10: print("soak: and %d problems more" % (len(problems) - 10))
sys.exit(1 if problems or drift else 0)
PY
