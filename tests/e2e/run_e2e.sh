#!/usr/bin/env bash
# End-to-end tests of the desktop program: start the real window on the X
# display in DISPLAY, work it with xdotool as a person would, and check the
# saved file's bytes and the exit code.
#
#   run_e2e.sh PROGRAM SCREENS_DIR TEST [CHECK_TEMPLATE]
#
# TEST is one of the functions named test_* below. Screenshots go to
# SCREENS_DIR/TEST-*.png. Exits 77 (skipped) when a test needs a display and
# DISPLAY is not set. CHECK_TEMPLATE, the layer's program whose reading of
# editor.rc gives the controls' places, is otherwise LEXIVANE_CHECK_TEMPLATE
# or the newest one built under the program's folder.
set -uo pipefail
. "$(dirname "$0")/dialog_places.sh"
. "$(dirname "$0")/own_xvfb.sh"

program=$1
screens=$2
name=$3
check_template=${4:-${LEXIVANE_CHECK_TEMPLATE:-}}
mkdir -p "$screens"
work=$(mktemp -d "${TMPDIR:-/tmp}/lexivane-e2e.XXXXXX")
pid=""
main=""
holder=""
clipboard=""
set_resources="" # set when this test gave the display its X resources
xvfb=""           # the X server of the test's own, and its window manager
window_manager=""
step=""           # the case of a table that is running

cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$clipboard" ] && kill "$clipboard" 2>/dev/null
  [ -n "$set_resources" ] && xprop -root -remove RESOURCE_MANAGER 2>/dev/null
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  [ -n "$window_manager" ] && kill "$window_manager" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# An X server without -noreset starts afresh whenever its last client leaves,
# and refuses connections meanwhile. One client of ours stays connected for
# the whole test, so the program never meets such a moment.
hold_display() {
  local try
  [ -n "$holder" ] && kill -0 "$holder" 2>/dev/null && return 0
  for try in $(seq 50); do
    xprop -root -spy >"$work/holder" 2>/dev/null &
    holder=$!
    while kill -0 "$holder" 2>/dev/null && [ ! -s "$work/holder" ]; do sleep 0.02; done
    [ -s "$work/holder" ] && return 0
    wait "$holder" 2>/dev/null
    holder=""
    sleep 0.1
  done
  fail "cannot connect to the display $DISPLAY"
}

# ---- Reporting ----

shot() { # shot [STEP]: the whole screen, so that boxes and choosers show too
  import -window root "$screens/$name${1:+-$1}.png" 2>/dev/null || true
}

fail() {
  echo "FAIL ($name${step:+, $step}): $*" >&2
  shot "${step:+$step-}failure"
  exit 1
}

# ---- Fixtures ----

