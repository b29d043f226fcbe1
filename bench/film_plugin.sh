#!/usr/bin/env bash
# What a run pays for the libav films it does not make: zavo against the same sources built
# without film support at all (-DZAVO_FILMS=OFF), in the same run, interleaved.
#
#   --version:  the whole process, start to exit;
#   headless:   a headless run to the desktop (the splash picture's seconds on the virtual clock,
#               the desktop drawn, the events' end);
#   memory:     the resident memory of the window on the desktop, against the SDL program of
#               bench/ that only waits (bench_sdl_waiting), under Xvfb.
# Each figure is the least and the median of ROUNDS runs, and the ratio of the medians.
#
# Usage: film_plugin.sh BUILD_DIR SAMPLES [ROUNDS]
#   BUILD_DIR holds zavo and bench/bench_sdl_waiting (the release preset's); the build without
#   films is made in BUILD_DIR-nofilms, and brought up to date with the sources at each run.
set -euo pipefail

build=$(realpath "$1")
samples=$(realpath "$2")
rounds=${3:-30}
source_dir=$(realpath "$(dirname "$0")/..")
bare="$build-nofilms"
if [ ! -f "$bare/CMakeCache.txt" ]; then
  echo "film_plugin: configuring zavo without films in $bare" >&2
  cmake -S "$source_dir" -B "$bare" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVO_FILMS=OFF \
    >/dev/null
fi
cmake --build "$bare" --target zavo >/dev/null

source "$(dirname "$0")/window_bench.sh" film_plugin python3
cp -r "$samples" "$work/folder"
printf 'wait 4000\n' >"$work/events.txt"

python3 - "$build/zavo" "$bare/zavo" "$work" "$rounds" <<'PY'
import statistics, subprocess, sys, time
films, bare, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
runs = {
    "--version": lambda z: [z, "--version"],
    "headless to the desktop": lambda z: [z, "--headless", "--speed", "max", "--dir",
                                          work + "/folder", "--events", work + "/events.txt"],
}
for name, command in runs.items():
    seconds = {films: [], bare: []}
    for _ in range(rounds):
        for zavo in (films, bare):
            start = time.perf_counter()
            subprocess.run(command(zavo), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            seconds[zavo].append(time.perf_counter() - start)
    a, b = (statistics.median(seconds[z]) for z in (films, bare))
    print(f"{name}: with films {min(seconds[films])*1000:.2f} / {a*1000:.2f} ms, "
          f"without {min(seconds[bare])*1000:.2f} / {b*1000:.2f} ms, ratio {a / b:.2f}")
PY

resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# The resident memory of the program started by the command, once its window (titled as the
# pattern says) has been there for SETTLE seconds.
memory_of() { # TITLE SETTLE COMMAND...
  local title=$1 settle=$2
  shift 2
  (cd "$work/folder" && exec "$@" >/dev/null 2>&1) &
  zavo_pid=$!
  timeout 20 xdotool search --sync --name "$title" >/dev/null
  sleep "$settle"
  resident_kb "$zavo_pid"
  kill -TERM "$zavo_pid"
  wait "$zavo_pid" 2>/dev/null || true
  zavo_pid=""
}
# zavo on the desktop: the splash picture's seconds, then the desktop drawn.
desktop_memory() { memory_of '^ZAVO$' 5 "$1" --scale 1; }
floor_memory() { memory_of '^ZAVO floor$' 1 "$build/bench/bench_sdl_waiting"; }
with=$(desktop_memory "$build/zavo")
without=$(desktop_memory "$bare/zavo")
floor=$(floor_memory)
awk -v a="$with" -v b="$without" -v f="$floor" 'BEGIN {
  printf "resident at the desktop: with films %.1f MB, without %.1f MB, the waiting SDL program %.1f MB; %.2fx the SDL program\n",
    a / 1024, b / 1024, f / 1024, a / f
}'
