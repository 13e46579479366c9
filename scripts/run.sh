#!/usr/bin/env bash
# Builds the editor and opens its window in the caller's directory (where the
# file chooser opens), installing what a fresh Debian machine lacks. Esc ends it.
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")/.."
repo=$(pwd)
. scripts/deps.sh
install_missing_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target lexivane
cd "$caller"
exec "$repo/build/lexivane"
