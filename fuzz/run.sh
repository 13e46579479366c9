#!/usr/bin/env bash
# Builds the ENG fuzz target with clang's libFuzzer (address and undefined
# behaviour sanitizers on) into build-fuzz, and runs it on a working copy of
# fuzz/corpus. Needs the Debian packages clang and libclang-rt-14-dev (or the
# runtime package of the clang version installed).
#
#   fuzz/run.sh [libFuzzer options...]     e.g. fuzz/run.sh -runs=1000000 -max_len=512
#
# New inputs go to build-fuzz/corpus; crashes to build-fuzz/artifacts. Its
# temporary files go to /dev/shm when there is one, where saves sync cheaply.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${FUZZ_OUT:-build-fuzz}
cxx=${CXX_FUZZ:-clang++}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz/run.sh: $cxx not found (Debian: apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi
mkdir -p "$out/corpus" "$out/artifacts"

"$cxx" -std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -DLAYER_FILE_FAULTS=1 -Iengfile -Iengfile/internal -Itable -Iwinlayer/api -Iwinlayer/files \
  -Iwinlayer/files/internal -Iwinlayer/codepage -Itests \
  fuzz/eng_fuzz.cpp $(ls engfile/*.cpp | grep -v ownership_windows) table/entry_table.cpp \
  $(ls winlayer/files/*.cpp | grep -v file_no_hook) winlayer/codepage/codepage.cpp \
  -o "$out/eng_fuzz"

# Freed memory goes back to the system soon: inputs of shared text load up to
# 64 MiB of copies each, and the sanitizer's caches of them would otherwise
# pile up against libFuzzer's memory limit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_release_to_os_interval_ms=500:quarantine_size_mb=32}
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
exec "$out/eng_fuzz" -artifact_prefix="$out/artifacts/" "$@" "$out/corpus" fuzz/corpus
