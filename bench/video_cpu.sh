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
  enter() { [ "$loop" = desktop ] || enter_saver "$1"; }
  measure_in_window "$samples" "$seconds" enter "$@"
  echo "CPU, $loop, $label: $window_cpu"
}

shift $(($# < 3 ? $# : 3))
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(gif mkv mp4 webm)
for loop in desktop saver; do
  measure "$loop" "no film"
  for kind in "${kinds[@]}"; do measure "$loop" "--video film.$kind" --video "film.$kind"; done
done
