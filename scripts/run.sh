#!/usr/bin/env bash
# Builds the editor and opens its window, installing what a fresh Debian
# machine lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_missing_packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target lexivane
exec build/lexivane
