#!/usr/bin/env bash
# A session in the real window, driven from outside with xdotool (menus, typed names, a drag,
# F12) and recorded with --record, then replayed headless from the recording alone: every
# screenshot the user took and the transcript come out byte for byte the same. On the way: F12
# names the saved file in the window's title for a second, and --scale 8 on a 1024x768 display
# opens a window that fits.
#
# Usage: record_window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server or xdotool is not installed, outside CI.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")
source "$(dirname "$0")/../../tools/require.sh"
require_tools Xvfb xdotool xwd convert timeout cmp

source "$(dirname "$0")/../../tools/xvfb.sh"

source "$(dirname "$0")/window_checks.sh"

for run in window replay; do
  mkdir -p "$work/$run"
  cp -r "$samples" "$work/$run/folder"
done

xvfb_start
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy

window_size_is() {
  [ "$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')" = "$1" ]
}

# Too large for the display: the window takes the largest scale that fits (1 at 1024x768).
(cd "$work/window" && exec "$zavo" --scale 8 --dir folder >big.txt 2>&1) &
zavo_pid=$!
wait_for_window '^ZAVO$' 20
wait_until 10 "--scale 8 did not open a 640x480 window on a 1024x768 display" \
  window_size_is 640x480
wait_until 10 "no word of the scale" grep -q "does not fit the display; using 1" "$work/window/big.txt"
kill -TERM "$zavo_pid"
wait "$zavo_pid" || true
zavo_pid=""

(cd "$work/window" && exec "$zavo" --scale 1 --dir folder --record ../recording.txt \
  --transcript transcript.txt >stdout.txt 2>stderr.txt) &
zavo_pid=$!
wait_for_window '^ZAVO$' 20
xdotool windowfocus --sync "$window" 2>/dev/null || true

# Each step waits until the window shows what the last one did (points of the 640x480 desktop:
# the grey menu bar, the cyan background, the welcome window's blue title bar, a menu's white
# box), so that the next input meets the screen a person would have seen.
desktop=(630,3=AAAAAA 600,300=00AAAA)
wait_for_pixels 30 "no desktop after the splash picture" "${desktop[@]}" 300,110=0000AA

# The File menu, the Text Viewer, a name typed, the text screen saved with F12.
xdotool mousemove --window "$window" 15 8 click 1
wait_for_pixels 20 "the File menu did not open" 100,150=FFFFFF
xdotool mousemove --window "$window" 20 107 click 1
wait_for_pixels 20 "no prompt for the file to view" 630,3=000000 600,300=000000
xdotool type --delay 60 'NOTES.TXT'
xdotool key Return
wait_for_pixels 20 "the text viewer did not open" 620,240=0000AA 600,300=0000AA
xdotool key F12
wait_until 10 "the title after F12 is not \"ZAVO - saved zavo0001.png\"" \
  window_title_is "ZAVO - saved zavo0001.png"
wait_for_file "$work/window/folder/zavo0001.png" 10
xdotool key Escape
wait_for_pixels 20 "Esc did not bring the desktop back" "${desktop[@]}"
# The name stays in the title for a second.
wait_until 10 "the title did not come back" window_title_is "ZAVO"

# The welcome window dragged by its title bar, in steps, then saved. While a window is dragged
# the pointer is hidden and its outline (red, 400x200) follows: each step is seen there.
xdotool mousemove --window "$window" 300 110
wait_for_pointer 300 110 20
xdotool mousedown 1
xdotool mousemove --window "$window" 250 200
wait_for_pixels 20 "the outline did not follow the first step" 55,330=AA0000 200,395=AA0000
xdotool mousemove --window "$window" 200 250
wait_for_pixels 20 "the outline did not follow the second step" 5,330=AA0000 200,445=AA0000
xdotool mouseup 1
# Dropped: its title bar and body 100 to the left and 140 down.
wait_for_pixels 20 "the welcome window was not moved" 350,250=0000AA 60,300=000000
xdotool key F12
wait_for_file "$work/window/folder/zavo0002.png" 10

# The Commands menu open, saved, and the Make Dir prompt given a name.
xdotool mousemove --window "$window" 70 8 click 1
wait_for_pixels 20 "the Commands menu did not open" 100,60=FFFFFF
xdotool key F12
wait_for_file "$work/window/folder/zavo0003.png" 10
xdotool mousemove --window "$window" 75 67 click 1
wait_for_pixels 20 "no prompt for the directory name" 120,455=000000
xdotool type --delay 60 'NEWDIR'
xdotool key Return
wait_until 20 "Make Dir made no NEWDIR" test -d "$work/window/folder/NEWDIR"
wait_for_pixels 20 "the Commands menu did not close" 100,60=00AAAA 120,455=00AAAA
xdotool key F12
wait_for_file "$work/window/folder/zavo0004.png" 10

kill -TERM "$zavo_pid"
status=0
wait "$zavo_pid" || status=$?
zavo_pid=""
[ "$status" -eq 143 ] || fail "the recorded window ended with $status, not 143 (a TERM)"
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
