#!/usr/bin/env bash
# A session in the real window, driven from outside with xdotool (menus, typed names, a drag,
# F12) and recorded with --record, then replayed headless from the recording alone: every
# screenshot the user took and the transcript come out byte for byte the same. On the way: F12
# names the saved file in the window's title for a second, and --scale 8 on a 1024x768 display
# opens a window that fits.
#
# Usage: record_window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server or xdotool is not installed.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")
for tool in Xvfb xdotool timeout cmp; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/../../tools/xvfb.sh"

source "$(dirname "$0")/window_checks.sh"

for run in window replay; do
  mkdir -p "$work/$run"
  cp -r "$samples" "$work/$run/folder"
done

xvfb_start
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy

# Too large for the display: the window takes the largest scale that fits (1 at 1024x768).
(cd "$work/window" && exec "$zavo" --scale 8 --dir folder >big.txt 2>&1) &
zavo_pid=$!
window=$(timeout 20 xdotool search --sync --name '^ZAVO$' | head -n 1) || true
[ -n "$window" ] || fail "no window at --scale 8"
sleep 0.5
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
[ "$geometry" = "640x480" ] || fail "--scale 8 opened a ${geometry} window on a 1024x768 display"
grep -q "does not fit the display; using 1" "$work/window/big.txt" || fail "no word of the scale"
kill -TERM "$zavo_pid"
wait "$zavo_pid" || true
zavo_pid=""

(cd "$work/window" && exec "$zavo" --scale 1 --dir folder --record ../recording.txt \
  --transcript transcript.txt >stdout.txt 2>stderr.txt) &
zavo_pid=$!
window=$(timeout 20 xdotool search --sync --name '^ZAVO$' | head -n 1) || true
[ -n "$window" ] || fail "no window titled ZAVO"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 5 # the splash picture, then the desktop

# The File menu, the Text Viewer, a name typed, the text screen saved with F12.
xdotool mousemove --window "$window" 15 8 click 1
sleep 1.5
xdotool mousemove --window "$window" 20 107 click 1
sleep 1
xdotool type --delay 60 'NOTES.TXT'
xdotool key Return
sleep 1.5
xdotool key F12
title=""
for _ in $(seq 20); do
  title=$(xdotool getwindowname "$window")
  [ "$title" = "ZAVO - saved zavo0001.png" ] && break
  sleep 0.05
done
[ "$title" = "ZAVO - saved zavo0001.png" ] || fail "the title after F12 is \"$title\""
xdotool key Escape
sleep 1.5
[ "$(xdotool getwindowname "$window")" = "ZAVO" ] || fail "the title did not come back"

# The welcome window dragged by its title bar, in steps, then saved.
xdotool mousemove --window "$window" 300 110 mousedown 1
sleep 0.3
xdotool mousemove --window "$window" 250 200
sleep 0.3
xdotool mousemove --window "$window" 200 250
sleep 0.3
xdotool mouseup 1
sleep 1
xdotool key F12
sleep 0.5

# The Commands menu open, saved, and the Make Dir prompt given a name.
xdotool mousemove --window "$window" 70 8 click 1
sleep 1.5
xdotool key F12
sleep 0.5
xdotool mousemove --window "$window" 75 67 click 1
sleep 1
xdotool type --delay 60 'NEWDIR'
xdotool key Return
sleep 1.5
xdotool key F12
sleep 0.5

kill -TERM "$zavo_pid"
status=0
wait "$zavo_pid" || status=$?
zavo_pid=""
[ "$status" -eq 0 ] || fail "the recorded window ended with $status"
shots=$(cd "$work/window/folder" && ls zavo0*.png | wc -l)
[ "$shots" -eq 4 ] || fail "$shots screenshots in the window, not 4"
[ "$(grep -c '^shot ' "$work/recording.txt")" -eq 4 ] || fail "the recording has not 4 shot lines"

status=0
(cd "$work/replay" && timeout 120 "$zavo" --headless --dir folder --events ../recording.txt \
  --transcript transcript.txt >stdout.txt 2>stderr.txt) || status=$?
[ "$status" -eq 2 ] || fail "the replay ended with $status, not 2"
for n in 1 2 3 4; do
  shot=zavo000$n.png
  cmp -s "$work/window/folder/$shot" "$work/replay/$shot" || fail "$shot differs in the replay"
done
cmp -s "$work/window/transcript.txt" "$work/replay/transcript.txt" || fail "the transcripts differ"
[ -d "$work/replay/folder/NEWDIR" ] || fail "the replay made no NEWDIR"
cmp -s "$work/window/folder/zavo0001.png" "$work/window/folder/zavo0002.png" &&
  fail "the text screen and the desktop look the same"
echo "record and replay test passed ($(grep -c '^poll ' "$work/recording.txt") polls with input)"
