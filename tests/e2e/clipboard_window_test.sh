#!/usr/bin/env bash
# The window and the host's clipboard, on a virtual X server: a drag over a host program's
# output, and over the interpreter's own, is the X selection (PRIMARY) and the clipboard at
# once, a double click a word, a triple click the line; Shift+Insert and Ctrl+Shift+V type the
# clipboard at the interpreter's prompt, the middle button the selection (this window's own, or
# another program's); the wheel and a Shift+drag reach a program that turned on mouse reports
# as a terminal sends them (the wheel reported, the drag selecting); the wheel scrolls a pager
# on the alternate screen; at the prompt the wheel pages the history.
#
# Usage: clipboard_window_test.sh ZAVO SAMPLES
# Exit status 77 (skipped) when the virtual X server or the clipboard tool are missing, outside
# CI.
set -euo pipefail

# See window_test.sh: the X drivers' memory is not the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$(realpath "$1")
samples=$(realpath "$2")

source "$(dirname "$0")/../../tools/require.sh"
require_tools Xvfb xwd convert xdotool xclip timeout dd od stty

source "$(dirname "$0")/../../tools/xvfb.sh"

source "$(dirname "$0")/window_checks.sh"

children() { pgrep -P "$zavo_pid" || true; }
running() { [ -n "$(children)" ]; }
none_running() { [ -z "$(children)" ]; }

run=$work/window
mkdir -p "$run"
cp -r "$samples" "$run/folder"
# A line on a cleared screen, kept there until Enter.
printf '%s\n' 'printf "\033[2J\033[H"' 'echo "copy this line"' 'read -r answer' \
  >"$run/folder/show.sh"
# Raw mode and mouse reports (mode 1000, the X10 form): the first 12 bytes received, two reports.
printf '%s\n' 'printf "\033[2J\033[Hwheel here"' 'stty raw -echo' 'printf "\033[?1000h"' \
  'dd bs=1 count=12 of=wheel.out status=none' 'printf "\033[?1000l"' 'stty sane' \
  >"$run/folder/wheel.sh"
# Lines for the pager, far more than a screen.
seq -f 'row %g' 1 200 >"$run/folder/rows.txt"

# The command prompt opened from the menu; the rest comes from the host.
printf 'wait 4000\nclick 15 8\nwait 500\nclick 20 27\nwait 120000\n' >"$work/events.txt"

xvfb_start
(cd "$run" && SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  exec "$zavo" --scale 1 --dir folder --events ../events.txt --transcript ../transcript.txt \
  >stdout.txt 2>stderr.txt) &
zavo_pid=$!
wait_for_window '^ZAVO$' 20
xdotool windowfocus --sync "$window" 2>/dev/null || true

transcript_has_line() { grep -qxF -- "$1" "$work/transcript.txt" 2>/dev/null; }
prompt_shown() { [ "$(tail -c 4 "$work/transcript.txt" 2>/dev/null)" = 'C:\>' ]; }
wait_until 20 "the command prompt did not open" prompt_shown

command_line() {
  xdotool type --delay 30 "$1"
  xdotool key Return
}

# The window at scale 1 is 640x480 for 80x25 cells: 8 pixels by 19.2. A point in a cell's middle.
cell_x() { echo $(($1 * 8 + 4)); }
cell_y() { echo $(($1 * 192 / 10 + 9)); }
drag_over_row() {
  local row=$1 from=$2 to=$3 y
  y=$(cell_y "$row")
  xdotool mousemove --window "$window" "$(cell_x "$from")" "$y" mousedown 1
  xdotool mousemove --window "$window" "$(cell_x $(((from + to) / 2)))" "$y"
  xdotool mousemove --window "$window" "$(cell_x "$to")" "$y" mouseup 1
}
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
primary_is() { [ "$(timeout 5 xclip -o -selection primary 2>/dev/null)" = "$1" ]; }
clicks_on() {
  local row=$1 column=$2 count=$3
  xdotool mousemove --window "$window" "$(cell_x "$column")" "$(cell_y "$row")" \
    click --repeat "$count" --delay 60 1
}

# A drag over the interpreter's own output selects too: the selection and the clipboard.
command_line 'echo at the prompt'
wait_until 10 "echo did not print" transcript_has_line 'at the prompt'
wait_until 10 "no prompt after echo" prompt_shown
drag_over_row 1 0 12
wait_until 10 "a drag at the prompt did not set the X selection" primary_is 'at the prompt'
wait_until 10 "a drag at the prompt did not copy to the clipboard" clipboard_is 'at the prompt'
# A click elsewhere, then Esc: the prompt's line stays empty.
xdotool key Escape

# A drag over the program's line copies it; a double click takes a word, a triple click the line.
command_line 'sh show.sh'
wait_until 10 "show.sh did not start" running
wait_until 10 "show.sh printed nothing" grep -qF 'copy this line' "$work/transcript.txt"
drag_over_row 0 0 13
wait_until 10 "the drag did not copy the line to the clipboard" clipboard_is 'copy this line'
wait_until 10 "the drag did not set the X selection" primary_is 'copy this line'
sleep 1
clicks_on 0 6 2
wait_until 10 "a double click did not select the word" primary_is 'this'
sleep 1
clicks_on 0 3 3
wait_until 10 "a triple click did not select the line" primary_is 'copy this line'
xdotool key Return
wait_until 10 "Enter did not end show.sh" none_running
wait_until 10 "no prompt after show.sh" prompt_shown

