#!/usr/bin/env bash
# Selections too large for one request, on a virtual X server: another program's PRIMARY of
# more than a megabyte, given in pieces, pasted by the middle button into a host program at the
# Command Prompt, arrives whole; a selection as large held by the window's own code
# (the selection peer, which owns PRIMARY through the same module) is read back whole by xclip;
# an owner that goes silent in the middle of its answer keeps no later paste from coming.
#
# Usage: large_selection_window_test.sh ZAVO PEER SAMPLES
# Exit status 77 (skipped) when the virtual X server or the clipboard tool are missing, outside
# CI.
set -euo pipefail

# See window_test.sh: the X drivers' memory is not the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
peer=$(realpath "$2")
samples=$(realpath "$3")

source "$(dirname "$0")/../../tools/require.sh"
require_tools Xvfb xdotool xclip timeout cmp stty

source "$(dirname "$0")/../../tools/xvfb.sh"

source "$(dirname "$0")/window_checks.sh"

children() { pgrep -P "$zavo_pid" || true; }
running() { [ -n "$(children)" ]; }
none_running() { [ -z "$(children)" ]; }

run=$work/window
mkdir -p "$run"
cp -r "$samples" "$run/folder"
# Lines of 99 characters, 1.2 MB: more than a piece (a megabyte, where the server takes big
# requests, for xclip and for the window alike), so that each side gives it in two.
big=$work/big.txt
for n in $(seq 1 12000); do printf 'line %05d %088d\n' "$n" "$n"; done >"$big"
# What is pasted is kept, not echoed (the screen's drawing is not what is tested).
printf '%s\n' 'stty -echo' 'cat >taken.txt' >"$run/folder/take.sh"

printf 'wait 4000\nclick 15 8\nwait 500\nclick 20 27\nwait 300000\n' >"$work/events.txt"

xvfb_start
(cd "$run" && SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  exec "$zavo" --scale 1 --dir folder --events ../events.txt --transcript ../transcript.txt \
  >stdout.txt 2>stderr.txt) &
zavo_pid=$!
wait_for_window '^ZAVO$' 20
xdotool windowfocus --sync "$window" 2>/dev/null || true

prompt_shown() { [ "$(tail -c 4 "$work/transcript.txt" 2>/dev/null)" = 'C:\>' ]; }
wait_until 20 "the command prompt did not open" prompt_shown

command_line() {
  xdotool type --delay 30 "$1"
  xdotool key Return
}

# Another owner's PRIMARY, in pieces, pasted whole.
command_line 'sh take.sh'
wait_until 10 "take.sh did not start" running
sleep 1
xclip -i -selection primary "$big"
started=$(now_ms)
xdotool mousemove --window "$window" 320 300 click 2
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
all_taken() { [ "$(size_of "$run/folder/taken.txt")" = "$(size_of "$big")" ]; }
wait_until 120 "the pasted selection did not arrive whole" all_taken
echo "pasted $(size_of "$big") bytes in $(($(now_ms) - started)) ms"
xdotool key ctrl+d
wait_until 10 "Ctrl+D did not end take.sh" none_running
cmp -s "$big" "$run/folder/taken.txt" || fail "the pasted selection differs from the one given"

# The window's module holding a selection as large: xclip reads it whole.
"$peer" "$big" >"$work/peer.txt" 2>&1 &
peer_pid=$!
owned_by_peer() { grep -qx owned "$work/peer.txt"; }
wait_until 10 "the peer did not take the selection" owned_by_peer
started=$(now_ms)
timeout 30 xclip -o -selection primary >"$work/read.txt" || fail "xclip could not read the selection"
echo "read back $(size_of "$work/read.txt") bytes in $(($(now_ms) - started)) ms"
kill "$peer_pid" 2>/dev/null || true
wait "$peer_pid" 2>/dev/null || true
peer_pid=
cmp -s "$big" "$work/read.txt" ||
  fail "the selection read back has $(size_of "$work/read.txt") bytes, not $(size_of "$big")"
grep -qx 'in pieces' "$work/peer.txt" || fail "the selection was not given in pieces"

# An owner that goes silent in the middle of its answer in pieces: the next paste, of another
# owner's selection, comes all the same.
"$peer" "$big" --stall >"$work/stall.txt" 2>&1 &
peer_pid=$!
owned_by_stalling_peer() { grep -qx owned "$work/stall.txt"; }
wait_until 10 "the stalling peer did not take the selection" owned_by_stalling_peer
xdotool mousemove --window "$window" 320 300 click 2
stalled() { grep -qx stalled "$work/stall.txt"; }
wait_until 10 "the middle button did not ask the stalling peer" stalled
printf '%s' 'echo after the stall' | xclip -i -selection primary
primary_is() { [ "$(timeout 5 xclip -o -selection primary 2>/dev/null)" = "$1" ]; }
wait_until 5 "xclip did not take the selection" primary_is 'echo after the stall'
xdotool mousemove --window "$window" 320 300 click 2
xdotool key Return
transcript_has_line() { grep -qxF -- "$1" "$work/transcript.txt" 2>/dev/null; }
wait_until 10 "the paste after a silent owner did not come" transcript_has_line \
  'C:\>echo after the stall'
kill "$peer_pid" 2>/dev/null || true
wait "$peer_pid" 2>/dev/null || true
peer_pid=""

echo "large selection window test passed"
