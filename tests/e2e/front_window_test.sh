#!/usr/bin/env bash
# The window as a person keeps it open all day, on a 1600x1200 virtual display: full screen
# (under twm and with no window manager) shows the whole desktop, captured from the screen and
# brought back to 640x480 equal pixel for pixel to F12's picture, and Alt+Enter brings the
# window back to its size and place; F12 into --screenshot-dir at --screenshot-scale; the mute
# key's word in the title; Pause stops the machine's clock; the window's size kept across a
# restart.
#
# Usage: front_window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server, twm or the capture tools are missing,
# outside CI.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")

source "$(dirname "$0")/../../tools/require.sh"
require_tools Xvfb xwd convert compare xdotool xwininfo twm

source "$(dirname "$0")/../../tools/xvfb.sh"
source "$(dirname "$0")/window_checks.sh"

wm_pid=""
stop_wm() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  wait "$wm_pid" 2>/dev/null || true
  wm_pid=""
}

xvfb_start 1600x1200x24
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy

# The window's place and size on the screen, "X,Y WIDTHxHEIGHT".
geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y " " w "x" h}'
}
geometry_is() { [ "$(geometry)" = "$1" ]; }

start_zavo() { # RUN ARGS...
  local run=$1
  shift
  mkdir -p "$work/$run"
  [ -d "$work/$run/folder" ] || cp -r "$samples" "$work/$run/folder"
  (cd "$work/$run" && exec "$zavo" --dir folder "$@" >stdout.txt 2>stderr.txt) &
  zavo_pid=$!
  wait_for_window '^ZAVO$' 20
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}
end_zavo() {
  kill -TERM "$zavo_pid"
  wait "$zavo_pid" || true
  zavo_pid=""
}

desktop=(630,3=AAAAAA 600,300=00AAAA)

# The screen's picture, the pointer's corner masked (it is drawn over the picture, not in it),
# brought back to 640x480, against the picture F12 saved.
screen_matches_shot() {
  xwd -root -silent | convert xwd:- -sample 640x480 -fill black -draw 'rectangle 0,0 13,21' \
    "$work/screen.png" || return 1
  convert "$1" -fill black -draw 'rectangle 0,0 13,21' "$work/shot.png"
  [ "$(compare -metric AE "$work/screen.png" "$work/shot.png" null: 2>&1)" = "0" ]
}

full_screen_round() { # RUN (twm running or not)
  local run=$1 before
  start_zavo "$run" --scale 1 --screenshot-dir shots
  mkdir -p "$work/$run/shots"
  wait_for_pixels 30 "$run: no desktop after the splash picture" "${desktop[@]}" 300,110=0000AA
  before=$(geometry)
  xdotool key alt+Return
  wait_until 10 "$run: Alt+Enter did not cover the screen" geometry_is "0,0 1600x1200"
  # 5,5 on the screen is 2,2 of the desktop at 2.5 screen pixels to one: the arrow is then
  # inside the masked corner.
  xdotool mousemove 5 5
  xdotool key F12
  wait_for_file "$work/$run/shots/zavo0001.png" 10
  wait_until 10 "$run: the full screen is not F12's picture, 4:3 and whole" \
    screen_matches_shot "$work/$run/shots/zavo0001.png"
  xdotool key alt+Return
  wait_until 10 "$run: Alt+Enter did not bring the window back to $before" geometry_is "$before"
  end_zavo
}

full_screen_round bare
twm >"$work/twm.log" 2>&1 &
wm_pid=$!
full_screen_round twm

