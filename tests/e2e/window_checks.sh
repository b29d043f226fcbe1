# shellcheck shell=bash
# Sourced by the real-window tests after tools/xvfb.sh: failing with the logs of every run
# (each run keeps its standard error in $work/RUN/stderr.txt) and of the X server, waiting with
# a deadline for what the window does (a file, the window itself, pixels on the screen), and
# comparing pictures pixel for pixel. The waits look at the screen the X server shows, so a
# loaded machine only makes them take longer, never pass early or fail.

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*/stderr.txt "$work"/xvfb.log; do
    if [ -s "$log" ]; then
      echo "--- $log" >&2
      tail -n 20 "$log" >&2
    fi
  done
  exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Runs the command every tenth of a second until it succeeds; fails with the message once
# SECONDS have passed, or at once when zavo ($zavo_pid) has ended meanwhile.
wait_until() {
  local seconds=$1 message=$2
  shift 2
  local deadline=$(($(now_ms) + seconds * 1000))
  until "$@"; do
    if [ -n "$zavo_pid" ] && ! kill -0 "$zavo_pid" 2>/dev/null; then
      fail "zavo ended while waiting: $message"
    fi
    [ "$(now_ms)" -lt "$deadline" ] || fail "$message (waited $seconds s)"
    sleep 0.1
  done
}

wait_for_file() {
  wait_until "$2" "no $(basename "$1")" test -e "$1"
}

# Sets window to the id of the first window whose name matches the pattern.
find_window() {
  window=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}
wait_for_window() {
  window=""
  wait_until "$2" "no window titled $1" find_window "$1"
}

window_title_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }

# The window as the X server shows it, into a picture file.
capture_window() {
  xwd -silent -id "$window" 2>/dev/null | convert xwd:- "$1" 2>/dev/null
}

# Whether each X,Y=RRGGBB given holds in one capture of the window.
window_pixels_are() {
  local pixel format="" expected=""
  for pixel in "$@"; do
    format+="%[hex:u.p{${pixel%=*}}] "
    expected+="${pixel#*=} "
  done
  capture_window "$work/now.png" || return 1
  [ "$(convert "$work/now.png" -format "$format" info: 2>/dev/null)" = "$expected" ]
}
wait_for_pixels() {
  local seconds=$1 message=$2
  shift 2
  wait_until "$seconds" "$message" window_pixels_are "$@"
}

# The pointer is not in the frame buffer: the window draws it over the picture with its tip at
# the driver's position, black outline and white inside (the backend's arrow is 11x19). Seen
# there, the program has taken the move.
pointer_at() { window_pixels_are "$1,$2=000000" "$(($1 + 1)),$(($2 + 3))=FFFFFF"; }
wait_for_pointer() {
  wait_until "$3" "the pointer did not reach $1,$2" pointer_at "$1" "$2"
}

# The picture as raw RGB bytes, for exact comparison; the optional rectangle X0,Y0 X1,Y1 (where
# the pointer is) painted over, so that it does not count.
raw() {
  local picture=$1 size=${2:-} rect=${3:-}
  local options=()
  [ -z "$size" ] || options+=(-sample "$size!")
  [ -z "$rect" ] || options+=(-fill '#FF00FF' -draw "rectangle $rect")
  convert "$picture" "${options[@]}" -depth 8 rgb:-
}

same_pixels() {
  cmp -s <(raw "$1") <(raw "$2") || fail "$3"
}

# Whether the window now shows the picture: captured (into the third argument's file when one
# is given), sampled back to the picture's size (a mode shown 4:3 fills the window), and
# compared with the optional rectangle left out of both.
window_shows() {
  local picture=$1 rect=${2:-} keep=${3:-$work/now.png}
  capture_window "$keep" || return 1
  local size
  size=$(convert "$picture" -format '%wx%h' info:) || return 1
  cmp -s <(raw "$keep" "$size" "$rect") <(raw "$picture" "" "$rect")
}

# The window's client area on the screen, "X,Y WIDTHxHEIGHT".
geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y " " w "x" h}'
}
geometry_is() { [ "$(geometry)" = "$1" ]; }

# A manager has taken the window once it sits in the manager's frame, not on the root itself.
framed() {
  local root parent
  root=$(xwininfo -root | awk '/Window id:/ {print $4; exit}')
  parent=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ {print $4}')
  [ -n "$parent" ] && [ "$parent" != "$root" ]
}
# With a manager running ($wm_pid, from tools/xvfb.sh), waits until it has framed the window;
# a manager that has ended fails at once.
wait_until_managed() {
  [ -n "$wm_pid" ] || return 0
  wait_until "$1" "the window manager did not take the window" eval \
    'kill -0 "$wm_pid" 2>/dev/null || fail "the window manager ended"; framed'
}
