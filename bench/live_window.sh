#!/usr/bin/env bash
# The window as people use it: zavo in its window on a virtual X server, driven by real X
# input (XTEST, as a person's keys and clicks come), against st and tmux in the same run.
#
#   throughput: `seq 1 1000000` and `cat` of a 50 MB text at the Command Prompt, timed by the
#               payload's own clock (a date before and after it, in the script run); also the
#               same script in a headless zavo, in st, and in a detached tmux session.
#   echo:       a key typed into sh and into vim, to its character on the X screen (the cell's
#               pixels change), zavo against st.
#   tap:        a press and release sent together on the File title, to the menu on the screen.
#   pointer:    a move of the pointer, to the arrow drawn at its new place.
#
# Rounds are interleaved (zavo, headless, st, tmux, then again); the table gives the least and
# the median of each.
#
# Usage: live_window.sh ZAVO XLATENCY SAMPLES [ROUNDS] [LINES] [MEGABYTES]
#   defaults: 3 rounds, seq 1 1000000, 50 MB
set -euo pipefail

zavo=$(realpath "$1")
xlatency=$(realpath "$2")
samples=$(realpath "$3")
rounds=${4:-3}
lines=${5:-1000000}
megabytes=${6:-50}
keys=20

source "$(dirname "$0")/window_bench.sh" live_window st tmux vim
folder="$work/folder"
cp -r "$samples" "$folder"
# The payload: what it prints between two readings of the host's clock.
printf 's=$(date +%%s.%%N); seq 1 %s; e=$(date +%%s.%%N); echo "$s $e" >times.txt\n' "$lines" \
  >"$folder/seq.sh"
printf 's=$(date +%%s.%%N); cat big.txt; e=$(date +%%s.%%N); echo "$s $e" >times.txt\n' \
  >"$folder/cat.sh"
