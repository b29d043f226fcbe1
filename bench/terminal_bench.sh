#!/usr/bin/env bash
# Host output timed inside each terminal: the same payloads (`cat` of a 50 MB text file,
# `seq 1 1000000`, `cat` of 37.8 MB of coloured text, `cat` of a full-screen colour repaint played
# 300 times) run by a small
# script that takes the clock before and after the program, in zavo headless, zavo in its
# window under Xvfb, st and tmux (a detached session: its server parses into a pane of 80x30
# with no client drawing it). Interleaved rounds; the least and the median of each.
#
# Usage: terminal_bench.sh ZAVO samples [ROUNDS]   (default 5)
set -euo pipefail

zavo=$(realpath "$1")
samples=$(realpath "$2")
rounds=${3:-5}

source "$(dirname "$0")/window_bench.sh" terminal_bench st tmux

payloads="$work/payloads"
mkdir -p "$payloads"
head -c 37000000 /dev/urandom | base64 -w 76 >"$payloads/big.txt"
awk 'BEGIN {
  for (f = 0; f < 300; f++) {
    printf "\033[H"
    for (r = 0; r < 30; r++) {
      printf "\033[%d;1H", r + 1
      for (c = 0; c < 80; c++) printf "\033[%dm ", 40 + (r + c + f) % 8
    }
    printf "\033[0m"
  }
}' >"$payloads/repaint.txt"
# 37.8 MB of the text in coloured pieces: each line in four, three of them in a colour (one in
# four bold), the line ended by a reset.
head -n 370000 "$payloads/big.txt" | awk '{
  for (p = 0; p < 4; p++) {
    if (p < 3) printf "\033[%s3%dm", (NR + p) % 4 == 0 ? "1;" : "", 1 + (NR + p) % 7
    printf "%s", substr($0, p * 19 + 1, 19)
  }
  printf "\033[0m\n"
}' >"$payloads/sgr.txt"
# The payload's own time, appended to the result file.
cat >"$payloads/timed.sh" <<'SH'
result=$1
shift
start=$(date +%s.%N)
"$@"
end=$(date +%s.%N)
echo "$start $end" >>"$result"
SH

declare -A commands=(
  [cat]="cat $payloads/big.txt"
  [seq]="seq 1 1000000"
  [sgr]="cat $payloads/sgr.txt"
  [repaint]="cat $payloads/repaint.txt"
)

wait_for_result() {
  local file=$1 tries=6000
  while [ ! -s "$file" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || {
      echo "terminal_bench: no result after 600 s" >&2
      exit 1
    }
    sleep 0.1
  done
}

zavo_events() {
  printf 'wait 4000\nclick 15 8\nwait 500\nclick 20 27\nwait 500\ntype sh %s %s %s\nkey enter\nwait 600000\n' \
    "$payloads/timed.sh" "$1" "$2"
}

run_zavo_headless() {
  local result=$1 command=$2
  rm -rf "$work/folder" && cp -r "$samples" "$work/folder"
  zavo_events "$result" "$command" >"$work/events.txt"
  (cd "$work/folder" && "$zavo" --headless --events ../events.txt >/dev/null 2>&1) || true
}

run_zavo_window() {
  local result=$1 command=$2
  rm -rf "$work/folder" && cp -r "$samples" "$work/folder"
  zavo_events "$result" "$command" >"$work/events.txt"
  (cd "$work/folder" && exec "$zavo" --scale 1 --events ../events.txt >/dev/null 2>&1) &
  local pid=$!
  wait_for_result "$result"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

run_st() {
  # shellcheck disable=SC2086
  st -g 80x30 -e sh "$payloads/timed.sh" "$1" $2 >/dev/null 2>&1
}

run_tmux() {
  tmux -L terminal_bench new-session -d -x 80 -y 30 "sh $payloads/timed.sh $1 $2"
  wait_for_result "$1"
  tmux -L terminal_bench kill-server 2>/dev/null || true
}

terminals=(zavo_headless zavo_window st tmux)
for round in $(seq "$rounds"); do
  for name in cat seq sgr repaint; do
    for terminal in "${terminals[@]}"; do
      result="$work/$terminal.$name.$round"
      rm -f "$result"
      "run_$terminal" "$result" "${commands[$name]}"
      wait_for_result "$result"
      awk '{ printf "%.3f\n", $2 - $1 }' "$result" >>"$work/$terminal.$name"
    done
  done
done

printf '%-10s' payload
for terminal in "${terminals[@]}"; do printf ' %-22s' "$terminal (min/med s)"; done
echo
for name in cat seq sgr repaint; do
  printf '%-10s' "$name"
  for terminal in "${terminals[@]}"; do
    printf ' %-22s' "$(sort -n "$work/$terminal.$name" |
      awk '{ v[NR] = $1 } END { printf "%s / %s", v[1], v[int((NR + 1) / 2)] }')"
  done
  echo
done
