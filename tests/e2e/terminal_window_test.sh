#!/usr/bin/env bash
# A full-screen host program in the real window: the pager on the console's terminal in zavo's
# SDL window on a virtual X server, captured from outside and compared pixel for pixel with the
# headless run of the same events; then the host's keys (a page on, F12's screenshot, quit),
# Ctrl+C ending a program, and the window closed while a program runs.
#
# Usage: terminal_window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server, the capture tools or the pager are missing.
set -euo pipefail

# See window_test.sh: the X drivers' memory is not the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")

for tool in Xvfb xwd convert xdotool timeout less; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
unset LESS LESSOPEN LESSCLOSE

source "$(dirname "$0")/../../tools/xvfb.sh"

source "$(dirname "$0")/window_checks.sh"

capture() {
  xwd -silent -id "$window" | convert xwd:- "$work/window/$1"
}

# The programs zavo has started, as their process ids.
children() { pgrep -P "$zavo_pid" || true; }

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
window=$(timeout 20 xdotool search --sync --name '^ZAVO$' | head -n 1) || true
[ -n "$window" ] || fail "no window titled ZAVO"

await_file "$work/window/first.png" 30
sleep 0.5
[ -n "$(children)" ] || fail "the pager is not running"
same_pixels "$work/headless/first.png" "$work/window/first.png" \
  "the pager's page differs between the headless and the window run"
capture first-window.png
# The pointer is over the menu entry clicked last; outside it the window shows the picture.
convert "$work/window/first-window.png" -fill '#FF00FF' -draw 'rectangle 20,27 30,45' \
  "$work/window/first-masked.png"
convert "$work/window/first.png" -fill '#FF00FF' -draw 'rectangle 20,27 30,45' \
  "$work/window/first-shot-masked.png"
same_pixels "$work/window/first-shot-masked.png" "$work/window/first-masked.png" \
  "the window does not show the pager's page"

# The host's keys reach the pager; F12 still saves a screenshot while it runs.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key space
sleep 1
xdotool key F12
await_file "$work/window/folder/zavo0001.png" 10
sleep 0.5 # the file is there before it is written whole
same_pixels "$work/headless/second.png" "$work/window/folder/zavo0001.png" \
  "Space from the host did not page on (or F12 saved something else)"
xdotool key q
sleep 1
[ -z "$(children)" ] || fail "q did not end the pager"

# Ctrl+C from the host ends a program through the terminal.
xdotool type --delay 30 'sleep 30'
xdotool key Return
sleep 1
[ -n "$(children)" ] || fail "sleep 30 did not start"
xdotool key ctrl+c
sleep 1
[ -z "$(children)" ] || fail "Ctrl+C did not end sleep 30"

# Asked to close while a program runs, zavo ends at once with status 0, and the program too.
xdotool type --delay 30 'sleep 30'
xdotool key Return
sleep 1
program=$(children)
[ -n "$program" ] || fail "the second sleep 30 did not start"
started=$(date +%s.%N)
kill -TERM "$zavo_pid"
status=0
wait "$zavo_pid" || status=$?
zavo_pid=""
ended=$(date +%s.%N)
[ "$status" -eq 0 ] || fail "closing the window ended zavo with $status, not 0"
awk -v a="$started" -v b="$ended" 'BEGIN { exit !(b - a < 2) }' ||
  fail "closing the window took more than 2 s"
for pid in $program; do
  ! kill -0 "$pid" 2>/dev/null || fail "the program $pid outlived the window"
done
echo "terminal window test passed"
