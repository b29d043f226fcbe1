#!/usr/bin/env bash
# Host programs in the window: zavo in its window on a virtual X server, the Command Prompt
# running a host program, measured from outside.
#
#   seq:     how long `seq 1 3000` takes to be shown, from its Enter to the prompt after it. The
#            events file takes a screenshot just before the Enter and then one every 50 ms; a
#            shot is saved at the program's next poll, so the first one that shows the final
#            screen tells when the output was all shown.
#   printer: the CPU zavo uses (utime + stime of /proc/<pid>/stat, its threads counted, not its
#            children) while a program prints a line every 37 ms (27 lines a second), as a share
#            of one core.
#   silent:  the same while a program prints nothing (sleep 30).
#   flood:   the same while `yes` prints as fast as it can.
#
# Usage: host_output.sh ZAVO SAMPLES [SECONDS]   (default 10 s of measuring)
# Give two ZAVO binaries separated by a comma to measure both in the same run (before,after).
set -euo pipefail

zavos=$1
samples=$(realpath "$2")
seconds=${3:-10}

source "$(dirname "$0")/window_bench.sh" host_output convert

open_prompt='wait 4000
click 15 8
wait 500
click 20 27
wait 500
'

start_zavo() {
  local zavo=$1 events=$2
  rm -rf "$work/folder"
  cp -r "$samples" "$work/folder"
  printf '#!/bin/sh\nwhile :; do echo "a line of host output"; sleep 0.037; done\n' \
    >"$work/folder/printer.sh"
  chmod +x "$work/folder/printer.sh"
  printf '%s' "$events" >"$work/events.txt"
  (cd "$work/folder" && exec "$zavo" --scale 1 --events ../events.txt >/dev/null \
    2>"$work/stderr.txt") &
  zavo_pid=$!
  timeout 20 xdotool search --sync --name '^ZAVO$' >/dev/null
}

# A build that cannot take the close while a program runs is killed after a few seconds.
stop_zavo() {
  kill -TERM "$zavo_pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$zavo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$zavo_pid" 2>/dev/null || true
  wait "$zavo_pid" 2>/dev/null || true
  zavo_pid=""
}

raw() { convert "$1" -depth 8 rgb:-; }

measure_seq() {
  local zavo=$1 label=$2 events n
  events="${open_prompt}type seq 1 3000
shot start.png
key enter
"
  for n in $(seq -w 1 100); do events+="wait 50
shot s$n.png
"; done
  events+="wait 600000
"
  start_zavo "$zavo" "$events"
  local tries=3000
  while [ ! -e "$work/folder/s100.png" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || {
      echo "host_output: no last screenshot after 300 s" >&2
      exit 1
    }
    sleep 0.1
  done
  sleep 0.2
  stop_zavo
  local final shot end=""
  final=$(raw "$work/folder/s100.png" | md5sum)
  for shot in "$work"/folder/s*.png; do
    if [ "$(raw "$shot" | md5sum)" = "$final" ]; then
      end=$(stat -c %.9Y "$shot")
      break
    fi
  done
  awk -v label="$label" -v a="$(stat -c %.9Y "$work/folder/start.png")" -v b="$end" 'BEGIN {
    printf "seq 1 3000 shown, %s: %.2f s (to within the 50 ms between screenshots)\n", label, b - a
  }'
}

measure_cpu() {
  local zavo=$1 label=$2 what=$3 line=$4
  start_zavo "$zavo" "${open_prompt}type $line
key enter
wait 600000
"
  sleep 7 # start-up (5 s of events), then the program is running
  local cpu
  cpu=$(cpu_for "$zavo_pid" "$seconds")
  stop_zavo
  echo "CPU while $what, $label: $cpu"
}

IFS=, read -r -a binaries <<<"$zavos"
for zavo in "${binaries[@]}"; do
  zavo=$(realpath "$zavo")
  label=$(basename "$zavo")
  measure_seq "$zavo" "$label"
  measure_cpu "$zavo" "$label" "a program prints 27 lines a second" ./printer.sh
  measure_cpu "$zavo" "$label" "a program prints nothing" "sleep 30"
  measure_cpu "$zavo" "$label" "yes prints as fast as it can" yes
done
