#!/usr/bin/env bash
# Idle CPU of the window backend: zavo in its window on a virtual X server, left alone in one of
# its waiting loops, and the CPU time it uses meanwhile (utime + stime of /proc/<pid>/stat,
# every thread counted) as a percentage of one core. The loops: the desktop's main loop (which
# polls the mouse without end), the screen saver (a point and a key poll a pass, without end)
# and the text viewer waiting for a key, reached with the host's mouse and keys. The main loop and the viewer are measured at the default speed and
# with --speed max, whose pacing differs; the saver at the default speed only, since without
# pacing it is meant to draw as fast as it can.
#
# Usage: idle_cpu.sh ZAVO SAMPLES [SECONDS [LOOP...]]   (default 10 s of measuring; loops:
# desktop saver viewer, all by default)
# SDL_RENDER_DRIVER may be set to try another renderer; the default is the software one, as
# on a machine without a GPU.
set -euo pipefail

zavo=$(realpath "$1")
samples=$(realpath "$2")
seconds=${3:-10}

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "idle_cpu: $tool is not installed" >&2
    exit 1
  }
done

source "$(dirname "$0")/../tools/xvfb.sh"
xvfb_start
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software}

# Clock ticks of the process and all its threads.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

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
    viewer)
      xdotool mousemove --window "$window" 15 8 click 1
      sleep 0.5
      xdotool mousemove --window "$window" 20 107 click 1
      sleep 0.5
      xdotool type --window "$window" --delay 50 NOTES.TXT
      xdotool key --window "$window" Return
      ;;
    *)
      echo "idle_cpu: unknown loop $2 (desktop, saver or viewer)" >&2
      exit 64
      ;;
  esac
}

measure() {
  local loop=$1 label=$2
  shift 2
  rm -rf "$work/folder"
  cp -r "$samples" "$work/folder"
  (cd "$work/folder" && exec "$zavo" --scale 1 "$@" >/dev/null 2>"$work/stderr.txt") &
  zavo_pid=$!
  local window
  window=$(timeout 20 xdotool search --sync --name '^ZAVO$' | head -n 1)
  sleep 5 # the splash picture (3 s), then the desktop is drawn and the main loop runs
  enter_loop "$window" "$loop"
  sleep 1
  kill -0 "$zavo_pid" 2>/dev/null || {
    echo "idle_cpu: zavo ended early: $(cat "$work/stderr.txt")" >&2
    exit 1
  }
  local ticks0 ticks1 t0 t1
  ticks0=$(cpu_ticks "$zavo_pid")
  t0=$(now)
  sleep "$seconds"
  ticks1=$(cpu_ticks "$zavo_pid")
  t1=$(now)
  kill -TERM "$zavo_pid"
  wait "$zavo_pid" || true
  zavo_pid=""
  awk -v label="$label" -v d="$((ticks1 - ticks0))" -v hz="$(getconf CLK_TCK)" \
    -v t0="$t0" -v t1="$t1" -v r="$SDL_RENDER_DRIVER" 'BEGIN {
      cpu = d / hz; wall = t1 - t0
      printf "idle CPU, %s, %s renderer: %.2f%% of one core (%.2f s CPU in %.1f s)\n",
             label, r, 100 * cpu / wall, cpu, wall
    }'
}

shift $(($# < 3 ? $# : 3))
loops=("$@")
[ ${#loops[@]} -gt 0 ] || loops=(desktop saver viewer)
for loop in "${loops[@]}"; do
  measure "$loop" "$loop, default speed"
  if [ "$loop" != saver ]; then measure "$loop" "$loop, --speed max" --speed max; fi
done
