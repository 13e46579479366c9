#!/usr/bin/env bash
# Builds everything and runs every test, installing what a fresh Debian machine
# lacks: the tests (with the window tests on a private Xvfb),
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# 32-bit Windows program, whose built file is then checked, and the Windows
# program run end to end under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
install_missing_packages
jobs=$(nproc)

xvfb_pid=""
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
    exit 1
  fi
  export DISPLAY=":$display_number"
fi
echo "The window tests run on display $DISPLAY"

echo "== Formatting"
clang-format --dry-run -Werror $(git ls-files '*.cpp' '*.h')

echo "== Tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXIVANE_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DLEXIVANE_SANITIZE=ON -DLEXIVANE_WERROR=ON \
  -DLEXIVANE_BENCHMARKS=OFF >/dev/null
cmake --build build-san -j"$jobs"
ctest --test-dir build-san --output-on-failure -j"$jobs" -LE window

echo "== 32-bit Windows program"
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DLEXIVANE_WERROR=ON >/dev/null
cmake --build build-win -j"$jobs"
# The compiled dialog must be the layer's own reading of the same editor.rc,
# which also places the controls for the Wine run.
check_template=build/winlayer/check_template
"$check_template" --dump resources/editor.rc >build-win/template.json
# The zip that Windows users get; the programs are checked as it holds them.
(cd build-win && cpack -G ZIP >/dev/null)
win_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
rm -rf build-win/zip-contents
unzip -q "build-win/lexivane-$win_version-win32.zip" -d build-win/zip-contents
win_programs=build-win/zip-contents/lexivane-$win_version-win32
/usr/bin/python3 tools/check_windows_program.py "$win_programs/lexivane.exe" build-win/template.json
/usr/bin/python3 tools/check_console_program.py "$win_programs/engtool.exe"

echo "== The Windows program under Wine"
wine_started=$SECONDS
# The same program built for x86-64, run under Wine with its own display; the
# shipped i686 program runs too where this machine runs 32-bit code.
cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DLEXIVANE_WERROR=ON >/dev/null
cmake --build build-win64 -j"$jobs"
LEXIVANE_CHECK_TEMPLATE=$check_template bash tests/e2e/run_wine_e2e.sh build/e2e-screens build-win64/lexivane.exe \
  "$win_programs/lexivane.exe"
echo "the Wine part took $((SECONDS - wine_started)) s"

echo "== Installed programs, the Debian package and the Windows zip"
bash scripts/test_install.sh build build-win
