#!/usr/bin/env bash
# The window hung up (SIGHUP, as when the terminal it was started from closes) in the middle of
# a recorded session at the Command Prompt: zavo ends by the close button's way, with 128 + 1,
# and leaves a recording that ends with the poll it ended at and replays headless to the same
# transcript.
#
# Usage: signals_window_test.sh ZAVO SAMPLES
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

(cd "$work/window" && exec "$zavo" --scale 1 --dir folder --record ../recording.txt \
  --transcript transcript.txt >stdout.txt 2>stderr.txt) &
zavo_pid=$!
wait_for_window '^ZAVO$' 20
xdotool windowfocus --sync "$window" 2>/dev/null || true
wait_for_pixels 30 "no desktop after the splash picture" 630,3=AAAAAA 600,300=00AAAA

transcript="$work/window/transcript.txt"
xdotool mousemove --window "$window" 15 8 click 1
wait_for_pixels 20 "the File menu did not open" 100,150=FFFFFF
xdotool mousemove --window "$window" 20 27 click 1
wait_until 20 "no Command Prompt" grep -qF 'C:\>' "$transcript"
xdotool type --delay 60 'echo hung up'
xdotool key Return
wait_until 20 "the echo did not answer" grep -qx 'hung up' "$transcript"

kill -HUP "$zavo_pid"
status=0
wait "$zavo_pid" || status=$?
zavo_pid=""
[ "$status" -eq 129 ] || fail "a HUP ended the window with $status, not 129"
last=$(awk 'NF { last = $0 } END { print last }' "$work/recording.txt")
[[ "$last" == "poll "* ]] || fail "the recording ends with \"$last\", not the poll it ended at"

status=0
(cd "$work/replay" && timeout 120 "$zavo" --headless --dir folder --events ../recording.txt \
  --transcript transcript.txt >stdout.txt 2>stderr.txt) || status=$?
[ "$status" -eq 2 ] || fail "the replay ended with $status, not 2"
cmp -s "$transcript" "$work/replay/transcript.txt" || fail "the replay's transcript differs"
echo "signals window test passed"
