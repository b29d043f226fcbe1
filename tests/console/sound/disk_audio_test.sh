#!/usr/bin/env bash
# The speaker through the window backend's real audio path: SDL's "disk" audio driver writes
# what reached the device to a file, and sox, which knows nothing of ours, measures the tune's
# pitch and length there. The window itself is SDL's dummy video driver: no display needed.
# Usage: disk_audio_test.sh ZAVO SOURCE_DIR
# Exit status 77 (skipped) when sox is not installed or SDL has no disk driver, outside CI.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

zavo=$1
source_dir=$2
source "$source_dir/tools/require.sh"
require_tools sox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"
mkdir "$work/run"
cp "$source_dir/samples/zavo.gif" "$source_dir/samples/zavo.dat" "$work/run/"
# One second of 440 Hz (two legato quarter notes of O2 A at T120), a quarter rest, then a
# second of 880 Hz (O3 A), its notes normal (seven eighths sounding).
printf '2\r\nPLAY "ML T120 O2 A A P4"\r\nPLAY "MN O3 A A"\r\n' >"$work/run/tune.run"
# The Scripter runs the tune; then Exit ends the program.
printf 'wait 4000\nclick 15 8\nclick 20 87\ntype tune.run\nkey enter\nwait 3500\nclick 15 8\nwait 1000\nclick 20 127\n' \
  >"$work/events.txt"

status=0
(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
  timeout 60 "$zavo" --dir run --events events.txt >out.txt 2>&1) || status=$?
[ "$status" -eq 0 ] || { echo "zavo ended with $status"; cat "$work/out.txt"; exit 1; }
[ -s "$work/audio.raw" ] || skip_or_fail "SDL wrote no disk audio (no disk driver?)"

raw=(-t raw -r 44100 -e signed-integer -b 16 -c 1)
stat_of() { sox "${raw[@]}" "$work/audio.raw" -n "$@" stat 2>&1; }
field() { awk -F: -v f="$1" '$1 ~ f {gsub(/ /, "", $2); print $2}'; }

# Where the sound starts and how long each tone lasts: sox's silence effect finds the first
# sample above the threshold (the tones are about a tenth of full scale, silence is 0).
sox "${raw[@]}" "$work/audio.raw" "$work/sounding.wav" silence 1 1 0.5%
total=$(stat_of | field '^Length')
sounding=$(sox "$work/sounding.wav" -n stat 2>&1 | field '^Length')
start=$(awk -v t="$total" -v s="$sounding" 'BEGIN { print t - s }')
echo "device file ${total} s, the tune starts at ${start} s"

measure() { # OFFSET SECONDS -> rough frequency of that stretch, through a low-pass
  sox "$work/sounding.wav" -n trim "$1" "$2" sinc -"$3" stat 2>&1 | field '^Rough'
}
low=$(measure 0.1 0.8 600)
high=$(measure 1.6 0.8 1200)
echo "first tone ${low} Hz, second tone ${high} Hz"
awk -v f="$low" 'BEGIN { exit !(f > 431 && f < 449) }' || { echo "want 440 Hz"; exit 1; }
awk -v f="$high" 'BEGIN { exit !(f > 862 && f < 898) }' || { echo "want 880 Hz"; exit 1; }

# The lengths, from the samples as sox gives them: each stretch of sound (the speaker's square
# wave is never 0) and the silences between. Legato, the first two notes sound as one second;
# the second PLAY's notes are normal, seven eighths of their half second each.
sox "$work/sounding.wav" -t dat - | awk '
  /^;/ { next }
  { loud = ($2 != 0) }
  loud && !inside { if (n) gaps[n] = (NR - end) / 44100; starts[++n] = NR; inside = 1 }
  !loud && inside { lengths[n] = (NR - starts[n]) / 44100; end = NR; inside = 0 }
  END {
    if (inside) lengths[n] = (NR + 1 - starts[n]) / 44100
    for (i = 1; i <= n; ++i) printf "%.4f%s", lengths[i], (i < n ? " " gaps[i] " " : "\n")
  }' >"$work/runs.txt"
echo "sounds and silences (s): $(cat "$work/runs.txt")"
read -r -a runs <"$work/runs.txt"
[ "${#runs[@]}" -eq 5 ] || { echo "want three sounds with two silences between"; exit 1; }
near() { awk -v v="$1" -v want="$2" -v tol="$3" 'BEGIN { d = v - want; exit !(d < tol && -d < tol) }'; }
near "${runs[0]}" 1.0 0.0012 || { echo "the legato second is ${runs[0]} s"; exit 1; }
# Between the two PLAYs: the quarter rest (the second PLAY is queued while the first sounds;
# up to a buffer of the device if it was not).
near "${runs[1]}" 0.5 0.06 || { echo "the rest is ${runs[1]} s"; exit 1; }
near "${runs[2]}" 0.4375 0.0012 || { echo "the first normal note is ${runs[2]} s"; exit 1; }
near "${runs[3]}" 0.0625 0.0012 || { echo "the gap between normal notes is ${runs[3]} s"; exit 1; }
near "${runs[4]}" 0.4375 0.0012 || { echo "the second normal note is ${runs[4]} s"; exit 1; }
echo "disk audio test passed"
