#!/usr/bin/env bash
# The CPU --video costs a window session: zavo in its window on a virtual X server, on the
# desktop left alone and in the screen saver (which draws without end), without a film and
# with one of each kind, as a share of one core (every thread counted), in the same run.
#
# Usage: video_cpu.sh ZAVO SAMPLES [SECONDS [KIND...]]   (default 10 s; kinds: gif mkv mp4 webm)
set -euo pipefail

zavo=$(realpath "$1")
samples=$(realpath "$2")
seconds=${3:-10}
source "$(dirname "$0")/window_bench.sh" video_cpu

enter_saver() {
  xdotool mousemove --window "$1" 15 8 click 1
  sleep 0.5
  xdotool mousemove --window "$1" 20 47 click 1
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
  sleep 5 # the splash picture, then the desktop
  [ "$loop" = desktop ] || enter_saver "$window"
  sleep 1
  kill -0 "$zavo_pid" 2>/dev/null || {
    echo "video_cpu: zavo ended early: $(cat "$work/stderr.txt")" >&2
    exit 1
  }
  local cpu
  cpu=$(cpu_for "$zavo_pid" "$seconds")
  kill -TERM "$zavo_pid"
  wait "$zavo_pid" || true
  zavo_pid=""
  echo "CPU, $loop, $label: $cpu"
}

shift $(($# < 3 ? $# : 3))
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(gif mkv mp4 webm)
for loop in desktop saver; do
  measure "$loop" "no film"
  for kind in "${kinds[@]}"; do measure "$loop" "--video film.$kind" --video "film.$kind"; done
done