# make_eng FILE TEXT...: an ENG file holding the given entries in order, each
# written with printf %b escapes (\xHH for a byte).
make_eng() {
  local file=$1
  shift
  local offset=$((2 * $#)) header="" body="" text length
  for text in "$@"; do
    length=$(printf '%b' "$text" | wc -c)
    header+=$(printf '\\x%02x\\x%02x' $((offset & 255)) $((offset >> 8)))
    body+="$text\\x00"
    offset=$((offset + length + 1))
  done
  printf '%b' "$header$body" >"$file"
}

hex_of() { od -An -tx1 -v "$1" | tr -d ' \n'; }

expect_bytes() { # expect_bytes FILE HEX
  local got
  got=$(hex_of "$1")
  [ "$got" = "$2" ] || fail "$(basename "$1") holds $got, expected $2"
}

# ---- The program and its windows ----

# A sanitizer build reports the libraries' own leaks at exit; these are known.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The program's HOME and XDG folders are the test's own: GTK's chooser keeps
# recent files there, and offers another test's as completions.
start_program() { # start_program [ENV=VALUE...]: runs in $work with HOME there
  hold_display
  (cd "$work" && exec env HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" \
    XDG_CACHE_HOME="$work/.cache" XDG_STATE_HOME="$work/.local/state" "$@" "$program" \
    >"$work/stdout" 2>"$work/stderr") &
  pid=$!
  main=$(timeout 15 xdotool search --sync --onlyvisible --name '^Lexivane$' | head -1)
  [ -n "$main" ] || fail "the dialog did not appear"
}

# Waits up to 15 s for a visible window other than the dialog (a message box
# or a chooser) and prints its id.
wait_other_window() {
  local deadline=$((SECONDS + 15)) id geometry w h
  while ((SECONDS < deadline)); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      [ "$id" = "$main" ] && continue
      geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/ {print $2}')
      w=${geometry%x*} h=${geometry#*x}
      if [ -n "$geometry" ] && ((w >= 150 && h >= 60)); then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

wait_gone() { # wait_gone ID: until the window is no longer shown
  local deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  fail "window $1 stayed open"
}

wait_title() { # wait_title REGEX: until the dialog's title matches
  local deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    [[ "$(xdotool getwindowname "$main" 2>/dev/null)" =~ $1 ]] && return 0
    sleep 0.1
  done
  fail "the title is \"$(xdotool getwindowname "$main")\", expected /$1/"
}

keys_to() { # keys_to WINDOW KEY...: gives the window the keyboard, then the keys
  local window=$1
  shift
  timeout 10 xdotool windowfocus --sync "$window" || fail "window $window took no keyboard focus"
  xdotool key --delay 40 "$@"
}

type_to() { # type_to WINDOW TEXT
  timeout 10 xdotool windowfocus --sync "$1" || fail "window $1 took no keyboard focus"
  # xdotool reads the text in the locale's encoding: with none set (a fresh
  # system, env -i) it would stop at the first byte above 0x7F.
  LC_ALL=C.UTF-8 xdotool type --delay 40 "$2"
}

# Clicks a point of the dialog given in dialog units: the window is dialog_cx
# by dialog_cy of them, whatever the font makes of a unit. The clicks on the
# controls by name (click_save and the others) are dialog_places.sh's.
click_du() {
  local geometry w h
  geometry=$(xdotool getwindowgeometry "$main" | awk '/Geometry/ {print $2}')
  w=${geometry%x*} h=${geometry#*x}
  xdotool mousemove --window "$main" $(($1 * w / dialog_cx)) $(($2 * h / dialog_cy)) click 1
  sleep 0.1
}

click_row() { # click_row K: row K of the list, counted from the top of the view
  local geometry w h
  geometry=$(xdotool getwindowgeometry "$main" | awk '/Geometry/ {print $2}')
  w=${geometry%x*} h=${geometry#*x}
  # The list's rows start inside its 2-pixel frame; a row is 8 units high.
  xdotool mousemove --window "$main" $((60 * w / dialog_cx)) \
    $((($(list_top) * h + 8 * h * $1 + 4 * h) / dialog_cy + 2)) click 1
  sleep 0.1
}

# Answers the chooser that Load opened with FILE, a name in the program's
# directory: GTK's chooser and the layer's own form both open there.
choose_file() {
  local chooser
  chooser=$(wait_other_window) || fail "no file chooser appeared"
  sleep 0.3 # the chooser fills its list and puts its focus on the name
  keys_to "$chooser" End
  type_to "$chooser" "$1"
  keys_to "$chooser" Return
  wait_gone "$chooser"
}

answer_box() { # answer_box STEP KEY...: screenshot the message box, then the keys
  local box
  box=$(wait_other_window) || fail "no message box appeared"
  [ "$(xdotool getwindowname "$box")" = "Lexivane" ] || fail "a window \"$(xdotool getwindowname "$box")\" appeared"
  sleep 0.2
  shot "$1"
  keys_to "$box" "${@:2}"
  wait_gone "$box"
}

load() { # load FILE: Load..., then the chooser
  click_load
  choose_file "$1"
  wait_title "^Lexivane - \\[.*/$1\\]\$"
}

save_and_confirm() { # save_and_confirm [STEP [KEY]]: Save, and answer its box
  click_save
  answer_box "${1:-saved}" "${2:-Return}"
}

# Puts the pointer on the middle of control NAME (dialog_places.sh's names).
pointer_on() {
  local geometry w h x y cx cy
  geometry=$(xdotool getwindowgeometry "$main" | awk '/Geometry/ {print $2}')
  w=${geometry%x*} h=${geometry#*x}
  read -r x y cx cy <<<"${control_rect[$1]}"
  xdotool mousemove --window "$main" $(((2 * x + cx) * w / (2 * dialog_cx))) $(((2 * y + cy) * h / (2 * dialog_cy)))
}

# Gives button NAME the focus without pressing it: the mouse goes down on it
# and comes up off it.
focus_button() {
  pointer_on "$1"
  xdotool mousedown 1
  sleep 0.2
  xdotool mousemove --window "$main" 3 3
  sleep 0.2
  xdotool mouseup 1
  sleep 0.1
}

no_other_window() { # fails if a message box or a chooser is up now
  local id geometry w h
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [ "$id" = "$main" ] && continue
    geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/ {print $2}')
    w=${geometry%x*} h=${geometry#*x}
    if [ -n "$geometry" ] && ((w >= 150 && h >= 60)); then
      fail "a window \"$(xdotool getwindowname "$id")\" is up"
    fi
  done
}

quit_and_expect() { # Esc ends the program with this exit code
  keys_to "$main" Escape
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" -eq "$1" ] || fail "exit code $rc, expected $1; standard error: $(tail -c 3000 "$work/stderr")"
}

# ---- The tests ----

# At start only Load... reacts: clicks on the other controls do nothing, the
# focus stays on Load..., so Tab keeps it there and Enter opens the chooser.
test_start_only_load() {
  start_program
  wait_title '^Lexivane$'
  shot
  click_save; click_close; click_add; click_delete; click_set; click_edit; click_row 0
  keys_to "$main" Tab Tab Tab Return
  local chooser
  chooser=$(wait_other_window) || fail "Enter did not press Load..."
  case "$(xdotool getwindowname "$chooser")" in
    "Save As") ;; # GTK's chooser, the layer's own form
    *) fail "a window \"$(xdotool getwindowname "$chooser")\" appeared instead of the chooser" ;;
  esac
  shot chooser
  keys_to "$chooser" Escape
  wait_gone "$chooser"
  wait_title '^Lexivane$'
  quit_and_expect 0
}

# Load, pick a row with the mouse, type over its text, Set, Save: the file
# holds the typed text in Windows-1252.
test_edit_and_save() {
  make_eng "$work/three.eng" 'A' '' 'BC'
  start_program
  load three.eng
  click_row 2
  click_edit
  keys_to "$main" Home shift+End
  type_to "$main" 'Zé€'
  click_set
  shot
  save_and_confirm
  expect_bytes "$work/three.eng" 0600080009004100005ae98000
  quit_and_expect 0
}

# A file loaded through a link is saved into the file the link names; the
# link stays a link.
test_save_through_link() {
  mkdir -p "$work/real"
  make_eng "$work/real/data.eng" 'A' 'B'
  ln -s real/data.eng "$work/link.eng"
  start_program
  load link.eng
  click_row 0
  click_edit
  keys_to "$main" Home shift+End
  type_to "$main" 'Z'
  click_set
  save_and_confirm
  [ -L "$work/link.eng" ] || fail "link.eng is no longer a link"
  [ "$(readlink "$work/link.eng")" = real/data.eng ] || fail "link.eng leads elsewhere now"
  expect_bytes "$work/real/data.eng" 040006005a004200
  quit_and_expect 0
}

# ---- The choosers ----

# hide_gtk3: the next program finds an empty libgtk-3.so.0 before the real
# one, so loading GTK 3 fails and the layer's own form is shown.
hide_gtk3() {
  mkdir -p "$work/nogtk"
  : >"$work/nogtk/libgtk-3.so.0"
  export LD_LIBRARY_PATH="$work/nogtk${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
}

# no_session_bus: nothing tells the next program of a session bus, neither
# the variable nor the bus in the runtime folder.
no_session_bus() {
  unset DBUS_SESSION_BUS_ADDRESS
  mkdir -m 700 "$work/run"
  export XDG_RUNTIME_DIR="$work/run"
}

# ocr_reads WINDOW TEXT: whether tesseract reads TEXT (spaces left out) in
# the window, enlarged in one of a few ways (each chooser's text reads well
# in some of them; none turns a letter into "&"). Prints what it read.
ocr_reads() {
  local variant read
  import -window "$1" "$work/ocr.png" 2>/dev/null || fail "no screenshot of window $1"
  for variant in "-resize 300% -colorspace Gray -threshold 50%" "-resize 400% -colorspace Gray -threshold 50%" \
    "-resize 400% -colorspace Gray" "-resize 200% -colorspace Gray"; do
    # shellcheck disable=SC2086
    convert "$work/ocr.png" $variant "$work/ocr-big.png"
    read=$(tesseract "$work/ocr-big.png" - 2>/dev/null | tr -d ' ')
    [[ "$read" == *"$2"* ]] && return 0
    grep -i 'eng' <<<"$read"
  done
  return 1
}

# drive_chooser TITLE LIBRARY: one road of the chooser. The
# chooser that Load opens has TITLE, the program has loaded LIBRARY (an
# extended regex of /proc/PID/maps) or, for "none", no GTK at all; its
# filter reads "C&C ENG files(*.eng)"; an existing file typed by name loads
# with no question; a name typed and then cancelled leaves the file loaded
# and its bytes as they were; standard error stays empty.
drive_chooser() {
  local title=$1 library=$2 chooser maps
  command -v tesseract >/dev/null || fail "tesseract is missing (tesseract-ocr)"
  make_eng "$work/one.eng" 'only'
  make_eng "$work/two.eng" 'A' 'B'
  start_program
  click_load
  chooser=$(wait_other_window) || fail "no file chooser appeared"
  [ "$(xdotool getwindowname "$chooser")" = "$title" ] ||
    fail "the chooser is \"$(xdotool getwindowname "$chooser")\", expected \"$title\""
  maps=$(cat "/proc/$pid/maps") || fail "the program's process is not found"
  if [ "$library" = none ]; then
    ! grep -q 'libgtk' <<<"$maps" || fail "GTK was loaded: $(grep -o '[^/]*libgtk[^ ]*' <<<"$maps" | sort -u)"
  else
    grep -Eq "$library" <<<"$maps" || fail "$library was not loaded"
  fi
  sleep 0.5 # the chooser fills its list
  shot chooser
  local read
  read=$(ocr_reads "$chooser" 'C&CENGfiles(*.eng)') || fail "the filter does not read \"C&C ENG files(*.eng)\": $read"
  keys_to "$chooser" End
  type_to "$chooser" two.eng
  keys_to "$chooser" Return
  wait_gone "$chooser"
  wait_title '^Lexivane - \[.*/two\.eng\]$'
  sleep 0.3
  no_other_window

  click_load
  chooser=$(wait_other_window) || fail "no file chooser appeared"
  sleep 0.3
  keys_to "$chooser" End
  type_to "$chooser" one.eng
  shot cancel
  keys_to "$chooser" Escape
  wait_gone "$chooser"
  sleep 0.3
  no_other_window
  wait_title '^Lexivane - \[.*/two\.eng\]$'
  save_and_confirm
  expect_bytes "$work/two.eng" 0400060041004200
  expect_bytes "$work/one.eng" 02006f6e6c7900
  quit_and_expect 0
  [ ! -s "$work/stderr" ] || fail "standard error says: $(head -c 3000 "$work/stderr")"
}

test_gtk_chooser() {
  no_session_bus
  drive_chooser "Save As" 'libgtk-3\.so\.0'
}

# A session bus of the test's own, as a desktop session has one; what the bus
# and the services it starts say goes to a file of their own. Ending the bus
# ends the accessibility bus it started for the program.
test_gtk_chooser_session_bus() {
  local started address
  command -v dbus-daemon >/dev/null || fail "dbus-daemon is missing"
  started=$(HOME="$work" dbus-daemon --session --fork --print-address=1 --print-pid=1 2>"$work/bus-stderr") ||
    fail "no session bus: $(cat "$work/bus-stderr")"
  { read -r address; read -r session_bus; } <<<"$started"
  trap 'kill "$session_bus" 2>/dev/null; cleanup' EXIT
  export DBUS_SESSION_BUS_ADDRESS=$address
  drive_chooser "Save As" 'libgtk-3\.so\.0'
}

# One Return after a typed existing name loads it, as Enter does in the
# Windows save form, and one Esc after a typed name cancels. The pointer rests
# just under GTK's name field, where GTK would list the name's completions:
# such a list took the next key for itself, and picked the row under the
# pointer as it came up.
test_gtk_chooser_one_return() {
  local chooser
  make_eng "$work/two.eng" 'A' 'B'
  make_eng "$work/one.eng" 'only'
  start_program
  click_load
  chooser=$(wait_other_window) || fail "no file chooser appeared"
  [ "$(xdotool getwindowname "$chooser")" = "Save As" ] || fail "GTK's chooser did not appear"
  sleep 0.3
  xdotool mousemove --window "$chooser" 300 60 # at 96 DPI the name field ends some 44 pixels down
  keys_to "$chooser" End
  type_to "$chooser" two.eng
  sleep 1 # GTK lists completions some 300 ms after the last key
  shot typed
  keys_to "$chooser" Return
  wait_gone "$chooser"
  wait_title '^Lexivane - \[.*/two\.eng\]$'

  click_load
  chooser=$(wait_other_window) || fail "no file chooser appeared"
  sleep 0.3
  xdotool mousemove --window "$chooser" 300 60
  keys_to "$chooser" End
  type_to "$chooser" one.eng
  sleep 1
  keys_to "$chooser" Escape
  wait_gone "$chooser"
  sleep 0.3
  no_other_window
  wait_title '^Lexivane - \[.*/two\.eng\]$'
  quit_and_expect 0
}

test_own_form() {
  hide_gtk3
  drive_chooser "Save As" none
}

# The chooser refuses a name that names no file, says why, and opens again;
# a file that the reader refuses then gives "Can't load file" (Esc answers
# it) and the title stays as it was.
test_refused_names() {
  printf 'x' >"$work/bad.eng"
  start_program
  click_load
  local chooser box
  chooser=$(wait_other_window) || fail "no file chooser appeared"
  sleep 0.3
  keys_to "$chooser" End
  type_to "$chooser" nothere
  keys_to "$chooser" Return
  wait_gone "$chooser" # GTK's chooser has the refusal's title too
  box=$(wait_other_window) || fail "the missing file was not refused"
  [ "$(xdotool getwindowname "$box")" = "Save As" ] || fail "a window \"$(xdotool getwindowname "$box")\" appeared"
  sleep 0.2
  shot
  keys_to "$box" Return
  wait_gone "$box"
  chooser=$(wait_other_window) || fail "the chooser did not open again"
  sleep 0.3
  keys_to "$chooser" End shift+Home BackSpace
  type_to "$chooser" bad.eng
  keys_to "$chooser" Return
  wait_gone "$chooser"
  answer_box cannot-load Escape
  wait_title '^Lexivane$'
  quit_and_expect 0
}

test_refused_names_own_form() {
  hide_gtk3
  test_refused_names
}

# Add and Delete ask first: Enter answers Yes, Tab then Enter answers No, and
# Esc leaves a Yes/No question open.
test_add_and_delete() {
  make_eng "$work/three.eng" 'A' '' 'BC'
  start_program
  load three.eng
  click_add
  answer_box "" Return
  save_and_confirm
  expect_bytes "$work/three.eng" 08000a000b000e0041000042430000

  click_delete
  answer_box delete-no Tab Return
  click_delete
  local box
  box=$(wait_other_window) || fail "no question appeared"
  keys_to "$box" Escape
  sleep 0.5 # a key the box ignores: nothing to wait for but time
  xdotool search --onlyvisible --name '.' | grep -qx "$box" || fail "Esc closed a Yes/No question"
  keys_to "$box" Return
  wait_gone "$box"
  click_delete
  answer_box delete-yes Return
  save_and_confirm saved-again Escape # Esc answers OK
  expect_bytes "$work/three.eng" 04000600410000
  quit_and_expect 0
}

# Every byte shows as itself and survives the edit box: each row is put in
# the box, edited there (a character typed and taken back), and Set; the
# saved file is the loaded one, byte for byte.
test_bytes_round_trip() {
  local high="" b
  for ((b = 0x80; b <= 0xff; b++)); do high+=$(printf '\\x%02x' $b); done
  local entries=('@b' '@@ &Load &&' '%s %n %d %%' 'tab\there' "$high" 'ctrl \x01\x1f\x7f end')
  make_eng "$work/bytes.eng" "${entries[@]}"
  cp "$work/bytes.eng" "$work/original.eng"
  start_program
  load bytes.eng
  shot rows
  local k
  for k in "${!entries[@]}"; do
    click_row "$k"
    click_edit
    keys_to "$main" End
    type_to "$main" x
    keys_to "$main" BackSpace
    click_set
  done
  shot
  save_and_confirm
  expect_bytes "$work/bytes.eng" "$(hex_of "$work/original.eng")"
  quit_and_expect 0
}

# Space held on Add presses it once, when it comes up, however long the key
# repeats; the question then takes Y, its mnemonic.
test_space_held() {
  make_eng "$work/two.eng" 'A' 'B'
  start_program
  load two.eng
  focus_button Add
  no_other_window
  timeout 10 xdotool windowfocus --sync "$main" || fail "the dialog took no keyboard focus"
  xdotool keydown space
  sleep 1.5
  shot held
  no_other_window
  xdotool keyup space
  answer_box asked y
  sleep 0.5
  no_other_window
  save_and_confirm
  expect_bytes "$work/two.eng" 060008000a004100420000
  quit_and_expect 0
}

# A letter typed in the list selects the next row starting with it, and the
# edit box follows as after a click.
test_type_ahead() {
  make_eng "$work/fruit.eng" 'apple' 'Banana' 'berry'
  start_program
  load fruit.eng
  click_row 0
  type_to "$main" b
  click_edit
  keys_to "$main" End
  type_to "$main" X
  click_set
  shot
  save_and_confirm
  expect_bytes "$work/fruit.eng" 06000c0014006170706c650042616e616e615800626572727900
  quit_and_expect 0
}

# The edit box's context menu pastes one line of a two-line clipboard; Down
# moves the caret as Right does.
test_paste_one_line() {
  command -v xclip >/dev/null || fail "xclip is missing"
  make_eng "$work/one.eng" 'old text'
  start_program
  load one.eng
  click_row 0
  click_edit
  keys_to "$main" Home shift+End
  # xclip serves the clipboard until the test ends
  printf 'first line\nsecond line' | xclip -selection clipboard -i -quiet >/dev/null 2>&1 &
  clipboard=$!
  sleep 0.3
  pointer_on Edit
  xdotool click 3
  sleep 0.5
  shot menu
  xdotool key p # the mnemonic of Paste
  sleep 0.3
  keys_to "$main" Home Down
  type_to "$main" X
  click_set
  shot
  save_and_confirm
  expect_bytes "$work/one.eng" 0200665869727374206c696e6500
  quit_and_expect 0
}

# Ctrl+A in the edit box selects nothing and types nothing, as in a Windows
# dialog's edit box: a click after "Banana", Ctrl+A and Q give "BananaQ".
test_ctrl_a() {
  make_eng "$work/fruit.eng" 'apple' 'Banana'
  start_program
  load fruit.eng
  click_row 1
  click_edit
  keys_to "$main" ctrl+a
  type_to "$main" Q
  click_set
  shot
  save_and_confirm
  expect_bytes "$work/fruit.eng" 04000a006170706c650042616e616e615100
  quit_and_expect 0
}

# Alt+F4 reaches the window when no window manager takes it (the test display
# runs none): on a Yes/No question it does nothing, as Esc; on the dialog it
# is the close box, which ends the program with 0.
test_alt_f4() {
  make_eng "$work/two.eng" 'A' 'B'
  start_program
  load two.eng
  click_add
  local box
  box=$(wait_other_window) || fail "no question appeared"
  keys_to "$box" alt+F4
  sleep 0.5 # a key the box ignores: nothing to wait for but time
  xdotool search --onlyvisible --name '.' | grep -qx "$box" || fail "Alt+F4 closed a Yes/No question"
  keys_to "$box" n
  wait_gone "$box"
  keys_to "$main" alt+F4
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc after Alt+F4, expected 0; standard error: $(tail -c 3000 "$work/stderr")"
  expect_bytes "$work/two.eng" 0400060041004200
}

# ---- Keys, with and without a window manager ----

# own_display [openbox]: the rest of the test runs on an X server of its own,
# with no window manager, or with openbox. Skips where Xvfb or openbox is
# missing.
own_display() {
  local try check tool
  for tool in Xvfb ${1:-}; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
  done
  start_own_xvfb "$work" -noreset
  [ "${1:-}" = openbox ] || return 0
  HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_CACHE_HOME="$work/.cache" openbox --sm-disable \
    >"$work/openbox.log" 2>&1 &
  window_manager=$!
  for try in $(seq 100); do # openbox names its check window once it manages the screen
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)
    [[ "$check" == *"window id"* ]] && return 0
    sleep 0.1
  done
  fail "openbox did not start: $(tail -3 "$work/openbox.log")"
}

# Keys and text as a person types them: to whichever window has the keyboard.
# (keys_to and type_to first give the keyboard to a window themselves.)
keys() { xdotool key --delay 40 "$@"; }
typed() { LC_ALL=C.UTF-8 xdotool type --delay 40 "$1"; }

answer_with_keys() { # answer_with_keys KEY...: the message box that comes takes the keys
  local box
  box=$(wait_other_window) || fail "no message box appeared"
  [ "$(xdotool getwindowname "$box")" = "Lexivane" ] || fail "a window \"$(xdotool getwindowname "$box")\" appeared"
  sleep 0.2
  keys "$@"
  wait_gone "$box"
}

quit_with_keys() { # Esc, to the window with the keyboard, ends the program with 0
  keys Escape
  local deadline=$((SECONDS + 15))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "Esc did not end the program"
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0; standard error: $(tail -c 3000 "$work/stderr")"
}

# The dialog has the keyboard once it is shown, as on Windows: Space with the
# pointer over it presses Load... when it comes up. The chooser then has the
# keyboard (Esc closes it), and the dialog again after it.
keys_first_space() {
  start_program
  pointer_on List
  sleep 0.3
  keys space
  local chooser
  chooser=$(wait_other_window) || fail "Space did not press Load..."
  sleep 0.5
  keys Escape
  wait_gone "$chooser"
  sleep 0.3
  quit_with_keys
}

# After a click on a row, Tab passes the buttons between the list and the
# edit box (Load... and Save) to the edit box, which selects its text, and a
# typed Q replaces it.
keys_tab_and_type() {
  make_eng "$work/fruit.eng" 'apple' 'Banana'
  start_program
  load fruit.eng
  click_row 1
  keys $(tabs_from List Edit)
  typed Q
  click_set
  click_save
  answer_with_keys Return
  expect_bytes "$work/fruit.eng" 04000a006170706c65005100
  quit_with_keys
}

# Tab from a clicked row reaches Save, and Space presses it: the box that
# says the file is saved comes, and has the keyboard.
keys_space_on_save() {
  make_eng "$work/two.eng" 'A' 'B'
  start_program
  load two.eng
  click_row 0
  keys $(tabs_from List Save) space
  answer_with_keys Return
  expect_bytes "$work/two.eng" 0400060041004200
  quit_with_keys
}

# Select All from the edit box's menu, then a typed W replaces the text.
keys_menu_select_all() {
  make_eng "$work/fruit.eng" 'apple' 'Banana'
  start_program
  load fruit.eng
  click_row 1
  pointer_on Edit
  xdotool click 3
  sleep 0.5
  keys a # the mnemonic of Select All
  sleep 0.3
  typed W
  click_set
  click_save
  answer_with_keys Return
  expect_bytes "$work/fruit.eng" 04000a006170706c65005700
  quit_with_keys
}

keyboard_cases=(first_space tab_and_type space_on_save menu_select_all)

run_keyboard_cases() { # each case with a program of its own
  for step in "${keyboard_cases[@]}"; do
    echo "case: $step"
    "keys_$step"
  done
  step=""
}

# On a display without a window manager (a kiosk, a bare X session) the keys
# go where they go under one.
test_keys_no_window_manager() {
  own_display
  run_keyboard_cases
}

test_keys_openbox() {
  own_display openbox
  run_keyboard_cases
}

# use_xft_dpi DPI: the next program started finds Xft.dpi as a desktop sets
# it, in the display's X resources (what xrdb writes); they are removed when
# the test ends. A display with resources of its own (a desktop named by
# LEXIVANE_TEST_DISPLAY) keeps them: the program then reads the value from an
# XENVIRONMENT file, which Xlib merges over them.
use_xft_dpi() {
  printf 'Xft.dpi:\t%s\n' "$1" >"$work/resources"
  if [ -n "$set_resources" ] || xprop -root RESOURCE_MANAGER | grep -q 'not found'; then
    set_resources=yes
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(cat "$work/resources")" ||
      fail "cannot set the display's X resources"
  else
    export XENVIRONMENT="$work/resources"
  fi
}

window_size() { # "W H" of the dialog
  xdotool getwindowgeometry "$main" | awk '/Geometry/ {sub("x", " ", $2); print $2}'
}

# caption_ink NAME LINE: "W H", the box around the dark pixels of a button's
# caption: across the middle three fifths of the button, between the rows of
# its focus mark, whose dots lie four to five lines (LINE pixels each) inside
# its edges.
caption_ink() {
  local r w h x0 y0 cx cy inset=$((5 * $2 + 1))
  read -r -a r <<<"${control_rect[$1]}"
  read -r w h <<<"$(window_size)"
  x0=$(((r[0] + r[2] / 5) * w / dialog_cx)) y0=$((r[1] * h / dialog_cy + inset))
  cx=$((r[2] * 3 / 5 * w / dialog_cx)) cy=$(((r[1] + r[3]) * h / dialog_cy - inset - y0))
  import -window "$main" "$work/dialog.png" 2>/dev/null || fail "no screenshot of the dialog"
  convert "$work/dialog.png" -crop "${cx}x$cy+$x0+$y0" +repage -colorspace Gray -threshold 50% \
    -bordercolor white -border 1 -format '%@' info: | sed 's/x/ /; s/+.*//'
}

# near GOT BASE FACTOR SLACK: whether GOT is BASE times FACTOR, give or take
# SLACK.
near() { awk -v g="$1" -v b="$2" -v f="$3" -v s="$4" 'BEGIN { d = g - b * f; exit !(d <= s && -d <= s) }'; }

# The window follows the desktop's scale factor: at Xft.dpi 192, and with
# GDK_SCALE=2, it is twice its 96-DPI size and the Load button's caption is
# drawn twice as large; at Xft.dpi 144, one and a half times. At 96 DPI it
# keeps its size of old: the template's units in a 7 by 14 pixel average
# character (the font is DejaVu Sans, as the test machine has it).
test_window_scales() {
  local size96 ink96 setting kind value factor w96 h96 iw96 ih96 w h iw ih
  unset GDK_SCALE
  use_xft_dpi 96
  start_program
  size96=$(window_size)
  # A unit is 7/4 pixels across and 14/8 down, rounded half away from zero.
  local expected96="$(((dialog_cx * 7 + 2) / 4)) $(((dialog_cy * 14 + 4) / 8))"
  [ "$size96" = "$expected96" ] || fail "the window is $size96 at 96 DPI, expected $expected96"
  ink96=$(caption_ink Load 1)
  read -r w96 h96 <<<"$size96"
  read -r iw96 ih96 <<<"$ink96"
  ((ih96 >= 6)) || fail "the caption's ink is $ink96 at 96 DPI"
  quit_and_expect 0
  for setting in "gdk 2 2" "dpi 192 2" "dpi 144 1.5"; do
    read -r kind value factor <<<"$setting"
    if [ "$kind" = dpi ]; then
      use_xft_dpi "$value"
      start_program
    else
      start_program GDK_SCALE="$value"
    fi
    read -r w h <<<"$(window_size)"
    near "$w" "$w96" "$factor" 2 && near "$h" "$h96" "$factor" 2 ||
      fail "the window is ${w}x$h at $kind $value, not $factor times ${w96}x$h96"
    read -r iw ih <<<"$(caption_ink Load "$(awk -v f="$factor" 'BEGIN { print int(f + 0.5) }')")"
    cp "$work/dialog.png" "$screens/$name-$kind-$value.png" # the window as caption_ink saw it
    # Glyphs are hinted at each size, so widths grow by the factor only roughly.
    near "$ih" "$ih96" "$factor" 2 && near "$iw" "$iw96" "$factor" 6 ||
      fail "the caption is ${iw}x$ih pixels at $kind $value, ${iw96}x$ih96 at 96 DPI"
    quit_and_expect 0
  done
}

# Without a display the program says so in one line and ends with -1.
test_no_display() {
  local rc lines
  (cd "$work" && exec env -u DISPLAY HOME="$work" "$program" >"$work/stdout" 2>"$work/stderr")
  rc=$?
  [ "$rc" -eq 255 ] || fail "exit code $rc, expected 255"
  lines=$(wc -l <"$work/stderr")
  [ "$lines" -eq 1 ] || fail "$lines lines on standard error: $(cat "$work/stderr")"
  grep -q 'display' "$work/stderr" || fail "standard error says: $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "standard output says: $(cat "$work/stdout")"
}

# ---- Run one ----

declare -F "test_$name" >/dev/null || { echo "no test named $name" >&2; exit 2; }
if [ "$name" != no_display ]; then
  if [ -z "${DISPLAY:-}" ]; then
    echo "skipped: DISPLAY is not set"
    exit 77
  fi
  for tool in xdotool import xprop; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (xdotool, imagemagick, x11-utils)" >&2; exit 1; }
  done
  load_dialog_places "${check_template:-$(find_check_template "$(dirname "$program")")}"
fi
"test_$name"
echo "passed: $name"
