#!/usr/bin/env bash
# The window's volume and mute measured where the sound leaves: SDL's disk audio driver writes
# what reached the device, and sox gives its loudest sample. The same tune at the default level,
# at --volume 50 (half the level), muted with --mute and with mute=true in a config file (all
# silence); the --wav recording of the run at 50 is as loud as the full run's. No display: SDL's dummy
# video driver.
# Usage: volume_disk_audio_test.sh ZAVO SOURCE_DIR
# Exit status 77 (skipped) when sox is not installed or SDL has no disk driver, outside CI.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$1
source_dir=$2
source "$source_dir/tools/require.sh"
require_tools sox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"
mkdir "$work/run"
cp "$source_dir/samples/zavo.gif" "$source_dir/samples/zavo.dat" "$work/run/"
printf '1\r\nPLAY "T120 O3 A A"\r\n' >"$work/run/tune.run"
printf 'wait 4000\nclick 15 8\nclick 20 87\ntype tune.run\nkey enter\nwait 2500\nclick 15 8\nwait 1000\nclick 20 127\n' \
  >"$work/events.txt"
printf 'mute=true\n' >"$work/muted.ini"

play() { # NAME ARGS... -> the device's samples in NAME.raw
  local name=$1 status=0
  shift
  (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" \
    timeout 60 "$zavo" --dir run --events events.txt "$@" >"$name.txt" 2>&1) || status=$?
  [ "$status" -eq 0 ] || { echo "zavo $* ended with $status"; cat "$work/$name.txt"; exit 1; }
  [ -s "$work/$name.raw" ] || skip_or_fail "SDL wrote no disk audio (no disk driver?)"
}
peak() { # FILE [sox type] -> the largest sample, as a fraction of full scale
  sox "$@" -n stat 2>&1 | awk -F: '/^Maximum amplitude/ {gsub(/ /, "", $2); print $2}'
}
raw=(-t raw -r 44100 -e signed-integer -b 16 -c 1)

play full --wav full.wav
play half --volume 50 --wav half.wav
play muted --mute
play config_muted --config "$work/muted.ini"
full=$(peak "${raw[@]}" "$work/full.raw")
half=$(peak "${raw[@]}" "$work/half.raw")
wav=$(peak "$work/half.wav")
full_wav=$(peak "$work/full.wav")
muted=$(peak "${raw[@]}" "$work/muted.raw")
config_muted=$(peak "${raw[@]}" "$work/config_muted.raw")
echo "peaks: full $full, --volume 50 $half (its --wav $wav, the full run's $full_wav), --mute $muted, mute=true $config_muted"

awk -v f="$full" 'BEGIN { exit !(f > 0.01) }' || { echo "the tune did not sound at all"; exit 1; }
awk -v f="$full" -v h="$half" 'BEGIN { r = h / f; exit !(r > 0.49 && r < 0.51) }' ||
  { echo "--volume 50 is not half the level"; exit 1; }
awk -v f="$full_wav" -v w="$wav" 'BEGIN { r = w / f; exit !(r > 0.99 && r < 1.01) }' ||
  { echo "--volume changed the --wav recording"; exit 1; }
[ "$muted" = "0.000000" ] || { echo "--mute is not silence"; exit 1; }
[ "$config_muted" = "0.000000" ] || { echo "mute=true is not silence"; exit 1; }
echo "volume test passed"
