#!/usr/bin/env bash
# The window as a person uses it, with real X input (XTEST, through xdotool and zavo-xlatency,
# never an events file): a host program's output is shown as fast as the window can take it,
# not at a timer's pace; a key typed into sh and a tap on the File title are answered at once.
# The bounds are generous ratios and limits, so that only a wait that should not be there
# (a sleep that misses the program's output or follows a key) fails them:
#   - `seq 1 200000` in the window within 4 times the headless run of the same lines (plus a
#     quarter of a second for the host's scheduling);
#   - a key into sh shown within 100 ms, median of 9;
#   - a tap on File showing the menu within 100 ms, median of 5.
#
# Usage: live_window_test.sh ZAVO XLATENCY SAMPLES
# Exit status 77 (skipped) when the virtual X server or xdotool are missing, outside CI.
set -euo pipefail

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
xlatency=$(realpath "$2")
samples=$(realpath "$3")

source "$(dirname "$0")/../../tools/require.sh"
require_tools Xvfb xdotool timeout

source "$(dirname "$0")/../../tools/xvfb.sh"
source "$(dirname "$0")/window_checks.sh"

folder="$work/folder"
cp -r "$samples" "$folder"
printf 's=$(date +%%s.%%N); seq 1 200000; e=$(date +%%s.%%N); echo "$s $e" >times.txt\n' \
  >"$folder/seq.sh"
times_written() { [ -s "$folder/times.txt" ]; }
payload_seconds() { awk '{ printf "%.3f", $2 - $1 }' "$folder/times.txt"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Times the answer to one input COUNT times (zavo-xlatency's arguments after the window; an
# answer not seen counts as 9999 ms), running AFTER between them; prints the times, then the
# median on a line of its own.
answers() { # COUNT AFTER ARGUMENT...
  local count=$1 after=$2 times=""
  shift 2
  for _ in $(seq "$count"); do
    times+="$("$xlatency" "$window" "$@" || echo 9999) "
    eval "$after"
  done
  echo "$times"
  tr ' ' '\n' <<<"$times" | grep . | median
}

# Headless: the same lines from an events file, on the host's clock.
printf 'wait 4000\nclick 15 8\nwait 500\nclick 20 27\nwait 500\ntype sh seq.sh\nkey enter\nwait 600000\n' \
  >"$work/headless.txt"
(cd "$folder" && exec "$zavo" --headless --events ../headless.txt >/dev/null 2>"$work/headless.err") &
zavo_pid=$!
wait_until 120 "the headless run did not finish seq.sh" times_written
kill -TERM "$zavo_pid" 2>/dev/null || true
wait "$zavo_pid" 2>/dev/null || true
zavo_pid=""
headless=$(payload_seconds)
rm -f "$folder/times.txt"

xvfb_start
mkdir -p "$work/window"
(cd "$folder" && SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  exec "$zavo" --scale 1 >/dev/null 2>"$work/window/stderr.txt") &
zavo_pid=$!
wait_for_window '^ZAVO$' 20
# The splash picture goes after 3 s; then the desktop's menu bar is there.
wait_for_pixels 20 "the desktop did not come" 600,470=00AAAA
xdotool windowfocus --sync "$window" 2>/dev/null || true

# A tap (press and release sent together) on the File title: the menu's box below the bar.
taps=$(answers 5 'sleep 0.3; xdotool key Escape; sleep 0.3' 40 20 80 60 tap 15 8)
tap=$(tail -n 1 <<<"$taps")
echo "tap to menu: $(head -n 1 <<<"$taps")(median $tap ms)"
awk -v t="$tap" 'BEGIN { exit !(t < 100) }' || fail "a tap opened the menu after $tap ms (median)"

# The Command Prompt, then the program's output timed by its own clock.
xdo_command_prompt "$window"
xdotool type --delay 20 'sh seq.sh'
xdotool key Return
wait_until 120 "the window did not finish seq.sh" times_written
shown=$(payload_seconds)
echo "seq 1 200000: window $shown s, headless $headless s"
awk -v w="$shown" -v h="$headless" 'BEGIN { exit !(w <= 4 * h + 0.25) }' ||
  fail "seq 1 200000 took $shown s in the window, over 4 times the headless $headless s"

# A key into sh: its character in the first text row (above the cursor's two lines).
xdo_line sh
xdo_line clear
echoes=$(answers 9 'sleep 0.1' 0 0 640 12 key w)
echoed=$(tail -n 1 <<<"$echoes")
echo "key to echo in sh: $(head -n 1 <<<"$echoes")(median $echoed ms)"
awk -v t="$echoed" 'BEGIN { exit !(t < 100) }' || fail "a key in sh was shown after $echoed ms (median)"
echo "live window test passed"
