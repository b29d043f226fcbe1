# Sourced by the scripts that run zavo in a real window: a work folder, a virtual X server on a
# free display, and the clean-up of both (and of the zavo started, whose pid goes in zavo_pid)
# however the script ends.
#
#   source tools/xvfb.sh
#   xvfb_start [WxHxD]    # sets work, exports DISPLAY; returns 1 when no display came up
#   wm_start twm|openbox  # a window manager on it, once it manages the screen; wm_stop ends it
#
# A script may define fail() before calling xvfb_start; without one, a message goes to
# standard error and the script ends with status 1.

work=$(mktemp -d)
# The window keeps its place between runs: not in the user's own state folder.
export XDG_STATE_HOME="$work/state"
xvfb_pid=""
zavo_pid=""
wm_pid=""

xvfb_cleanup() {
  if [ -n "$zavo_pid" ]; then kill -KILL "$zavo_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap xvfb_cleanup EXIT
trap 'exit 1' INT TERM HUP

xvfb_fail() {
  if declare -F fail >/dev/null; then
    fail "$@"
  else
    echo "$(basename "$0"): $*" >&2
    exit 1
  fi
}

# -displayfd tells which display is free, once the server is ready for clients. -noreset: by
# default the server resets when its last client leaves, and a program connecting meanwhile
# (the next zavo, started just after the last one ended) is refused.
xvfb_start() {
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || xvfb_fail "Xvfb did not start"
    sleep 0.1
  done
  [ -s "$work/display" ] || xvfb_fail "Xvfb gave no display"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# A manager is ready once it has put its mark on the root window, which it does after taking
# the screen's windows over: the EWMH check window (openbox), or twm's colour property. A
# manager that ends at once (twm without its fonts) skips the test outside CI and fails it
# under CI (with tools/require.sh sourced); one that never marks the root fails it.
wm_start() {
  local name=$1 mark
  case "$name" in
    openbox) mark=_NET_SUPPORTING_WM_CHECK ;;
    twm) mark=_MIT_PRIORITY_COLORS ;;
    *) xvfb_fail "no such window manager: $name" ;;
  esac
  "$name" >"$work/$name.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -root "$mark" 2>/dev/null | grep -q "^$mark(" && return 0
    if ! kill -0 "$wm_pid" 2>/dev/null; then
      local why
      why="$name ended at once: $(grep -v warning "$work/$name.log" | tail -n 3)"
      # What it lacks (twm's fonts) is tools/setup.sh's to install, as a missing tool is.
      if declare -F skip_or_fail >/dev/null; then skip_or_fail "$why"; fi
      xvfb_fail "$why"
    fi
    sleep 0.1
  done
  xvfb_fail "$name did not take the screen"
}

wm_stop() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ]; then wait "$wm_pid" 2>/dev/null || true; fi
  wm_pid=""
  # The next manager, or none, starts on a screen without the last one's marks.
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
}

# Real X input into zavo's window at --scale 1 (xdotool, through XTEST): the File menu's Command
# Prompt, and with a command, that command typed at it.
xdo_command_prompt() { # WINDOW
  xdotool mousemove --window "$1" 15 8 click 1
  sleep 0.5
  xdotool mousemove --window "$1" 20 27 click 1
  sleep 0.5
}
xdo_line() { # TEXT: typed and entered, then a moment for its answer
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 0.5
}