# F12 at twice 640x480 into a folder of the user's; the mute key's word in the title.
mkdir -p "$work/shots"
start_zavo scaled --scale 1 --screenshot-dir ../shots --screenshot-scale 2
wait_for_pixels 30 "no desktop in the scaled run" "${desktop[@]}"
xdotool key F12
wait_for_file "$work/shots/zavo0001.png" 10
size=$(convert "$work/shots/zavo0001.png" -format '%wx%h' info:)
[ "$size" = "1280x960" ] || fail "--screenshot-scale 2 made $size, not 1280x960"
[ ! -e "$work/scaled/folder/zavo0001.png" ] || fail "the screenshot went to the working folder too"
wait_until 10 "the title did not come back after F12" window_title_is "ZAVO"
xdotool key ctrl+F12
wait_until 10 "Ctrl+F12 did not say the sound is off" window_title_is "ZAVO - sound off"
wait_until 10 "the title did not come back after Ctrl+F12" window_title_is "ZAVO"
xdotool key ctrl+F12
wait_until 10 "Ctrl+F12 did not say the sound is on" window_title_is "ZAVO - sound on"
[ ! -e "$work/shots/zavo0002.png" ] || fail "Ctrl+F12 saved a screenshot"
end_zavo

# Pause: a script prints the time, waits for a key and prints it again. Paused for four
# seconds in between, the two times are at most a second apart (the clock stood still), and
# the key that resumes is not the one the script waits for.
mkdir -p "$work/paused"
cp -r "$samples" "$work/paused/folder"
printf '4\r\nTIME\r\nSLEEP\r\nTIME\r\nSLEEP\r\n' >"$work/paused/folder/clock.run"
start_zavo paused --scale 1 --transcript transcript.txt
wait_for_pixels 30 "no desktop in the paused run" "${desktop[@]}"
xdotool mousemove --window "$window" 15 8 click 1
wait_for_pixels 20 "the File menu did not open" 100,150=FFFFFF
xdotool mousemove --window "$window" 20 87 click 1
wait_for_pixels 20 "no prompt for the script" 630,3=000000 600,300=000000
xdotool type --delay 60 'clock.run'
xdotool key Return
times() { grep -Eo '[0-9]{1,2}:[0-9]{2}:[0-9]{2}' "$work/paused/transcript.txt" 2>/dev/null; }
wait_until 20 "the script printed no time" eval '[ "$(times | wc -l)" -ge 1 ]'
xdotool key Pause
wait_until 10 "Pause did not say paused" window_title_is "ZAVO - paused"
sleep 4 # the time the machine stands still
xdotool key space
wait_until 10 "a key did not end the pause" window_title_is "ZAVO"
[ "$(times | wc -l)" -eq 1 ] || fail "the key that ended the pause reached the script"
xdotool key space
wait_until 20 "the script printed no second time" eval '[ "$(times | wc -l)" -ge 2 ]'
seconds_of() { awk -F: '{print $1 * 3600 + $2 * 60 + $3}'; }
first=$(times | sed -n 1p | seconds_of)
second=$(times | sed -n 2p | seconds_of)
echo "the script's times: $(times | tr '\n' ' ')"
[ $((second - first)) -le 1 ] || fail "the clock ran on while paused ($((second - first)) s)"
end_zavo

# The window's size kept: resized, ended, started again without --scale.
start_zavo kept --scale 1
xdotool windowsize --sync "$window" 800 600 2>/dev/null || xdotool windowsize "$window" 800 600
wait_until 10 "the window did not take 800x600" eval '[ "$(geometry | cut -d" " -f2)" = 800x600 ]'
end_zavo
start_zavo kept
wait_until 10 "the window's size was not kept" eval \
  '[ "$(xdotool getwindowgeometry "$window" | awk "/Geometry/ {print \$2}")" = 800x600 ]'
end_zavo
# --scale says otherwise.
start_zavo kept --scale 1
wait_until 10 "--scale 1 did not win over the kept size" eval '[ "$(geometry | cut -d" " -f2)" = 640x480 ]'
end_zavo
stop_wm
# Its place kept too (without a window manager, whose frame would move what the window reports).
start_zavo placed --scale 1
xdotool windowmove --sync "$window" 123 77 2>/dev/null || xdotool windowmove "$window" 123 77
wait_until 10 "the window did not move to 123,77" eval '[ "$(geometry | cut -d" " -f1)" = 123,77 ]'
end_zavo
start_zavo placed
wait_until 10 "the window's place was not kept" geometry_is "123,77 640x480"
end_zavo
echo "front window test passed"
