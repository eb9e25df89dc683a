#!/usr/bin/env bash
# Builds VORDAXIL and the benchmarks in build-bench (or $VORDAXIL_BUILD) and prints every figure:
# EXE size, memory left to the child and speed under DOSBox, host speed over the simulated
# machine against awk, the tool's own instructions by function. Figures only; nothing passes or
# fails (the limits are tests: tests/dos_image).
#
#   tools/bench-all.sh [--save FILE] [--compare FILE] [--figures FILE]
#
#   --save FILE     also writes the figures to FILE, to compare a later run with
#   --compare FILE  then prints every figure beside the one stored in FILE: before (FILE), after
#                   (this run) and after/before (the first number of each figure, k and M
#                   counted; "-" where one side lacks the figure)
#   --figures FILE  takes this run's figures from FILE instead of running the benchmarks, so
#                   that two stored runs can be compared
#
# So, around a change:  tools/bench-all.sh --save /tmp/before.txt; (change, commit)
#                       tools/bench-all.sh --compare /tmp/before.txt
# VORDAXIL_JOBS: the build's parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
save="" compare="" figures=""
while [ $# -gt 0 ]; do
    case "$1" in
        --save | --compare | --figures)
            [ $# -ge 2 ] || {
                echo "bench-all: $1 needs a file name" >&2
                exit 2
            }
            declare "${1#--}=$2"
            shift 2
            ;;
        *)
            echo "usage: tools/bench-all.sh [--save FILE] [--compare FILE] [--figures FILE]" >&2
            exit 2
            ;;
    esac
done
[ -z "$compare" ] || [ -r "$compare" ] || {
    echo "bench-all: cannot read the stored figures $compare" >&2
    exit 2
}

run=$(mktemp)
trap 'rm -f "$run"' EXIT
if [ -n "$figures" ]; then
    cp "$figures" "$run"
else
    build=${VORDAXIL_BUILD:-build-bench}
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j"${VORDAXIL_JOBS:-$(nproc)}" --target vordaxil_exe vordaxil_dosbox_programs >/dev/null
    cmake --build "$build" --target benchmarks 2>&1 | grep -v '^\[\|^Built target\|^Scanning\|^Consolidate' |
        tee "$run"
fi
[ -z "$save" ] || cp "$run" "$save"
[ -n "$compare" ] || exit 0

# The comparison. A figure is a line "  name ..... value" (or "name  value" where the name fills
# the line); it is known by its name under the headings above it (a numbered part, then the
# lines ending in ":" less indented than it), digits aside, so that a heading that names a count
# still matches the stored run's.
echo
echo "after/before, against $compare:"
awk '
    function number_of(value,    n, scale) {  # the first number of a value, k and M counted
        if (!match(value, /[0-9][0-9,]*(\.[0-9]+)?/)) { shown = ""; return "" }
        shown = substr(value, RSTART, RLENGTH)
        sub(/,$/, "", shown)
        n = shown
        gsub(/,/, "", n)
        n = n + 0
        scale = substr(value, RSTART + RLENGTH, 3)
        if (scale ~ /^ [kM]([ ,)]|$)/) {
            shown = shown substr(scale, 1, 2)
            n *= substr(scale, 2, 1) == "k" ? 1e3 : 1e6
        }
        return n
    }
    function key_of(name,    k, i) {
        k = part
        for (i = 1; i <= depth; ++i) k = k "|" heading[i]
        k = k "|" name
        gsub(/[0-9][0-9,.]*/, "#", k)
        return k
    }
    # Splits a line into the globals indent, name and value; false for a line that is no figure.
    function split_figure(line) {
        if (match(line, /^ +/)) indent = RLENGTH; else indent = 0
        if (match(line, / \.+ /)) {  # the last dot leader: a long name may hold " . " itself
            rest = line
            at = 0
            while (match(rest, / \.+ /)) {
                last = at + RSTART
                len = RLENGTH
                at += RSTART + RLENGTH - 2
                rest = substr(line, at + 1)
            }
            name = substr(line, indent + 1, last - indent - 1)
            value = substr(line, last + len)
            return 1
        }
        if (match(line, /[^ ]  +[0-9]/)) {  # a name of 51 characters: two blanks, no dot
            name = substr(line, indent + 1, RSTART - indent)
            value = substr(line, RSTART + RLENGTH - 1)
            return 1
        }
        # A longer name: one blank before the value, which starts after the 54th column.
        if (length(line) > 55 && match(substr(line, 55), / [0-9]/)) {
            name = substr(line, indent + 1, 54 + RSTART - 1 - indent - 1 + 1)
            value = substr(line, 54 + RSTART + 1)
            return 1
        }
        return 0
    }
    function heading_line(line,    text) {
        if (line ~ /^[0-9]+[a-z]?\. /) {
            part = line
            sub(/ .*/, "", part)
            depth = 0
            return 1
        }
        if (line ~ /:$/ && match(line, /^ +/)) {
            text = substr(line, RLENGTH + 1)
            while (depth > 0 && heading_indent[depth] >= RLENGTH) --depth
            heading[++depth] = text
            heading_indent[depth] = RLENGTH
            return 1
        }
        return 0
    }
    FNR == 1 { part = ""; depth = 0 }
    NR == FNR {
        if (!heading_line($0) && split_figure($0)) {
            k = key_of(name)
            if (!(k in before)) {
                n = number_of(value)
                before[k] = n
                before_shown[k] = shown
                before_name[k] = part " " name
                order[++stored] = k
            }
        }
        next
    }
    {
        if (heading_line($0)) { print; next }
        if (!split_figure($0)) { print; next }
        k = key_of(name)
        seen[k] = 1
        n = number_of(value)
        label = name
        for (i = 0; i < indent; ++i) label = " " label
        if (length(label) > 50) label = substr(label, 1, 47) "..."
        if (n == "") { printf "%-50s %14s %14s\n", label, "-", "-"; next }
        after_shown = shown
        if (!(k in before) || before[k] == "") { printf "%-50s %14s %14s %8s\n", label, "-", after_shown, "-"; next }
        ratio = before[k] == 0 ? (n == 0 ? "1.000" : "-") : sprintf("%.3f", n / before[k])
        printf "%-50s %14s %14s %8s\n", label, before_shown[k], after_shown, ratio
    }
    END {
        for (i = 1; i <= stored; ++i)
            if (!(order[i] in seen)) {
                if (!gone++) print "figures of the stored run that this run lacks:"
                label = "  " before_name[order[i]]
                if (length(label) > 50) label = substr(label, 1, 47) "..."
                printf "%-50s %14s %14s %8s\n", label, before_shown[order[i]], "-", "-"
            }
    }
' "$compare" "$run"
