#!/usr/bin/env bash
# End-to-end road of the Windows program under Wine, on a display of its own
# with no window manager, worked with xdotool as a person would.
#
#   run_wine_e2e.sh SCREENS_DIR PROGRAM_X86_64.exe [PROGRAM_I686.exe]
#
# The controls' places come from the layer's check_template program reading
# editor.rc: the one LEXIVANE_CHECK_TEMPLATE names, otherwise the newest one
# built under the source tree's build/ folder.
#
# The road runs on the x86-64 program, and on the i686 one too when this
# machine runs 32-bit code and Wine has its 32-bit side; otherwise one line
# says why not. Screenshots go to SCREENS_DIR/wine-ARCH-*.png. The script makes
# its own Wine prefix and display, and ends both.
#
# What is checked, and how (the controls' texts cannot be read from outside):
# titles by the windows' names; a message box by a top-level window named
# "Lexivane" beside the dialog; a control's enabled state by its caption's
# pixels (black when enabled, grey when disabled); the status line by pixels
# appearing in it; Set, Add, Delete and Save by the saved file's bytes; the
# end by the exit code.
set -uo pipefail
. "$(dirname "$0")/dialog_places.sh"
. "$(dirname "$0")/own_xvfb.sh"

screens=$1
program64=$(realpath "$2")
program32=${3:+$(realpath "$3")}
mkdir -p "$screens"
work=$(mktemp -d "${TMPDIR:-/tmp}/lexivane-wine.XXXXXX")
xvfb=""
pid=""
main=""
arch=""
closed=() # windows already closed, which may stay mapped for a moment

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

shot() { import -window root "$screens/wine-$arch-$1.png" 2>/dev/null || true; }

fail() {
  echo "FAIL (wine $arch): $*" >&2
  shot failure
  exit 1
}

# ---- Waiting for conditions ----

# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  while ((SECONDS < deadline)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

