#!/usr/bin/env bash
# The zavo command with --wav: a script plays a tune, and sox, which knows nothing of ours,
# measures the recording's length and pitch. Skipped (77) when sox is not installed, outside CI.
set -euo pipefail

zavo=$1
source_dir=$2
source "$source_dir/tools/require.sh"
require_tools sox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
cp "$source_dir/samples/zavo.gif" "$source_dir/samples/zavo.dat" "$work/run/"
# One second of 440 Hz (two legato quarter notes of O2 A at T120), then a quarter rest of 0.5 s.
printf '1\r\nPLAY "ML T120 O2 A A P4"\r\n' >"$work/run/tune.run"

# Runs zavo headless on these events, recording into the named WAV file.
record() {
  printf "$2" >"$work/events.txt"
  local status=0
  "$zavo" --headless --events "$work/events.txt" --dir "$work/run" --wav "$work/$1" \
    </dev/null >"$work/out.txt" 2>&1 || status=$?
  if [ "$status" -ne 2 ]; then
    echo "zavo ended with status $status, not 2 (events ran out)"
    cat "$work/out.txt"
    exit 1
  fi
}

seconds() { sox "$@" -n stat 2>&1 | awk -F: '/^Length \(seconds\)/ {gsub(/ /, "", $2); print $2}'; }

# The same run with a script that plays nothing: whatever else sounds comes first in both.
printf "0\r\n" >"$work/run/none.run"
run_script() {
  record "$1" "wait 4000\nclick 15 8\nclick 20 87\ntype $2\nkey enter\nwait 100\n"
}
run_script start.wav none.run
run_script tune.wav tune.run

start=$(seconds "$work/start.wav")
total=$(seconds "$work/tune.wav")
echo "start-up $start s, with the tune $total s"
awk -v s="$start" -v t="$total" 'BEGIN { d = t - s; exit !(d > 1.4999 && d < 1.5001) }' ||
  { echo "the tune should add 1.5 s"; exit 1; }

# The square wave through a steep low-pass leaves its fundamental, which sox can count.
stat=$(sox "$work/tune.wav" -n trim "$start" 1.0 sinc -600 stat 2>&1)
frequency=$(awk -F: '/^Rough +frequency/ {gsub(/ /, "", $2); print $2}' <<<"$stat")
echo "tune's rough frequency $frequency Hz"
awk -v f="$frequency" 'BEGIN { exit !(f > 431 && f < 449) }' ||
  { echo "the tune should sound at 440 Hz"; echo "$stat"; exit 1; }
# The rest is silence.
peak=$(sox "$work/tune.wav" -n trim "$(awk -v s="$start" 'BEGIN { print s + 1.0 }')" stat 2>&1 |
  awk -F: '/^Maximum amplitude/ {gsub(/ /, "", $2); print $2}')
awk -v p="$peak" 'BEGIN { exit !(p == 0) }' || { echo "the rest should be silent: $peak"; exit 1; }
