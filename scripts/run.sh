#!/usr/bin/env bash
# Builds the editor and engtool and opens the editor's window in the caller's
# directory (where the file chooser opens), installing what a fresh Debian
# machine lacks to build and run them; the test toolchain is test.sh's. Esc
# ends it.
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")/.."
repo=$(pwd)
. scripts/deps.sh
install_missing_packages "${LEXIVANE_RUN_PACKAGES[@]}"
# A build folder made here is a release build without debugging information
# (the quickest to compile) and leaves the tests and benchmarks out, so that
# GoogleTest and Google Benchmark are not needed; one that test.sh made keeps
# its settings.
options=()
[ -f build/CMakeCache.txt ] || options=(-DCMAKE_BUILD_TYPE=Release -DLEXIVANE_TESTS=OFF -DLEXIVANE_BENCHMARKS=OFF)
cmake -S . -B build "${options[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target lexivane engtool
cd "$caller"
exec "$repo/build/lexivane"
