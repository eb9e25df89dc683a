#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when run as root; otherwise names
# the ones that are missing.
set -euo pipefail
packages=(cmake make g++ binutils googletest libgtest-dev dosbox zip unzip g++-mingw-w64-x86-64 wine wine64 tmux clang-14 libfuzzer-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
else
    echo "Please install these Debian packages first: ${missing[*]}" >&2
    exit 1
fi
