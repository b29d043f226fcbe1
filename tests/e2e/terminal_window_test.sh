#!/usr/bin/env bash
# A full-screen host program in the real window: the pager on the console's terminal in zavo's
# SDL window on a virtual X server, captured from outside and compared pixel for pixel with the
# headless run of the same events; then the host's keys (a page on, F12's screenshot, quit),
# Ctrl+C ending a program, Ctrl+Break one that floods the terminal, and the window closed while
# a program runs.
#
# Usage: terminal_window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server, the capture tools or the pager are missing,
# outside CI.
set -euo pipefail

# See window_test.sh: the X drivers' memory is not the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")

source "$(dirname "$0")/../../tools/require.sh"
require_tools Xvfb xwd convert xdotool timeout less
unset LESS LESSOPEN LESSCLOSE

source "$(dirname "$0")/../../tools/xvfb.sh"

source "$(dirname "$0")/window_checks.sh"

# The programs zavo has started, as their process ids.
children() { pgrep -P "$zavo_pid" || true; }
running() { [ -n "$(children)" ]; }
none_running() { [ -z "$(children)" ]; }

mkdir -p "$work/headless" "$work/window"
for run in headless window; do
  cp -r "$samples" "$work/$run/folder"
  seq -f 'line %g' 1 200 >"$work/$run/folder/lines.txt"
done

# The pager's first page in both runs; headless also its second.
common='wait 4000
click 15 8
wait 500
click 20 27
wait 500
type less lines.txt
key enter
wait 1500
shot first.png
'
printf '%skey space\nwait 700\nshot second.png\n' "$common" >"$work/headless.txt"
printf '%swait 120000\n' "$common" >"$work/window.txt"

options=(--scale 1 --clock "2000-01-01 00:00:00" --dir folder)
status=0
(cd "$work/headless" && timeout 60 "$zavo" --headless "${options[@]}" --events ../headless.txt \
  >stdout.txt 2>stderr.txt) || status=$?
[ "$status" -eq 2 ] || fail "the headless run ended with $status, not 2"

xvfb_start
(cd "$work/window" && SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  exec "$zavo" "${options[@]}" --events ../window.txt >stdout.txt 2>stderr.txt) &
zavo_pid=$!
wait_for_window '^ZAVO$' 20

wait_for_file "$work/window/first.png" 30
wait_until 10 "the pager is not running" running
same_pixels "$work/headless/first.png" "$work/window/first.png" \
  "the pager's page differs between the headless and the window run"
# The pointer is over the menu entry clicked last; outside it the window shows the picture.
pointer='20,27 30,45'
wait_until 20 "the window does not show the pager's page" \
  window_shows "$work/window/first.png" "$pointer"

# The host's keys reach the pager; F12 still saves a screenshot while it runs.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key space
wait_until 20 "Space from the host did not page on" \
  window_shows "$work/headless/second.png" "$pointer"
xdotool key F12
wait_for_file "$work/window/folder/zavo0001.png" 10
same_pixels "$work/headless/second.png" "$work/window/folder/zavo0001.png" \
  "F12 saved something else than the page shown"
xdotool key q
wait_until 10 "q did not end the pager" none_running

# Ctrl+C from the host ends a program through the terminal.
xdotool type --delay 30 'sleep 30'
xdotool key Return
wait_until 10 "sleep 30 did not start" running
xdotool key ctrl+c
wait_until 10 "Ctrl+C did not end sleep 30" none_running

# Ctrl+Break from the host (Ctrl+Pause; Pause alone is the host's) ends a program that floods
# the terminal.
xdotool type --delay 30 'yes'
xdotool key Return
wait_until 10 "yes did not start" running
sleep 1
xdotool key ctrl+Pause
wait_until 10 "Ctrl+Break did not end yes" none_running

# Asked to end by a TERM while a program runs, zavo ends at once with 128 + 15, and the program
# too.
xdotool type --delay 30 'sleep 30'
xdotool key Return
wait_until 10 "the second sleep 30 did not start" running
program=$(children)
started=$(date +%s.%N)
kill -TERM "$zavo_pid"
status=0
wait "$zavo_pid" || status=$?
zavo_pid=""
ended=$(date +%s.%N)
[ "$status" -eq 143 ] || fail "a TERM ended the window with $status, not 143"
awk -v a="$started" -v b="$ended" 'BEGIN { exit !(b - a < 2) }' ||
  fail "ending the window took more than 2 s"
for pid in $program; do
  ! kill -0 "$pid" 2>/dev/null || fail "the program $pid outlived the window"
done
echo "terminal window test passed"
