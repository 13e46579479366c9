#!/usr/bin/env bash
# What the Orca screen reader says while the desktop program is worked from
# the keyboard (orca_check.py), on an X server, window manager and session
# bus of the test's own. Orca speaks into its log only: no speech server.
#
#   run_orca_e2e.sh PROGRAM ENGTOOL CHECK_TEMPLATE
#
# Exits 77 (skipped) when Xvfb, openbox or orca is missing.
set -uo pipefail

program=$(realpath "$1")
engtool=$(realpath "$2")
check_template=$(realpath "$3") # reads the dialog's tab stops from editor.rc
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3 # Debian's, which Orca runs on too

for tool in Xvfb openbox orca dbus-run-session xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

# Orca runs once per user: another one (a screen reader in use) is left alone.
if pgrep -u "$(id -u)" -x orca >/dev/null; then
  echo "skipped: an Orca of this user is running"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lexivane-orca.XXXXXX")
xvfb=""
cleanup() {
  # Orca may outlive its bus and not heed SIGTERM; it is found by the log
  # file in its command line, and gone before the next test starts its own.
  if pkill -f -- "--debug-file=$work/" 2>/dev/null; then
    for _ in $(seq 20); do
      pgrep -f -- "--debug-file=$work/" >/dev/null || break
      sleep 0.1
    done
    pkill -KILL -f -- "--debug-file=$work/" 2>/dev/null
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  [ -n "${KEEP_ORCA_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL (orca): $*" >&2
  exit 1
}

# Orca's settings for a machine without sound: speech is never started (a
# speech server without an audio device holds Orca up) and each line of its
# log is written out at once, so that what it says can be read as it says it.
mkdir -p "$work/home/.local/share/orca" "$work/run"
chmod 700 "$work/run"
cat >"$work/home/.local/share/orca/orca-customizations.py" <<'EOF'
import orca.debug
import orca.speech
orca.speech.init = lambda: None
_println = orca.debug.println
def _println_flushed(*args, **kwargs):
    _println(*args, **kwargs)
    if orca.debug.debugFile:
        orca.debug.debugFile.flush()
orca.debug.println = _println_flushed
EOF

printf '0\tapple\n1\tCaf\xc3\xa9\n2\tberry\n' >"$work/fruit.txt"
"$engtool" build "$work/fruit.txt" "$work/fruit.eng" || fail "engtool build failed"

. "$here/own_xvfb.sh"
start_own_xvfb "$work"

unset NO_AT_BRIDGE AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_STATE_HOME="$work/home/.local/state" ORCA_CHECK_LOG="$work/orca.log"
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The bus, openbox, Orca and the services they start write to files of their
# own; the check's output goes to descriptors 3 and 4. Orca is ended and
# waited for here, by its parent: a process left to the system to reap still
# counts as a running Orca for a while, and the next Orca would refuse to start.
dbus-run-session -- bash -c '
  openbox >"$HOME/openbox.log" 2>&1 &
  openbox=$!
  gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true >/dev/null 2>&1
  orca --debug-file="$ORCA_CHECK_LOG" >"$HOME/orca.out" 2>&1 &
  orca=$!
  "$@" >&3 2>&4
  rc=$?
  kill "$orca" "$openbox" 2>/dev/null
  for _ in $(seq 20); do
    kill -0 "$orca" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$orca" 2>/dev/null
  wait
  exit $rc' - "$python" "$here/orca_check.py" "$program" "$work" "$check_template" 3>&1 4>&2 >"$work/bus.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || exit "$rc"
echo "passed: orca"
