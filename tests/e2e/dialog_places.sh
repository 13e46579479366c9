# The editor dialog's controls for the end-to-end scripts, which source this
# file: their places in dialog units, as the layer's own reading of editor.rc
# gives them, and the clicks on them. The sourcing script defines click_du X Y
# (a click at a point given in dialog units) and calls load_dialog_places.

e2e_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The controls the scripts work by name, and the identifiers that
# resources/resource.h gives them.
declare -A control_define=(
  [List]=IDC_ENTRY_LIST [Edit]=IDC_ENTRY_TEXT [Set]=IDC_SET [Status]=IDC_STATUS
  [Load]=IDC_LOAD [Close]=IDC_CLOSE [Save]=IDC_SAVE [Add]=IDC_ADD [Delete]=IDC_DELETE
)

# find_check_template DIR...: prints the newest check_template program built
# under the folders, wherever the build puts it.
find_check_template() {
  local found
  found=$(find "$@" -maxdepth 4 -name check_template -type f -perm -u+x -printf '%T@ %p\n' 2>/dev/null |
    sort -rn | head -1)
  [ -n "$found" ] && echo "${found#* }"
}

# load_dialog_places CHECK_TEMPLATE: sets dialog_cx and dialog_cy, the editor
# dialog's size in units, control_rect[NAME], "x y cx cy" in units, buttons,
# the names of its push buttons (whose captions show whether they are
# enabled) in template order, and tab_stops, the names of the controls Tab
# walks, in its order, from `CHECK_TEMPLATE --dump resources/editor.rc`. A
# push button control_define does not name is called button-ID, another tab
# stop control-ID. Exits when that cannot be had.
load_dialog_places() {
  local json places
  if [ -z "$1" ] || [ ! -x "$1" ]; then
    echo "no check_template program${1:+ at $1}; it reads the dialog's places from editor.rc" >&2
    exit 1
  fi
  json=$("$1" --dump "$e2e_root/resources/editor.rc") || {
    echo "$1 could not read resources/editor.rc" >&2
    exit 1
  }
  local defines=""
  local name
  for name in "${!control_define[@]}"; do defines+="$name=${control_define[$name]} "; done
  places=$(/usr/bin/python3 -c '
import json, re, sys
ids = {k: int(v) for k, v in re.findall(r"#define\s+(\w+)\s+(-?\d+)", open(sys.argv[2]).read())}
dialog = [d for d in json.loads(sys.argv[1]) if d["id"] == ids["IDD_EDITOR"]][0]
rects = {c["id"]: "%d %d %d %d" % (c["x"], c["y"], c["cx"], c["cy"]) for c in dialog["controls"]}
names = dict(pair.split("=") for pair in sys.argv[3].split())
named = {ids[define]: name for name, define in names.items()}
print("dialog_cx=%d dialog_cy=%d" % (dialog["cx"], dialog["cy"]))
for name, define in names.items():
    print("control_rect[%s]=\"%s\"" % (name, rects[ids[define]]))
for c in dialog["controls"]:
    if c["class"].lower() == "button" and (c["style"] & 0xF) in (0, 1):
        name = named.get(c["id"], "button-%d" % c["id"])
        print("control_rect[%s]=\"%s\" buttons+=(%s)" % (name, rects[c["id"]], name))
    if c["style"] & 0x10000:  # WS_TABSTOP
        print("tab_stops+=(%s)" % named.get(c["id"], "control-%d" % c["id"]))
' "$json" "$e2e_root/resources/resource.h" "$defines") || {
    echo "the dialog's places could not be had from $1 --dump" >&2
    exit 1
  }
  declare -gA control_rect=()
  buttons=()
  tab_stops=()
  eval "$places"
}

# tabs_from FROM TO: "Tab" as many times as it takes from the stop FROM to the
# stop TO when every stop is enabled (a file loaded), one word a press.
tabs_from() {
  local k from=-1 to=-1 n=${#tab_stops[@]}
  for k in "${!tab_stops[@]}"; do
    [ "${tab_stops[$k]}" = "$1" ] && from=$k
    [ "${tab_stops[$k]}" = "$2" ] && to=$k
  done
  if ((from < 0 || to < 0)); then
    echo "tabs_from: $1 or $2 is no tab stop of the dialog (${tab_stops[*]})" >&2
    exit 1
  fi
  for ((k = 0; k < (to - from + n) % n; k++)); do echo Tab; done
}

# list_top: the list's top edge, in dialog units.
list_top() {
  local r
  read -r -a r <<<"${control_rect[List]}"
  echo "${r[1]}"
}

# middle_of NAME: the control's middle, as "X Y" in dialog units.
middle_of() {
  local r
  read -r -a r <<<"${control_rect[$1]}"
  echo "$((r[0] + r[2] / 2)) $((r[1] + r[3] / 2))"
}

click_load() { click_du $(middle_of Load); }
click_close() { click_du $(middle_of Close); }
click_save() { click_du $(middle_of Save); }
click_add() { click_du $(middle_of Add); }
click_delete() { click_du $(middle_of Delete); }
click_set() { click_du $(middle_of Set); }
click_edit() { click_du $(middle_of Edit); }
