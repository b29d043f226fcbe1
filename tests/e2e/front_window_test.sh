#!/usr/bin/env bash
# The window as a person keeps it open all day, on a 1600x1200 virtual display under twm: F12
# into --screenshot-dir at --screenshot-scale; the mute key's word in the title; Alt+F12's clips
# beside --video's film; Pause stops the machine's clock, with its word over the picture; the
# window's size kept across a restart. (Full screen and the window's place
# under each kind of manager: fullscreen_window_test.sh.)
#
# Usage: front_window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server, twm or the capture tools are missing,
# outside CI.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")

source "$(dirname "$0")/../../tools/require.sh"
require_tools Xvfb xwd convert compare identify xdotool xwininfo xprop twm

source "$(dirname "$0")/../../tools/xvfb.sh"
source "$(dirname "$0")/window_checks.sh"

xvfb_start 1600x1200x24
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy

start_zavo() { # RUN ARGS...
  local run=$1
  shift
  mkdir -p "$work/$run"
  [ -d "$work/$run/folder" ] || cp -r "$samples" "$work/$run/folder"
  (cd "$work/$run" && exec "$zavo" --dir folder "$@" >stdout.txt 2>stderr.txt) &
  zavo_pid=$!
  wait_for_window '^ZAVO' 20
  wait_until_managed 10
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}
end_zavo() {
  kill -TERM "$zavo_pid"
  wait "$zavo_pid" || true
  zavo_pid=""
}

desktop=(630,3=AAAAAA 600,300=00AAAA)

wm_start twm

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

# Alt+F12 under --video: clips of their own (numbered, in --screenshot-dir), the title saying
# which film runs; the command line's film runs on to the end of the run, its last picture
# the window's last.
mkdir -p "$work/clips"
start_zavo clip --scale 1 --video film.gif --screenshot-dir ../clips
wait_until 10 "the title does not say the film runs" window_title_is "ZAVO - recording film.gif"
wait_for_pixels 30 "no desktop in the clip run" "${desktop[@]}"
for n in 1 2; do
  xdotool key alt+F12
  wait_until 10 "Alt+F12 did not start clip $n" window_title_is \
    "ZAVO - recording film.gif and clip zavo000$n.gif"
  # The File menu, a text file viewed, and back: three pictures at least.
  xdotool mousemove --window "$window" 15 8 click 1
  wait_for_pixels 20 "the File menu did not open" 100,150=FFFFFF
  xdotool mousemove --window "$window" 20 107 click 1
  wait_for_pixels 20 "no prompt for the file to view" 630,3=000000 600,300=000000
  xdotool type --delay 60 'NOTES.TXT'
  xdotool key Return
  wait_for_pixels 20 "the text viewer did not open" 620,240=0000AA 600,300=0000AA
  xdotool key Escape
  wait_for_pixels 20 "Esc did not bring the desktop back" "${desktop[@]}"
  xdotool key alt+F12
  # (The folder as the start folder makes it: the name ends the same.)
  wait_until 10 "Alt+F12 did not end clip $n" eval \
    '[[ "$(xdotool getwindowname "$window")" == "ZAVO - clip saved "*/clips/zavo000$n.gif ]]'
  wait_until 10 "the title does not say the film runs on" window_title_is "ZAVO - recording film.gif"
  [ "$(identify "$work/clips/zavo000$n.gif" | wc -l)" -ge 3 ] ||
    fail "clip $n has not the menu, the text and the desktop again"
done
[ ! -e "$work/clip/folder/video1.gif" ] || fail "Alt+F12 wrote into the working folder"
# Something new after the clips, which the film must have too.
xdotool mousemove --window "$window" 15 8 click 1
wait_for_pixels 20 "the File menu did not open" 100,150=FFFFFF
xdotool mousemove --window "$window" 400 400
wait_for_pointer 400 400 10
capture_window "$work/last.png"
end_zavo
convert "$work/clip/film.gif" -coalesce "$work/film%03d.png"
last_frame=$(find "$work" -maxdepth 1 -name 'film*.png' | sort | tail -n 1)
# (The window draws the arrow over the picture; the film has the picture alone.)
cmp -s <(raw "$work/last.png" "" "400,400 410,418") <(raw "$last_frame" "" "400,400 410,418") ||
  fail "the film did not run on after the clips"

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
# The word over the picture, in the window only: F12 while paused saves the picture without it
# and the machine stays paused; the window shows that picture but for the word, and all of it
# once a key has resumed.
shot="$work/paused/folder/zavo0001.png"
label='292,228 347,251'
xdotool key F12
wait_for_file "$shot" 10
wait_until 10 "F12 while paused did not keep the pause" window_title_is \
  "ZAVO - paused, saved zavo0001.png"
wait_until 10 "the paused window is not F12's picture round the word" window_shows "$shot" "$label"
! window_shows "$shot" || fail "no word over the paused picture"
sleep 4 # the time the machine stands still
xdotool key space
wait_until 10 "a key did not end the pause" window_title_is "ZAVO"
wait_until 10 "the word stayed over the picture after the pause" window_shows "$shot"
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
echo "front window test passed"
