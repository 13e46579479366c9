#!/usr/bin/env bash
# Builds everything and runs every test, installing what a fresh Debian machine
# lacks: the tests (with the window tests on a private Xvfb),
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# 32-bit Windows program, whose built file is then checked, the Windows
# program run end to end under Wine, and the installed programs and packages.
# Every phase runs even when one before it failed; the failed ones are listed
# at the end, and the exit status is then 1.
set -euo pipefail
cd "$(dirname "$0")/.."
# One locale for everything run here, whatever the caller has (none at all in
# a fresh container or under env -i): C.UTF-8 is on every Debian machine.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE
. scripts/deps.sh
install_missing_packages "${LEXIVANE_RUN_PACKAGES[@]}" "${LEXIVANE_TEST_PACKAGES[@]}"
jobs=$(nproc)

xvfb_pid=""
display_failed=""
test_home=$(mktemp -d "${TMPDIR:-/tmp}/lexivane-test-home.XXXXXX")
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$test_home"
}
trap cleanup EXIT
# The tests never write into the real home folder (FLTK's preferences, GTK's
# recent files).
export HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config" XDG_DATA_HOME="$test_home/.local/share" \
  XDG_CACHE_HOME="$test_home/.cache" XDG_STATE_HOME="$test_home/.local/state"
# No test's window reaches the desktop's screen reader: the accessibility
# tests start a bus of their own and let the program find it.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export NO_AT_BRIDGE=1

# The window tests type keys and move the pointer, so they run only on an X
# server this script started itself, even when a desktop is running, or on the
# one LEXIVANE_TEST_DISPLAY names. Xvfb picks a free display number itself
# (-displayfd): a number whose socket file cannot be seen here may still be
# another server's, and that server must never get the tests' keys.
if [ -n "${LEXIVANE_TEST_DISPLAY:-}" ]; then
  export DISPLAY="$LEXIVANE_TEST_DISPLAY"
  xdpyinfo >/dev/null 2>&1 || { echo "LEXIVANE_TEST_DISPLAY=$DISPLAY: no X server answers there" >&2; exit 1; }
else
  unset DISPLAY
  display_file="$test_home/.test-display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >"$test_home/.xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
    sleep 0.1
  done
  display_number=$(head -1 "$display_file" 2>/dev/null)
  if ! [[ "$display_number" =~ ^[0-9]+$ ]] || ! kill -0 "$xvfb_pid" 2>/dev/null ||
    ! DISPLAY=":$display_number" xdpyinfo >/dev/null 2>&1; then
    echo "the test display did not start: Xvfb said \"$(tail -1 "$test_home/.xvfb.log" 2>/dev/null)\"" >&2
    echo "The window tests skip themselves without it; the other phases run" >&2
    display_failed=yes
  else
    export DISPLAY=":$display_number"
  fi
fi
[ -n "$display_failed" ] || echo "The window tests run on display $DISPLAY"

failed=()
# phase NAME FUNCTION: runs FUNCTION in a subshell that stops at its first
# failing command, and notes NAME if it failed.
phase() {
  local name=$1 status=0
  echo "== $name"
  set +e
  (
    set -e
    "$2"
  )
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "FAILED: $name (exit status $status)" >&2
    failed+=("$name")
  fi
}

formatting() {
  clang-format --dry-run -Werror $(git ls-files '*.cpp' '*.h')
}

tests() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXIVANE_WERROR=ON \
    -DLEXIVANE_TESTS=ON -DLEXIVANE_BENCHMARKS=ON >/dev/null
  cmake --build build -j"$jobs"
  ctest --test-dir build --output-on-failure -j"$jobs"
}

sanitizer_tests() {
  cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DLEXIVANE_SANITIZE=ON -DLEXIVANE_WERROR=ON \
    -DLEXIVANE_TESTS=ON -DLEXIVANE_BENCHMARKS=OFF >/dev/null
  cmake --build build-san -j"$jobs"
  ctest --test-dir build-san --output-on-failure -j"$jobs" -LE window
}

# The layer's reading of editor.rc, which the Windows checks compare the
# compiled dialog with and which places the controls for the Wine run. Built
# alone here, so that a failure elsewhere in build/ does not keep it from them.
check_template=build/winlayer/check_template
build_check_template() {
  cmake --build build -j"$jobs" --target check_template >/dev/null ||
    { echo "check_template did not build in build/ (see the Tests phase)" >&2 && return 1; }
}

# The zip that Windows users get, unpacked: the programs are checked, and run
# under Wine, as it holds them.
windows_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt 2>/dev/null
}
windows_program() {
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DLEXIVANE_WERROR=ON >/dev/null
  # Nothing of an earlier run stays for the later phases to take for this one's.
  rm -rf build-win/zip-contents build-win/lexivane-*-win32.zip
  cmake --build build-win -j"$jobs"
  (cd build-win && cpack -G ZIP >/dev/null)
  local top
  top=lexivane-$(windows_version)-win32
  unzip -q "build-win/$top.zip" -d build-win/zip-contents
  local win_programs=build-win/zip-contents/$top
  /usr/bin/python3 tools/check_console_program.py "$win_programs/engtool.exe"
  # The compiled dialogs must be the layer's own reading of the same editor.rc.
  build_check_template
  "$check_template" --dump resources/editor.rc >build-win/template.json
  /usr/bin/python3 tools/check_windows_program.py "$win_programs/lexivane.exe" build-win/template.json
}

windows_program_under_wine() {
  local started=$SECONDS
  # The same program built for x86-64, run under Wine with its own display;
  # the shipped i686 program runs too where this machine runs 32-bit code.
  cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DLEXIVANE_WERROR=ON >/dev/null
  cmake --build build-win64 -j"$jobs"
  build_check_template
  local program32
  program32=build-win/zip-contents/lexivane-$(windows_version)-win32/lexivane.exe
  if [ ! -f "$program32" ]; then
    echo "the i686 program is left out: the 32-bit Windows phase made no zip to take it from" >&2
    program32=""
  fi
  LEXIVANE_CHECK_TEMPLATE=$check_template bash tests/e2e/run_wine_e2e.sh build/e2e-screens build-win64/lexivane.exe \
    ${program32:+"$program32"}
  echo "the Wine part took $((SECONDS - started)) s"
}

# What is installed and packaged is the two programs; they are built here
# (as the README's install commands do) in case the Tests phase stopped short
# of them.
installed_programs_and_packages() {
  cmake --build build -j"$jobs" --target lexivane engtool ||
    { echo "lexivane and engtool did not build in build/ (see the Tests phase)" >&2 && return 1; }
  bash scripts/test_install.sh build build-win
}

if [ -n "$display_failed" ]; then
  failed+=("The test display (Xvfb did not start; the window tests skipped themselves)")
fi
phase "Formatting" formatting
phase "Tests" tests
phase "Tests under AddressSanitizer and UndefinedBehaviorSanitizer" sanitizer_tests
phase "32-bit Windows program" windows_program
phase "The Windows program under Wine" windows_program_under_wine
phase "Installed programs, the Debian package and the Windows zip" installed_programs_and_packages

if [ ${#failed[@]} -ne 0 ]; then
  echo "== ${#failed[@]} of the phases failed:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "== Every phase passed"
