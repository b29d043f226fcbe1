#!/usr/bin/env bash
# The real window: the built zavo in an SDL window on a virtual X server, driven by an events
# file, its window captured from outside with the X server's own tools and compared pixel for
# pixel with the headless run of the same events. Then the host's own pointer and keys, and the
# end of the program when the window is asked to close.
#
# Usage: window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server or the capture tools are not installed,
# outside CI.
set -euo pipefail

# In a sanitizer build, the X server's rendering drivers are loaded and unloaded while the
# window runs, so what they keep at exit cannot be told from the program's own leaks: leaks are
# checked by the headless tests, and not here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")

source "$(dirname "$0")/../../tools/require.sh"
require_tools Xvfb xwd convert xdotool timeout

source "$(dirname "$0")/../../tools/xvfb.sh"

source "$(dirname "$0")/window_checks.sh"

# The pointer is over the picture in the window, with its tip at the driver's position; masked
# out (the backend's arrow is 11x19) where a capture is compared with a headless screenshot.
arrow() { echo "$1,$2 $(($1 + 10)),$(($2 + 18))"; }

mkdir -p "$work/headless" "$work/window"
for run in headless window; do
  cp -r "$samples" "$work/$run/folder"
  printf 'A few lines\r\nto page through\r\nin the text screen.\r\n' >"$work/$run/folder/NOTES.TXT"
done

# The same events for both runs. The long waits are where the window is captured; headless
# they pass on the virtual clock. The last one bounds the window run if this script dies.
cat >"$work/events.txt" <<'EOF'
# the splash picture: mode 13, shown 4:3
wait 300
shot splash.png
wait 2000
wait 2500
# the desktop with the File menu open and the pointer at 560,200
click 15 8
wait 1500
move 560 200
shot menu.png
wait 2500
# the text viewer: mode 0 on page 1
click 20 107
wait 500
type NOTES.TXT
key enter
wait 1000
shot text.png
wait 2500
key esc
wait 1500
shot desktop.png
wait 60000
EOF

options=(--scale 1 --clock "2000-01-01 00:00:00" --dir folder --events ../events.txt
  --transcript transcript.txt)

status=0
(cd "$work/headless" && timeout 60 "$zavo" --headless "${options[@]}" \
  >stdout.txt 2>stderr.txt) || status=$?
[ "$status" -eq 2 ] || fail "the headless run ended with $status, not 2 (events ran out)"

xvfb_start

# No GPU on a test machine: the X11 video driver and SDL's software renderer; no sound card.
(cd "$work/window" && SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  exec "$zavo" "${options[@]}" >stdout.txt 2>stderr.txt) &
zavo_pid=$!

wait_for_window '^ZAVO$' 20

# What the program drew is the same in both runs, and the window shows exactly that, each
# while the events file waits. 320x200 fills the 640x480 window (shown 4:3): sampled back at
# one point a pixel it is the picture again, whichever way the rows were rounded.
wait_for_file "$work/window/splash.png" 20
wait_until 20 "the window does not show the splash picture at 4:3" \
  window_shows "$work/headless/splash.png"
[ "$(convert "$work/now.png" -format '%wx%h' info:)" = "640x480" ] ||
  fail "the window is not 640x480 at --scale 1"
wait_for_file "$work/window/menu.png" 20
wait_until 20 "no arrow at 560,200 over the menu" pointer_at 560 200
wait_until 20 "the window does not show the desktop pixel for pixel" \
  window_shows "$work/headless/menu.png" "$(arrow 560 200)"
# Mode 0 is 640x400, shown 4:3 (no pointer: the viewer hides it).
wait_for_file "$work/window/text.png" 20
wait_until 20 "the window does not show the text screen at 4:3" \
  window_shows "$work/headless/text.png"
wait_for_file "$work/window/desktop.png" 20
for shot in splash menu text desktop; do
  same_pixels "$work/headless/$shot.png" "$work/window/$shot.png" \
    "$shot.png differs between the headless and the window run"
done

# The host's pointer moves the driver's (the arrow follows it) and the host's keys type.
xdotool mousemove --window "$window" 420 380
wait_until 20 "the arrow did not follow the host's pointer to 420,380" pointer_at 420 380
wait_until 20 "the desktop changed when only the pointer moved" \
  window_shows "$work/headless/desktop.png" "$(arrow 420 380)"

xdotool mousemove --window "$window" 15 8 click 1
wait_for_pixels 20 "the File menu did not open" 100,150=FFFFFF
xdotool mousemove --window "$window" 20 107 click 1
wait_for_pixels 20 "no prompt for the file to view" 630,3=000000 600,300=000000
xdotool windowfocus --sync "$window" 2>/dev/null || true
# Typed text (UTF-8 from the host, code page 437 for the program), Backspace, keys the line
# editor ignores, Enter: the name that ends up typed is the file the viewer shows.
xdotool type --delay 50 'NOTES.TXé'
xdotool key --delay 50 BackSpace Left Tab
xdotool type --delay 50 'T'
xdotool key Return
wait_until 20 "the name typed with the host's keys did not open the text file" \
  window_shows "$work/headless/text.png"
LC_ALL=C grep -qaF "$(printf 'File To View? NOTES.TX\x82T')" "$work/window/transcript.txt" ||
  fail "the typed text was not echoed in code page 437"
xdotool key Escape
xdotool mousemove --window "$window" 420 380
wait_until 20 "Esc from the host did not bring the desktop back" \
  window_shows "$work/headless/desktop.png" "$(arrow 420 380)"

# Asked to end by a TERM (as a session manager closes it), the program ends at once by the close
# button's way, with 128 + 15 for the signal.
kill -TERM "$zavo_pid"
status=0
wait "$zavo_pid" || status=$?
zavo_pid=""
[ "$status" -eq 143 ] || fail "a TERM ended the window with $status, not 143"

# Up to the keys typed by hand, the two runs printed the same.
head -c "$(stat -c %s "$work/headless/transcript.txt")" "$work/window/transcript.txt" |
  cmp -s - "$work/headless/transcript.txt" || fail "the transcripts differ"
echo "window test passed"
