#!/usr/bin/env bash
# Idle CPU of the window backend: zavo in its window on a virtual X server, left alone in one of
# its waiting loops, and the CPU time it uses meanwhile (utime + stime of /proc/<pid>/stat,
# every thread counted) as a percentage of one core. The loops: the desktop's main loop (which
# polls the mouse without end), the screen saver (a point and a key poll a pass, without end),
# the Command Prompt waiting for a line, the same running `sleep 100` (the terminal's loop, which
# sleeps on the program's output and the host's input) and the text viewer waiting for a key, reached with the host's mouse and keys. The main loop and the viewer are measured at the default speed and
# with --speed max, whose pacing differs; the saver at the default speed only, since without
# pacing it is meant to draw as fast as it can.
#
# Usage: idle_cpu.sh ZAVO SAMPLES [SECONDS [LOOP...]]   (default 10 s of measuring; loops:
# desktop saver prompt sleeping viewer, all by default)
# SDL_RENDER_DRIVER may be set to try another renderer; the default is the software one, as
# on a machine without a GPU.
set -euo pipefail

zavo=$(realpath "$1")
samples=$(realpath "$2")
seconds=${3:-10}
floor_program=${IDLE_FLOOR:-$(dirname "$zavo")/bench/bench_sdl_waiting}
[ -x "$floor_program" ] || {
  echo "idle_cpu: no floor program at $floor_program (build the release preset's benchmarks)" >&2
  exit 1
}

source "$(dirname "$0")/window_bench.sh" idle_cpu

# What leads into each loop, done with the host's mouse and keys as a user would (an events
# file would do too, but its feed looks at the clock at every poll while it waits): the File
# menu (15, 8 in desktop pixels, which at --scale 1 are the window's) and its entry.
enter_loop() {
  local window=$1
  case $2 in
    desktop) ;;
    saver)
      xdotool mousemove --window "$window" 15 8 click 1
      sleep 0.5
      xdotool mousemove --window "$window" 20 47 click 1
      ;;
    prompt | sleeping)
      xdotool mousemove --window "$window" 15 8 click 1
      sleep 0.5
      xdotool mousemove --window "$window" 20 27 click 1
      if [ "$2" = sleeping ]; then
        sleep 0.5
        xdotool type --window "$window" --delay 50 'sleep 100'
        xdotool key --window "$window" Return
      fi
      ;;
    viewer)
      xdotool mousemove --window "$window" 15 8 click 1
      sleep 0.5
      xdotool mousemove --window "$window" 20 107 click 1
      sleep 0.5
      xdotool type --window "$window" --delay 50 NOTES.TXT
      xdotool key --window "$window" Return
      ;;
    *)
      echo "idle_cpu: unknown loop $2 (desktop, saver, prompt, sleeping or viewer)" >&2
      exit 64
      ;;
  esac
}

measure() {
  local loop=$1 label=$2
  shift 2
  enter() { enter_loop "$1" "$loop"; }
  measure_in_window "$samples" "$seconds" enter "$@"
  echo "idle CPU, $label, $SDL_RENDER_DRIVER renderer: $window_cpu; $(above_floor "$window_cpu")"
}

# The share of a core in cpu_for's line, and how far it is above the floor's.
share() { echo "${1%%%*}"; }
above_floor() { awk -v a="$(share "$1")" -v f="$floor" 'BEGIN { printf "%+.2f points on the floor", a - f }'; }

measure_floor() {
  "$floor_program" &
  zavo_pid=$!
  timeout 20 xdotool search --sync --name '^ZAVO floor$' >/dev/null
  sleep 1
  local cpu
  cpu=$(cpu_for "$zavo_pid" "$seconds")
  kill -TERM "$zavo_pid"
  wait "$zavo_pid" || true
  zavo_pid=""
  floor=$(share "$cpu")
  echo "idle CPU, an SDL window that only waits for events (the floor): $cpu"
}

shift $(($# < 3 ? $# : 3))
loops=("$@")
[ ${#loops[@]} -gt 0 ] || loops=(desktop saver prompt sleeping viewer)
measure_floor
for loop in "${loops[@]}"; do
  measure "$loop" "$loop, default speed"
  if [ "$loop" != saver ]; then measure "$loop" "$loop, --speed max" --speed max; fi
done
