#!/usr/bin/env bash
# Checks that every C++ file follows .clang-format; with --fix, rewrites those that do not.
# Tables laid out by hand are kept between "clang-format off" and "clang-format on".
# The layout is that of clang-format 14, run by its versioned name (Debian's clang-format-14,
# which tools/install-deps.sh installs): other versions lay out some constructs differently.
# Without it the check is not made (exit 2).
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=clang-format-14
version=$("$clang_format" --version 2>/dev/null | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$version" != 14 ]; then
    echo "check-format.sh: $clang_format not found${version:+ (found version $version)}: layout not checked" >&2
    exit 2
fi
# The files of the checkout; outside one (the released sources have no .git), those on disk, the
# build folders left out.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format.sh: no C++ files found: nothing to check" >&2
    exit 1
fi
if [ "${1:-}" = --fix ]; then
    "$clang_format" -i "${files[@]}"
else
    "$clang_format" --dry-run --Werror "${files[@]}"
fi