shown() { xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1"; }
not_shown() { ! shown "$1"; }

# Prints the id of a visible window named by REGEX that is neither the dialog
# nor a window already closed.
find_window() {
  local id c
  for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    [ "$id" = "$main" ] && continue
    for c in "${closed[@]}"; do [ "$id" = "$c" ] && continue 2; done
    echo "$id"
    return 0
  done
  return 1
}

wait_window() { # wait_window REGEX: prints its id
  local deadline=$((SECONDS + 20))
  while ((SECONDS < deadline)); do
    find_window "$1" && return 0
    sleep 0.1
  done
  return 1
}

wait_gone() {
  wait_for 15 not_shown "$1" || fail "window $1 stayed open"
  closed+=("$1")
}

title_is() { [[ "$(xdotool getwindowname "$main" 2>/dev/null)" =~ $1 ]]; }

wait_title() {
  wait_for 15 title_is "$1" || fail "the title is \"$(xdotool getwindowname "$main")\", expected /$1/"
}

# ---- Input: keys go to the window under the pointer ----

point_at() { # point_at WINDOW: the pointer into the middle of its top part
  local geometry w
  geometry=$(xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}')
  w=${geometry%x*}
  xdotool mousemove --window "$1" $((w / 2)) 10
}

keys_to() { point_at "$1"; xdotool key --delay 60 "${@:2}"; }
# xdotool reads the text in the locale's encoding, whatever the caller's is.
type_to() { point_at "$1"; LC_ALL=C.UTF-8 xdotool type --delay 40 "$2"; }

# Dialog units to pixels: the window is the dialog's client area, dialog_cx
# by dialog_cy units, whatever Wine's dialog font makes of a unit. The clicks
# on the controls by name are dialog_places.sh's.
du_x() { echo $(($1 * win_w / dialog_cx)); }
du_y() { echo $(($1 * win_h / dialog_cy)); }

click_du() {
  xdotool mousemove --window "$main" "$(du_x "$1")" "$(du_y "$2")" click 1
}

click_row() { # click_row K: row K from the top; a row is one line of the font
  xdotool mousemove --window "$main" "$(du_x 60)" $((($(list_top) * win_h + (8 * $1 + 4) * win_h) / dialog_cy + 2)) click 1
}

# ---- Reading the dialog's pixels ----

# dark_in X Y CX CY: whether a rectangle given in dialog units holds black
# pixels (an enabled caption, or any text of the status line).
dark_in() {
  local x y w h min
  x=$(du_x "$1") y=$(du_y "$2") w=$(du_x "$3") h=$(du_y "$4")
  import -window "$main" "$work/dialog.png" 2>/dev/null || fail "no screenshot of the dialog"
  min=$(convert "$work/dialog.png" -crop "${w}x$h+$x+$y" +repage -colorspace Gray -format '%[fx:minima]' info:)
  awk -v m="$min" 'BEGIN { exit !(m < 0.2) }'
}

# A caption's middle: inside the frame and the focus mark.
caption_dark() { dark_in $(($1 + $3 / 5)) $(($2 + $4 / 4)) $(($3 * 3 / 5)) $(($4 / 2)); }

# enabled_as NAME...: these buttons look enabled and the dialog's other push
# buttons (dialog_places.sh's `buttons`) disabled; otherwise `mismatch` says
# which does not.
enabled_as() {
  local name want
  for name in "${buttons[@]}"; do
    want=no
    [[ " $* " == *" $name "* ]] && want=yes
    # shellcheck disable=SC2086
    if caption_dark ${control_rect[$name]}; then
      [ $want = yes ] || { mismatch="\"$name\" looks enabled"; return 1; }
    else
      [ $want = no ] || { mismatch="\"$name\" looks disabled"; return 1; }
    fi
  done
}

expect_enabled() { # the window may show the change a moment after it is made
  mismatch=""
  wait_for 5 enabled_as "$@" || fail "$mismatch"
}

status_shown() { dark_in ${control_rect[Status]}; }

# ---- Files ----

hex_of() { od -An -tx1 -v "$1" | tr -d ' \n'; }

expect_bytes() {
  local got
  got=$(hex_of "$1")
  [ "$got" = "$2" ] || fail "$(basename "$1") holds $got, expected $2"
}

# The name Wine gives a file of ours: drive Z: is the root.
wine_path() { printf 'Z:%s' "${1//\//\\}"; }

# long_file LENGTH NAME: makes folders under $work so that the Windows name of
# a file NAME in the last one is LENGTH bytes, and prints the file's path.
long_file() {
  local path="$work/long-$1" pad
  pad=$(($1 - 2 - ${#path} - 1 - ${#2})) # "Z:", the path, "\", NAME
  ((pad >= 2)) || return 1
  while ((pad > 102)); do # folder names of 100 bytes, the last shorter
    path+=/$(printf '%0100d' 0)
    pad=$((pad - 101))
  done
  path+=/$(printf '%0*d' $((pad - 1)) 0)
  mkdir -p "$path" && echo "$path/$2"
}

# Prints the recovery copies that saves left anywhere under $work.
leftovers() { find "$work" -name '*.recovery' -print; }

# ---- The road ----

start_program() {
  (cd "$work" && exec wine "$1" >"$work/stdout" 2>"$work/stderr") &
  pid=$!
  main=""
  main=$(wait_window '^Lexivane$') || fail "the dialog did not appear"
  local geometry
  geometry=$(xdotool getwindowgeometry "$main" | awk '/Geometry/ {print $2}')
  win_w=${geometry%x*} win_h=${geometry#*x}
}

# Answers "Save As" with a full path. Return accepts it; when the name
# field's suggestion list was open, the first Return only closes the list.
choose() { # choose STEP FILE TITLE_REGEX
  local box
  box=$(wait_window '^Save As$') || fail "no \"Save As\" appeared ($1)"
  shot "$1"
  type_to "$box" "$(wine_path "$2")"
  keys_to "$box" Return
  local want=$3
  accepted() { title_is "$want" || find_window '^Lexivane$' >/dev/null || not_shown "$box"; }
  wait_for 4 accepted || keys_to "$box" Return
  wait_gone "$box"
}

answer_box() { # answer_box STEP KEY: the message box, a screenshot, the key
  local box
  box=$(wait_window '^Lexivane$') || fail "no message box appeared ($1)"
  shot "$1"
  keys_to "$box" "$2"
  wait_gone "$box"
}

ended() { ! kill -0 "$pid" 2>/dev/null; }

quit_and_expect_zero() {
  keys_to "$main" Escape
  wait_for 15 ended || fail "Esc did not end the program"
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0"
}

road() {
  arch=$1
  local started=$SECONDS
  local three="$work/three.eng" bad="$work/bad.eng"
  printf '\x06\x00\x08\x00\x09\x00A\x00\x00BC\x00' >"$three" # "A", "", "BC"
  printf 'x' >"$bad"
  closed=()

  # Start: only "Load..." is enabled, and Enter presses it.
  start_program "$2"
  wait_title '^Lexivane$'
  shot start
  expect_enabled Load
  keys_to "$main" Return
  choose save-as "$three" '^Lexivane - \[Z:\\.*\\three\.eng\]$'
  wait_title '^Lexivane - \[Z:\\.*\\three\.eng\]$'
  expect_enabled "${buttons[@]}"

  # A row shows in the status line; its text, changed, is Set.
  status_shown && fail "the status line shows something before a row is picked"
  click_row 2
  wait_for 5 status_shown || fail "picking a row showed no status"
  shot picked
  click_edit
  keys_to "$main" End shift+Home
  type_to "$main" 'Zx'
  click_set

  # Add, answered Yes with Enter; Save, and its message.
  click_add
  answer_box add Return
  local before
  before=$(stat -c %i "$three")
  click_save
  answer_box saved Return
  expect_bytes "$three" 08000a000b000e004100005a780000
  # Replaced whole (a new file in its place), with nothing left beside it.
  [ "$(stat -c %i "$three")" != "$before" ] || fail "the save wrote in place instead of replacing the file"
  [ "$(ls -A "$(dirname "$three")" | grep -c '^three\.eng')" = 1 ] || fail "a file of the save was left beside it"

  # Delete, answered Yes; saved again.
  click_delete
  answer_box delete Return
  click_save
  answer_box saved-again Return
  expect_bytes "$three" 0600080009004100005a7800

  # Close: the title is back and only "Load..." is enabled; the keys work.
  click_close
  wait_title '^Lexivane$'
  expect_enabled Load
  shot closed

  # Enter runs Load again; a file the reader refuses is reported.
  keys_to "$main" Tab Return
  choose save-as-again "$bad" '^$'
  answer_box cannot-load Return
  title_is '^Lexivane$' || fail "a refused file changed the title"
  expect_enabled Load

  quit_and_expect_zero
  echo "passed: the Windows program under Wine ($arch), in $((SECONDS - started)) s"
}

# ---- The display, the prefix, the programs ----

for tool in wine wineboot wineserver Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (wine, wine64, xvfb, xdotool, imagemagick)" >&2; exit 1; }
done
load_dialog_places "${LEXIVANE_CHECK_TEMPLATE:-$(find_check_template "$e2e_root/build")}"
start_own_xvfb "$work" -noreset
wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -5 "$work/wineboot.log")"
echo "the Wine prefix is ready after $SECONDS s"

road x86_64 "$program64"

# The keys and the clipboard as the Linux window test takes them, held to the
# same answers: a letter in the list selects the next row starting with it;
# a two-line paste into the edit box keeps the first line, and Down moves the
# caret as Right does; Space held on Add presses it once, when it comes up,
# and Y answers the question.
keys_road() {
  local fruit="$work/fruit.eng" clipboard
  closed=()
  printf '\x06\x00\x0c\x00\x13\x00apple\x00Banana\x00berry\x00' >"$fruit"
  start_program "$1"
  wait_title '^Lexivane$'
  expect_enabled Load
  keys_to "$main" Return
  choose keys-save-as "$fruit" '^Lexivane - \[Z:\\.*\\fruit\.eng\]$'
  wait_title '^Lexivane - \[Z:\\.*\\fruit\.eng\]$'

  click_row 0
  type_to "$main" b
  click_edit
  keys_to "$main" End
  type_to "$main" X
  click_set

  printf 'first line\nsecond line' | xclip -selection clipboard -i -quiet >/dev/null 2>&1 &
  clipboard=$!
  sleep 0.3
  click_row 0
  click_edit
  keys_to "$main" Home shift+End ctrl+v Home Down
  type_to "$main" X
  click_set
  kill "$clipboard" 2>/dev/null

  # The mouse goes down on Add and comes up off it: the focus, no press.
  read -r x y cx cy <<<"${control_rect[Add]}"
  xdotool mousemove --window "$main" "$(du_x $((x + cx / 2)))" "$(du_y $((y + cy / 2)))" mousedown 1
  sleep 0.2
  xdotool mousemove --window "$main" 3 3
  sleep 0.2
  xdotool mouseup 1
  sleep 0.2
  find_window '^Lexivane$' >/dev/null && fail "pressing Add with the mouse and leaving it asked"
  point_at "$main"
  xdotool keydown space
  sleep 1.5
  shot space-held
  find_window '^Lexivane$' >/dev/null && fail "Space held on Add asked before it came up"
  xdotool keyup space
  answer_box keys-add y
  sleep 0.5
  find_window '^Lexivane$' >/dev/null && fail "Space held on Add asked twice"

  click_save
  answer_box keys-saved Return
  expect_bytes "$fruit" 080014001c002200665869727374206c696e650042616e616e61580062657272790000
  quit_and_expect_zero
  echo "passed: the keys and the clipboard under Wine ($arch)"
}
keys_road "$program64"

# Ctrl+A, Ctrl+Backspace and Ctrl+Delete in the edit box as the Linux window
# test takes them: a dialog's edit box selects nothing and types nothing with
# Ctrl+A, so a click after "Banana", Ctrl+A and Q give "BananaQ"; in "one two
# three", Ctrl+Backspace at the end changes nothing and Ctrl+Delete after
# Ctrl+Right from the start leaves "one ". Alt+F4 then ends the program with 0.
ctrl_a_road() {
  local fruit="$work/ctrl-a.eng"
  closed=()
  printf '\x06\x00\x0c\x00\x13\x00apple\x00Banana\x00one two three\x00' >"$fruit"
  start_program "$1"
  wait_title '^Lexivane$'
  expect_enabled Load
  keys_to "$main" Return
  choose ctrl-a-save-as "$fruit" '^Lexivane - \[Z:\\.*\\ctrl-a\.eng\]$'
  wait_title '^Lexivane - \[Z:\\.*\\ctrl-a\.eng\]$'
  click_row 1
  click_edit
  keys_to "$main" ctrl+a
  type_to "$main" Q
  click_set
  click_row 2
  click_edit
  keys_to "$main" End ctrl+BackSpace Home ctrl+Right ctrl+Delete
  click_set
  click_save
  answer_box ctrl-a-saved Return
  expect_bytes "$fruit" 06000c0014006170706c650042616e616e6151006f6e652000
  keys_to "$main" alt+F4
  wait_for 15 ended || fail "Alt+F4 did not end the program"
  wait "$pid"
  local rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc after Alt+F4, expected 0"
  echo "passed: Ctrl+A, Ctrl+Backspace and Ctrl+Delete in the edit box and Alt+F4 under Wine ($arch)"
}
ctrl_a_road "$program64"

# Load through the file dialog and Save of a file whose Windows name is 258
# bytes: the save finds the file it loaded and says it saved. Were it to ask
# whether to write over a replaced file instead, Return would answer No, its
# default, and the bytes would stay as they were.
long_name_road() {
  local started=$SECONDS eng
  closed=()
  eng=$(long_file 258 editor.eng) || fail "no 258-byte name fits under $work"
  printf '\x06\x00\x08\x00\x09\x00A\x00\x00BC\x00' >"$eng" # "A", "", "BC"
  start_program "$1"
  wait_title '^Lexivane$'
  keys_to "$main" Return
  choose long-save-as "$eng" '^Lexivane - \[Z:\\.*\\editor\.eng\]$'
  wait_title '^Lexivane - \[Z:\\.*\\editor\.eng\]$'
  click_delete
  answer_box long-delete Return
  click_save
  answer_box long-saved Return
  expect_bytes "$eng" 04000600410000
  [ -z "$(leftovers)" ] || fail "the save left $(leftovers)"
  quit_and_expect_zero
  echo "passed: Load and Save of a 258-byte name under Wine ($arch), in $((SECONDS - started)) s"
}
long_name_road "$program64"

# engtool.exe, the console companion built beside the program: a dump, its
# build back to the same bytes, and check, under the same Wine.
engtool_road() {
  local tool=$1 dir="$work/engtool"
  mkdir -p "$dir"
  printf '\x06\x00\x08\x00\x09\x00A\x00\x00B\tC\xe9\x00' >"$dir/a.eng"
  printf '0000\tA\n0001\t\n0002\tB\\tC\xc3\xa9\n' >"$dir/expected.txt"
  (cd "$dir" && wine "$tool" dump a.eng >dump.txt) || fail "engtool.exe dump failed"
  cmp -s "$dir/dump.txt" "$dir/expected.txt" || fail "engtool.exe dump wrote $(od -An -c "$dir/dump.txt")"
  (cd "$dir" && wine "$tool" build dump.txt b.eng) || fail "engtool.exe build failed"
  cmp -s "$dir/a.eng" "$dir/b.eng" || fail "engtool.exe build did not give the file back"
  local said
  said=$(cd "$dir" && wine "$tool" check a.eng) || fail "engtool.exe check found something in a packed file"
  [ "$said" = "a.eng: packed, 3 entries, 14 bytes" ] || fail "engtool.exe check said: $said"
  echo "passed: engtool.exe dump, build and check under Wine"
}

# engtool.exe build over files whose Windows names are 255 to 259 bytes: the
# system's own form of such a name, with its "\\?\" in front, is longer than
# MAX_PATH, and the save must still find the file it loaded. The file with a
# second link is written in place, its recovery copy in the state folder as
# none fits beside so long a name; both names then hold the new bytes, and no
# copy is left.
engtool_long_names_road() {
  local tool=$1 started=$SECONDS dir="$work/engtool-long" linked="$work/linked.eng" step length eng
  local new=040009006c6f6e67006e616d6500 # "long", "name"
  mkdir -p "$dir"
  printf '0000\tlong\n0001\tname\n' >"$dir/text.txt"
  for step in 255 256 258 259 258-linked; do
    length=${step%-*}
    eng=$(long_file "$length" "$step.eng") || fail "no $length-byte name fits under $work"
    [ "$(wine_path "$eng" | wc -c)" -eq "$length" ] || fail "$(wine_path "$eng") is not $length bytes"
    printf '\x06\x00\x08\x00\x09\x00A\x00\x00BC\x00' >"$eng"
    [ "$step" = "$length" ] || ln "$eng" "$linked"
    (cd "$dir" && wine "$tool" build text.txt "$(wine_path "$eng")") ||
      fail "engtool.exe build over a $length-byte name ($step) failed"
    expect_bytes "$eng" "$new"
  done
  expect_bytes "$linked" "$new"
  [ -z "$(leftovers)" ] || fail "the saves left $(leftovers)"
  echo "passed: engtool.exe build over 255- to 259-byte names under Wine, in $((SECONDS - started)) s"
}
engtool=$(dirname "$program64")/engtool/engtool.exe
if [ -e "$engtool" ]; then
  engtool_road "$engtool"
  engtool_long_names_road "$engtool"
else
  echo "skipped engtool.exe under Wine: $engtool was not built"
fi

# A 32-bit program needs a kernel that runs 32-bit code and Wine's 32-bit
# side; a tiny 32-bit ELF that only exits tells the first.
printf '\x7fELF\x01\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x03\0\x01\0\0\0\x54\x80\x04\x08\x34\0\0\0\0\0\0\0\0\0\0\0\x34\0\x20\0\x01\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0\x80\x04\x08\0\x80\x04\x08\x5d\0\0\0\x5d\0\0\0\x05\0\0\0\0\x10\0\0\xb8\x01\0\0\0\x31\xdb\xcd\x80' \
  >"$work/probe32"
chmod +x "$work/probe32"
if [ -z "$program32" ]; then
  :
elif ! "$work/probe32" 2>/dev/null; then
  echo "skipped the i686 program under Wine: this machine's kernel runs no 32-bit code"
elif [ ! -e /usr/lib/wine/wine ] && ! command -v wine32 >/dev/null; then
  echo "skipped the i686 program under Wine: Wine's 32-bit side (package wine32) is not installed"
else
  road i686 "$program32"
fi