# Each way of pasting types the clipboard at the prompt; a pasted line end is Enter.
paste_reaches_prompt() {
  local name=$1 text=$2
  shift 2
  printf '%s' "$text" | xclip -i -selection clipboard
  # (The reading drops the line end, as every command substitution does.)
  wait_until 5 "xclip did not take the clipboard for $name" clipboard_is "${text%$'\n'}"
  "$@"
  [[ $text == *$'\n' ]] || xdotool key Return
  wait_until 10 "$name did not paste at the prompt" transcript_has_line "said by $name"
  wait_until 10 "no prompt after $name" prompt_shown
}
paste_reaches_prompt Shift+Insert 'echo said by Shift+Insert' xdotool key shift+Insert
paste_reaches_prompt Ctrl+Shift+V $'echo said by Ctrl+Shift+V\n' xdotool key ctrl+shift+v
grep -qxF 'C:\>echo said by Shift+Insert' "$work/transcript.txt" ||
  fail "the pasted command line is not in the transcript as typed"

# The middle button types the X selection, not the clipboard: another program's, then this
# window's own after a drag.
printf '%s' 'echo not the clipboard' | xclip -i -selection clipboard
printf '%s' 'echo said by the selection' | xclip -i -selection primary
wait_until 5 "xclip did not take the selection" primary_is 'echo said by the selection'
xdotool mousemove --window "$window" 320 300 click 2
wait_until 10 "the middle button did not paste the selection" transcript_has_line \
  'C:\>echo said by the selection'
xdotool key Return
wait_until 10 "the pasted selection did not run" transcript_has_line 'said by the selection'
wait_until 10 "no prompt after the middle button" prompt_shown
command_line 'cls'
wait_until 10 "no prompt after cls" prompt_shown
command_line 'echo own'
wait_until 10 "no prompt after the second echo own" prompt_shown
drag_over_row 1 0 2
wait_until 10 "the drag over echo's line did not set the selection" primary_is 'own'
xdotool mousemove --window "$window" 320 300 click 2
xdotool key Return
wait_until 10 "the middle button did not paste this window's own selection" transcript_has_line \
  'C:\>own'
wait_until 10 "no prompt after pasting own" prompt_shown

# A pager on the alternate screen, which asks for no mouse reports: the wheel scrolls it by its
# cursor keys, three lines a step.
command_line 'less rows.txt'
wait_until 10 "less did not start" running
wait_until 10 "less showed nothing" grep -qF 'row 20' "$work/transcript.txt"
! grep -qF 'row 30' "$work/transcript.txt" || fail "less showed more than a screen at first"
xdotool mousemove --window "$window" 320 240 click 5 click 5
wait_until 10 "the wheel did not scroll less" grep -qF 'row 30' "$work/transcript.txt"
xdotool key q
wait_until 10 "q did not end less" none_running
wait_until 10 "no prompt after less" prompt_shown

# A program with mouse reports on: Shift+drag still selects and sends nothing; the wheel up,
# then down, over the cell at column 2, row 2 is sent as ESC [ M with 64 + 0 or 1 and the cell
# (one-based, plus 32).
command_line 'sh wheel.sh'
wait_until 10 "wheel.sh did not start" running
wait_until 10 "wheel.sh did not turn on mouse reports" grep -qF 'wheel here' "$work/transcript.txt"
xdotool keydown shift
drag_over_row 0 0 9
xdotool keyup shift
wait_until 10 "Shift+drag over a program with mouse reports did not copy" clipboard_is 'wheel here'
xdotool mousemove --window "$window" "$(cell_x 2)" "$(cell_y 2)"
xdotool click 4 click 5
wait_until 10 "wheel.sh did not end on two reports" none_running
expected=$(printf '\033[M`##\033[Ma##' | od -An -tx1)
got=$(od -An -tx1 "$run/folder/wheel.out")
[ "$got" = "$expected" ] || fail "the wheel reached the program as$got, not$expected"

# At the prompt the wheel pages the history: up moves the top of the screen, down as far gives
# the same screen back.
wait_until 10 "no prompt after wheel.sh" prompt_shown
command_line 'seq 1 100'
wait_until 10 "seq did not print" transcript_has_line 100
wait_until 10 "no prompt after seq" prompt_shown
top_rows() {
  capture_window "$work/now.png" && convert "$work/now.png" -crop 640x120+0+0 rgb:- | md5sum
}
wait_until 10 "the screen did not settle after seq" top_rows
live=$(top_rows)
top_rows_are_not() { [ "$(top_rows)" != "$1" ]; }
top_rows_are() { [ "$(top_rows)" = "$1" ]; }
# While paged back, the place in the history shows over the top right corner (black on grey),
# in the window only: a screenshot has the text under it.
position_grey() {
  convert "$1" -crop 96x19+544+0 -format %c histogram:info:- | grep -qi '#AAAAAA'
}
window_shows_position() { capture_window "$work/now.png" && position_grey "$work/now.png"; }
window_shows_no_position() { capture_window "$work/now.png" && ! position_grey "$work/now.png"; }
window_shows_no_position || fail "the place in the history shows at the live screen"
xdotool mousemove --window "$window" 320 240 click 4 click 4
wait_until 10 "the wheel up did not page the history at the prompt" top_rows_are_not "$live"
wait_until 10 "the place in the history does not show while paged back" window_shows_position
xdotool key F12
wait_until 10 "F12 wrote no screenshot" test -f "$run/folder/zavo0001.png"
sleep 1
! position_grey "$run/folder/zavo0001.png" || fail "the place in the history is in the screenshot"
xdotool click 5 click 5
wait_until 10 "the wheel down did not give the live screen back" top_rows_are "$live"
wait_until 10 "the place in the history stays at the live screen" window_shows_no_position

echo "clipboard window test passed"
