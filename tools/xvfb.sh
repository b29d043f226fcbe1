# Sourced by the scripts that run zavo in a real window: a work folder, a virtual X server on a
# free display, and the clean-up of both (and of the zavo started, whose pid goes in zavo_pid)
# however the script ends.
#
#   source tools/xvfb.sh
#   xvfb_start [WxHxD]    # sets work, exports DISPLAY; returns 1 when no display came up
#
# A script may define fail() before calling xvfb_start; without one, a message goes to
# standard error and the script ends with status 1.

work=$(mktemp -d)
# The window keeps its place between runs: not in the user's own state folder.
export XDG_STATE_HOME="$work/state"
xvfb_pid=""
zavo_pid=""

xvfb_cleanup() {
  if [ -n "$zavo_pid" ]; then kill -KILL "$zavo_pid" 2>/dev/null || true; fi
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
