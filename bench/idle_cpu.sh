#!/usr/bin/env bash
# Idle CPU of the window backend: zavo in its window on a virtual X server, left alone on the
# desktop's main loop (which polls the mouse without end), and the CPU time it uses meanwhile
# (utime + stime of /proc/<pid>/stat, every thread counted) as a percentage of one core.
# Measured at the default speed and with --speed max, whose pacing differs.
#
# Usage: idle_cpu.sh ZAVO SAMPLES [SECONDS]   (default 10 s of measuring)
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

measure() {
  local label=$1
  shift
  rm -rf "$work/folder"
  cp -r "$samples" "$work/folder"
  (cd "$work/folder" && exec "$zavo" --scale 1 "$@" >/dev/null 2>"$work/stderr.txt") &
  zavo_pid=$!
  timeout 20 xdotool search --sync --name '^ZAVO$' >/dev/null
  sleep 5 # the splash picture (3 s), then the desktop is drawn and the main loop runs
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

measure "default speed"
measure "--speed max" --speed max