# Lines of 79 characters and a line end: no line wraps in an 80-column terminal.
python3 -c "
import sys
line = ('the quick brown fox jumps over the lazy dog 0123456789 ' * 2)[:79] + '\n'
sys.stdout.write(line * ($megabytes * 1000000 // 80))" >"$folder/big.txt"

wait_for() { # SECONDS COMMAND...: polls until COMMAND succeeds; 1 on timeout
  local tries=$(($1 * 20))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}
payload_seconds() { awk '{ printf "%.3f", $2 - $1 }' "$folder/times.txt"; }
times_written() { [ -s "$folder/times.txt" ]; }

start_window() {
  (cd "$folder" && exec "$zavo" --scale 1 >/dev/null 2>"$work/stderr.txt") &
  zavo_pid=$!
  window=$(timeout 20 xdotool search --sync --name '^ZAVO$' | head -n 1)
  sleep 5 # the splash picture, then the desktop
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}
stop_window() {
  kill -TERM "$zavo_pid" 2>/dev/null || true
  wait "$zavo_pid" 2>/dev/null || true
  zavo_pid=""
}

run_window() { # SCRIPT
  rm -f "$folder/times.txt"
  start_window
  xdo_command_prompt "$window"
  xdotool type --delay 20 "sh $1"
  xdotool key Return
  wait_for 600 times_written || echo "live_window: the window did not finish $1" >&2
  stop_window
  payload_seconds
}

run_headless() { # SCRIPT
  rm -f "$folder/times.txt"
  printf 'wait 4000\nclick 15 8\nwait 500\nclick 20 27\nwait 500\ntype sh %s\nkey enter\nwait 6000000\n' \
    "$1" >"$work/headless.txt"
  (cd "$folder" && exec "$zavo" --headless --events ../headless.txt >/dev/null 2>&1) &
  zavo_pid=$!
  wait_for 600 times_written || echo "live_window: headless did not finish $1" >&2
  stop_window
  payload_seconds
}

run_st() { # SCRIPT
  rm -f "$folder/times.txt"
  (cd "$folder" && exec st -g 80x30 -e sh "$1" >/dev/null 2>&1) &
  local st_pid=$!
  wait_for 600 times_written || echo "live_window: st did not finish $1" >&2
  kill "$st_pid" 2>/dev/null || true
  wait "$st_pid" 2>/dev/null || true
  payload_seconds
}

run_tmux() { # SCRIPT
  rm -f "$folder/times.txt"
  (cd "$folder" && tmux -L live_window -f /dev/null new-session -d -x 80 -y 30 "sh $1")
  wait_for 600 times_written || echo "live_window: tmux did not finish $1" >&2
  tmux -L live_window kill-server 2>/dev/null || true
  payload_seconds
}

# least and median of the numbers on standard input
least_median() { sort -g | awk '{ v[NR] = $1 } END { printf "%s / %s", v[1], v[int((NR + 1) / 2)] }'; }

declare -A figures
for script in seq.sh cat.sh; do
  for round in $(seq "$rounds"); do
    for peer in window headless st tmux; do
      figures[$script,$peer]+="$("run_$peer" "$script") "
    done
  done
done

# Echo: KEYS keys typed one at a time, each timed to its character on the screen.
echo_times() { # WINDOW X Y WIDTH HEIGHT
  local i
  for i in $(seq "$keys"); do
    "$xlatency" "$@" key w || echo 2000
    sleep 0.1
  done
}

start_window
xdo_command_prompt "$window"
xdo_line sh
xdo_line clear
# The first text row, above the cursor's two lines.
figures[echo_sh,window]=$(echo_times "$window" 0 0 640 12 | least_median)
xdotool key ctrl+u Return
xdotool type --delay 20 'vim -u NONE -N -i NONE'
xdotool key Return
sleep 1
xdotool key i
sleep 0.3
figures[echo_vim,window]=$(echo_times "$window" 0 0 640 12 | least_median)
xdotool key Escape
xdotool type --delay 20 ':q!'
xdotool key Return
sleep 0.5

# Tap on File (the menu box appears below the bar), then Esc closes it.
tap_times() {
  local i
  for i in $(seq "$keys"); do
    "$xlatency" "$window" 40 20 80 60 tap 15 8 || echo 2000
    sleep 0.3
    xdotool key Escape
    sleep 0.3
  done
}
xdotool type --delay 20 'exit'
xdotool key Return
sleep 0.3
xdotool type --delay 20 'exit'
xdotool key Return
sleep 1
figures[tap,window]=$(tap_times | least_median)
pointer_times() {
  local i
  for i in $(seq "$keys"); do
    "$xlatency" "$window" 300 300 30 30 move 305 305 || echo 2000
    sleep 0.1
    "$xlatency" "$window" 400 400 30 30 move 405 405 >/dev/null || true
    sleep 0.1
  done
}
figures[pointer,window]=$(pointer_times | least_median)
stop_window

st_echo() { # COMMAND...: st running it; KEYS keys into it, the whole window watched
  (cd "$folder" && exec st -g 80x30 -t live_window_st -e "$@" >/dev/null 2>&1) &
  local st_pid=$! st_window
  st_window=$(timeout 20 xdotool search --sync --name '^live_window_st$' | head -n 1)
  sleep 1
  xdotool mousemove --window "$st_window" 10 10
  xdotool windowfocus --sync "$st_window" 2>/dev/null || true
  if [ "$1" = vim ]; then
    xdotool key i
    sleep 0.3
  fi
  eval "$(xdotool getwindowgeometry --shell "$st_window")"
  echo_times "$st_window" 0 0 "$WIDTH" "$HEIGHT" | least_median
  kill "$st_pid" 2>/dev/null || true
  wait "$st_pid" 2>/dev/null || true
}
figures[echo_sh,st]=$(st_echo sh)
figures[echo_vim,st]=$(st_echo vim -u NONE -N -i NONE)

echo
echo "| least / median | zavo window | zavo headless | st | tmux |"
echo "|---|---|---|---|---|"
for script in seq.sh cat.sh; do
  name="seq 1 $lines (s)"
  [ "$script" = cat.sh ] && name="cat $megabytes MB (s)"
  row="| $name |"
  for peer in window headless st tmux; do
    row+=" $(tr ' ' '\n' <<<"${figures[$script,$peer]}" | grep . | least_median) |"
  done
  echo "$row"
done
echo "| key to echo in sh (ms) | ${figures[echo_sh,window]} | | ${figures[echo_sh,st]} | |"
echo "| key to echo in vim (ms) | ${figures[echo_vim,window]} | | ${figures[echo_vim,st]} | |"
echo "| tap on File to the menu (ms) | ${figures[tap,window]} | | | |"
echo "| pointer move to the arrow (ms) | ${figures[pointer,window]} | | | |"
