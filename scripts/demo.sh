#!/usr/bin/env bash
# Builds Ondul, installs it where regina finds it, and runs the demo script.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DONDUL_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo cmake --install build/release --prefix /usr/local
$sudo ldconfig
out=$(mktemp -d)
(cd "$out" && regina "$OLDPWD/examples/demo.rexx")
