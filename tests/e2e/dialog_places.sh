# The editor dialog's controls in dialog units as editor.rc places them
# (x y cx cy), for the end-to-end scripts, which source this file. The dialog
# is 412 by 190 units, whatever the font makes of a unit.
dialog_cx=412
dialog_cy=190
declare -A control_rect=(
  [List]="7 7 398 128" [Edit]="7 138 361 14" [Set]="369 138 36 14" [Status]="7 157 398 8"
  [Load]="127 169 50 14" [Close]="182 169 50 14" [Save]="237 169 50 14"
  [Add]="292 169 50 14" [Delete]="347 169 50 14"
)
# The push buttons, whose captions show whether they are enabled.
buttons=(Set Load Close Save Add Delete)

# middle_of NAME: the control's middle, as "X Y" in dialog units.
middle_of() {
  local r
  read -r -a r <<<"${control_rect[$1]}"
  echo "$((r[0] + r[2] / 2)) $((r[1] + r[3] / 2))"
}

