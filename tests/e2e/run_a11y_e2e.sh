#!/usr/bin/env bash
# The desktop program's accessibility end to end: the real window on the X
# display in DISPLAY, read through AT-SPI (a11y_check.py) on a session bus of
# the test's own, and the program without a bus.
#
#   run_a11y_e2e.sh PROGRAM ENGTOOL CHECK_TEMPLATE TEST
#
# TEST is one of the functions named test_* below. Exits 77 (skipped) when
# DISPLAY is not set.
set -uo pipefail

program=$(realpath "$1")
engtool=$(realpath "$2")
check_template=$3
name=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/lexivane-a11y.XXXXXX")
pid=""
holder=""
python=/usr/bin/python3 # Debian's, which has gi and Atspi
# The test run keeps every other window off the accessibility bus; these tests
# want the program on one (their own), except where they say otherwise.
unset NO_AT_BRIDGE

cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($name): $*" >&2
  exit 1
}

export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# An X server without -noreset starts afresh when its last client leaves; one
# client of ours stays connected for the whole test.
hold_display() {
  xprop -root -spy >"$work/holder" 2>/dev/null &
  holder=$!
  local deadline=$((SECONDS + 10))
  while [ ! -s "$work/holder" ]; do
    kill -0 "$holder" 2>/dev/null && ((SECONDS < deadline)) || fail "cannot connect to the display $DISPLAY"
    sleep 0.02
  done
}

# fruit.eng, made from its text form; one entry has a byte above 0x7F.
make_fruit() {
  printf '0\tapple\n1\tCaf\xc3\xa9\n2\tberry\n' >"$work/fruit.txt"
  "$engtool" build "$work/fruit.txt" "$work/fruit.eng" || fail "engtool build failed"
}

# hide_gtk3: the program finds an empty libgtk-3.so.0 before the real one and
# shows the layer's own save form.
hide_gtk3() {
  mkdir -p "$work/nogtk"
  : >"$work/nogtk/libgtk-3.so.0"
  export LD_LIBRARY_PATH="$work/nogtk${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
}

# with_session_bus CMD...: CMD on a session bus of its own, with the runtime
# folder (where the accessibility bus puts its socket) the test's own. The bus
# and the services it start write to files of their own (CMD's output goes to
# descriptors 3 and 4); ending the bus ends them.
with_session_bus() {
  command -v dbus-run-session >/dev/null || fail "dbus-run-session is missing (dbus-daemon)"
  mkdir -m 700 -p "$work/run"
  XDG_RUNTIME_DIR="$work/run" dbus-run-session -- "$@" 3>&2 4>&1 >"$work/bus-stdout" 2>"$work/bus-stderr"
}

check_scenario() { # check_scenario SCENARIO: a11y_check.py on the test's bus
  make_fruit
  with_session_bus bash -c 'exec "$@" >&4 2>&3' - "$python" "$here/a11y_check.py" "$1" "$program" \
    "$check_template" "$work" || fail "see above"
}

# ---- The tests ----

# The dialog, its buttons and list, the edit box and the Add question as a
# screen reader reads them, and the focus events of Tab and Shift+Tab.
test_a11y_tree() {
  hide_gtk3
  check_scenario tree
}

# GTK's chooser, once opened, brings GTK's own accessibility along; the
# dialog stays on the desktop and its events still come.
test_a11y_after_gtk_chooser() {
  check_scenario gtk_chooser
}

# NO_AT_BRIDGE=1 keeps the program off the desktop, bus or not.
test_a11y_not_wanted() {
  hide_gtk3
  export NO_AT_BRIDGE=1
  check_scenario absent
}

# Without a bus the program starts as before, says nothing, and starts no
# accessibility bus or any other process.
test_a11y_no_bus() {
  unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
  mkdir -m 700 "$work/run"
  export XDG_RUNTIME_DIR="$work/run"
  if xprop -root AT_SPI_BUS 2>/dev/null | grep -q '='; then
    echo "skipped: the display names an accessibility bus (AT_SPI_BUS)"
    exit 77
  fi
  (cd "$work" && exec env HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" \
    XDG_CACHE_HOME="$work/.cache" "$program" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
  local main
  main=$(timeout 15 xdotool search --sync --onlyvisible --name '^Lexivane$' | head -1)
  [ -n "$main" ] || fail "the dialog did not appear"
  # The bridge would be tried as soon as the window is shown; a moment's
  # drawing and events later, nothing of it may be running.
  timeout 10 xdotool windowfocus --sync "$main" || fail "the dialog took no keyboard focus"
  xdotool key Tab
  sleep 1
  local environ started=()
  for environ in $(grep -lzx "HOME=$work" /proc/[0-9]*/environ 2>/dev/null); do
    environ=${environ%/environ}
    [ "${environ#/proc/}" = "$pid" ] || started+=("$(tr '\0' ' ' <"$environ/cmdline" 2>/dev/null)")
  done
  [ ${#started[@]} -eq 0 ] || fail "the program started: ${started[*]}"
  ! xprop -root AT_SPI_BUS 2>/dev/null | grep -q '=' || fail "the display now names an accessibility bus"
  ls "$work/run" | grep -q . && fail "the runtime folder holds $(ls "$work/run")"
  xdotool key Escape
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"
  [ ! -s "$work/stderr" ] || fail "standard error says: $(head -c 3000 "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "standard output says: $(head -c 3000 "$work/stdout")"
}

# ---- Run one ----

declare -F "test_$name" >/dev/null || { echo "no test named $name" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: DISPLAY is not set"
  exit 77
fi
for tool in xdotool xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (xdotool, x11-utils)"
done
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  fail "$python cannot read AT-SPI (python3-gi, gir1.2-atspi-2.0)"
hold_display
"test_$name"
echo "passed: $name"
