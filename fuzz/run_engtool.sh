#!/usr/bin/env bash
# Builds one of engtool's fuzz targets with clang's libFuzzer (address and
# undefined behaviour sanitizers on) into build-fuzz, and runs it on a working
# copy of its corpus. Needs clang and libclang-rt-14-dev, as fuzz/run.sh does,
# and for the PO import gettext's libgettextpo-dev.
#
#   fuzz/run_engtool.sh text [libFuzzer options...]   the text form (dump and build)
#   fuzz/run_engtool.sh po [libFuzzer options...]     po-import's reading of PO files
#
# New inputs go to build-fuzz/corpus_TARGET; crashes to build-fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-}
shift || true
out=${FUZZ_OUT:-build-fuzz}
cxx=${CXX_FUZZ:-clang++}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz/run_engtool.sh: $cxx not found (Debian: apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi
flags=(-std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -DLEXIVANE_VERSION='"fuzz"' -Iengtool -Iengfile -Iengfile/internal -Itable -Iwinlayer/api -Iwinlayer/files -Iwinlayer/files/internal
  -Iwinlayer/codepage)
common=(engtool/text_dump.cpp engtool/text_parse.cpp engtool/entry_id.cpp engtool/codepage_1252.cpp table/entry_table.cpp winlayer/codepage/codepage.cpp)
case $target in
text)
  sources=(fuzz/text_fuzz.cpp "${common[@]}")
  run=()
  ;;
po)
  sources=(fuzz/po_import_fuzz.cpp engtool/po_import.cpp engtool/po_file.cpp engtool/po_entry_text.cpp
    engtool/po_zero_escapes.cpp engtool/po_message_entry.cpp engtool/po_translation.cpp engtool/report.cpp engtool/command_input.cpp
    engtool/host_layer.cpp engtool/table_merge.cpp
    engtool/layout_check.cpp engtool/stream_input.cpp "${common[@]}" $(ls engfile/*.cpp | grep -v ownership_windows)
    $(ls winlayer/files/*.cpp | grep -v file_hook) -lgettextpo)
  # gettext's library keeps what a fatal error of its interrupts; its
  # messages on stderr are left out.
  run=(-detect_leaks=0 -close_fd_mask=2)
  export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" # nor at the end of the run
  ;;
*)
  echo "usage: fuzz/run_engtool.sh text|po [libFuzzer options...]" >&2
  exit 2
  ;;
esac
mkdir -p "$out/corpus_$target" "$out/artifacts"
"$cxx" "${flags[@]}" "${sources[@]}" -o "$out/${target}_fuzz"
exec "$out/${target}_fuzz" -artifact_prefix="$out/artifacts/" "${run[@]}" "$@" "$out/corpus_$target" "fuzz/corpus_$target"
