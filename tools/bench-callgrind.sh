#!/usr/bin/env bash
# Instructions per input byte under callgrind: the tool over the simulated machine (only its run,
# measured_run() of sim_speed_bench) against awk extracting the same section from the same file
# (awk's whole process on the 1 MB file, less its whole process on a file of the section alone).
#   tools/bench-callgrind.sh SIM_SPEED_BENCH AWK_SCRIPT
set -euo pipefail
bench=$1
awk_script=$2

figure() {  # name value, aligned as the benchmark programs print
    local dots=""
    if [ ${#1} -lt 52 ]; then dots=" $(printf '%*s' $((52 - ${#1} - 1)) '' | tr ' ' '.') "; else dots=" "; fi
    printf '  %s%s%s\n' "$1" "$dots" "$2"
}

echo "4b. Instructions per input byte (valgrind --tool=callgrind, Ir)"
if ! command -v valgrind >/dev/null; then
    echo "  not measured: valgrind is not installed"
    exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-batch "$work/BIG.BAT"
sed -n '/^GOTO END/,$p' "$work/BIG.BAT" > "$work/SMALL.BAT"
bytes=$(stat -c %s "$work/BIG.BAT")

collected() {  # the instructions callgrind counted, from its log
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$1"
}
grind() {  # log-name command...
    local log=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$work/$log.out" "$@" >/dev/null 2>"$work/$log.log"
    collected "$work/$log.log"
}
per_byte() { awk -v n="$1" -v b="$bytes" 'BEGIN { printf "%.1f", n / b }'; }
grouped() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }

tool=$(grind tool --toggle-collect=measured_run "$bench" --once)
awk_big=$(grind awk_big awk -v out="$work/OUT1" -f "$awk_script" "$work/BIG.BAT")
awk_small=$(grind awk_small awk -v out="$work/OUT2" -f "$awk_script" "$work/SMALL.BAT")
awk_work=$((awk_big - awk_small))

figure "tool over the sim, whole run (measured_run)" "$(grouped "$tool") Ir, $(per_byte "$tool") per byte"
figure "awk ($(readlink -f "$(command -v awk)" | xargs basename)), 1 MB less the section alone" "$(grouped "$awk_work") Ir, $(per_byte "$awk_work") per byte"
figure "ratio tool / awk" "$(awk -v a="$tool" -v b="$awk_work" 'BEGIN { printf "%.2f", a / b }')"
