# start_own_xvfb WORK [OPTION...]: starts an X server for this test alone, on
# a display number Xvfb picks itself (-displayfd), so that no other server's
# number is ever taken; sets xvfb to its process and exports DISPLAY. The
# options go to Xvfb; its output goes to WORK/xvfb.log. The sourcing script
# defines fail.
start_own_xvfb() {
  local work=$1 try
  shift
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp "$@" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for try in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(tail -1 "$work/xvfb.log")"
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY
}
