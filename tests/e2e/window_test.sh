#!/usr/bin/env bash
# The real window: the built zavo in an SDL window on a virtual X server, driven by an events
# file, its window captured from outside with the X server's own tools and compared pixel for
# pixel with the headless run of the same events. Then the host's own pointer and keys, and the
# end of the program when the window is asked to close.
#
# Usage: window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server or the capture tools are not installed.
set -euo pipefail

# In a sanitizer build, the X server's rendering drivers are loaded and unloaded while the
# window runs, so what they keep at exit cannot be told from the program's own leaks: leaks are
# checked by the headless tests, and not here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")

for tool in Xvfb xwd convert xdotool timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

source "$(dirname "$0")/../../tools/xvfb.sh"

source "$(dirname "$0")/window_checks.sh"

# One pixel as RRGGBB.
pixel() { convert "$1" -format "%[hex:u.p{$2,$3}]" info:; }

capture() {
  xwd -silent -id "$window" | convert xwd:- "$work/window/$1"
  [ "$(convert "$work/window/$1" -format '%wx%h' info:)" = "640x480" ] ||
    fail "the window is not 640x480 at --scale 1"
}

# The pointer is not in the frame buffer: in the window it is drawn over the picture with its
# tip at the driver's position, black outline and white inside (the backend's arrow is 11x19).
check_pointer() {
  local picture=$1 x=$2 y=$3
  [ "$(pixel "$picture" "$x" "$y")" = "000000" ] || fail "no arrow tip at $x,$y in $picture"
  [ "$(pixel "$picture" $((x + 1)) $((y + 3)))" = "FFFFFF" ] ||
    fail "the arrow at $x,$y in $picture is not white inside"
}
without_pointer() {
  convert "$1" -fill '#FF00FF' -draw "rectangle $2,$3 $(($2 + 10)),$(($3 + 18))" "$4"
}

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

window=$(timeout 20 xdotool search --sync --name '^ZAVO$' | head -n 1) || true
[ -n "$window" ] || fail "no window titled ZAVO"

await_file "$work/window/splash.png" 20
sleep 0.5
capture splash-window.png
await_file "$work/window/menu.png" 20
sleep 0.5
capture menu-window.png
await_file "$work/window/text.png" 20
sleep 0.5
capture text-window.png
await_file "$work/window/desktop.png" 20

# What the program drew is the same in both runs...
for shot in splash menu text desktop; do
  same_pixels "$work/headless/$shot.png" "$work/window/$shot.png" \
    "$shot.png differs between the headless and the window run"
done
# ...and the window shows exactly that. 320x200 fills the 640x480 window (shown 4:3): sampled
# back at one point a pixel it is the picture again, whichever way the rows were rounded.
convert "$work/window/splash-window.png" -sample '320x200!' "$work/window/splash-sampled.png"
same_pixels "$work/headless/splash.png" "$work/window/splash-sampled.png" \
  "the window does not show the splash picture at 4:3"
check_pointer "$work/window/menu-window.png" 560 200
without_pointer "$work/window/menu-window.png" 560 200 "$work/window/menu-masked.png"
without_pointer "$work/headless/menu.png" 560 200 "$work/headless/menu-masked.png"
same_pixels "$work/headless/menu-masked.png" "$work/window/menu-masked.png" \
  "the window does not show the desktop pixel for pixel"
# Mode 0 is 640x400, shown 4:3 (no pointer: the viewer hides it).
convert "$work/window/text-window.png" -sample '640x400!' "$work/window/text-sampled.png"
same_pixels "$work/headless/text.png" "$work/window/text-sampled.png" \
  "the window does not show the text screen at 4:3"

# The host's pointer moves the driver's (the arrow follows it) and the host's keys type.
xdotool mousemove --window "$window" 420 380
sleep 0.5
capture moved-window.png
check_pointer "$work/window/moved-window.png" 420 380
without_pointer "$work/window/moved-window.png" 420 380 "$work/window/moved-masked.png"
without_pointer "$work/headless/desktop.png" 420 380 "$work/headless/desktop-masked.png"
same_pixels "$work/headless/desktop-masked.png" "$work/window/moved-masked.png" \
  "the desktop changed when only the pointer moved"

xdotool mousemove --window "$window" 15 8 click 1
sleep 1.5
xdotool mousemove --window "$window" 20 107 click 1
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
# Typed text (UTF-8 from the host, code page 437 for the program), Backspace, keys the line
# editor ignores, Enter: the name that ends up typed is the file the viewer shows.
xdotool type --delay 50 'NOTES.TXé'
xdotool key --delay 50 BackSpace Left Tab
xdotool type --delay 50 'T'
xdotool key Return
sleep 1.5
capture typed-window.png
convert "$work/window/typed-window.png" -sample '640x400!' "$work/window/typed-sampled.png"
same_pixels "$work/headless/text.png" "$work/window/typed-sampled.png" \
  "the name typed with the host's keys did not open the text file"
LC_ALL=C grep -qaF "$(printf 'File To View? NOTES.TX\x82T')" "$work/window/transcript.txt" ||
  fail "the typed text was not echoed in code page 437"
xdotool key Escape
sleep 1.5
xdotool mousemove --window "$window" 420 380
sleep 0.5
capture back-window.png
without_pointer "$work/window/back-window.png" 420 380 "$work/window/back-masked.png"
same_pixels "$work/headless/desktop-masked.png" "$work/window/back-masked.png" \
  "Esc from the host did not bring the desktop back"

# Asked to close (SDL turns a terminate signal into the same quit as the close button), the
# program ends at once, with status 0.
kill -TERM "$zavo_pid"
status=0
wait "$zavo_pid" || status=$?
zavo_pid=""
[ "$status" -eq 0 ] || fail "closing the window ended zavo with $status, not 0"

# Up to the keys typed by hand, the two runs printed the same.
head -c "$(stat -c %s "$work/headless/transcript.txt")" "$work/window/transcript.txt" |
  cmp -s - "$work/headless/transcript.txt" || fail "the transcripts differ"
echo "window test passed"
