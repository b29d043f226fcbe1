# shellcheck shell=bash
# Sourced by the benchmarks that run zavo in a real window (idle_cpu.sh, video_cpu.sh, host_output.sh, terminal_bench.sh): the
# tools they need, a virtual X server (tools/xvfb.sh: $work, $zavo_pid and their clean-up), SDL
# set up as on a machine without a GPU or sound card, and the CPU a process uses.
#
#   source "$(dirname "$0")/window_bench.sh" NAME [TOOL...]   # Xvfb and xdotool always
#   echo "CPU, $label: $(cpu_for "$zavo_pid" 10)"
#   measure_in_window SAMPLES SECONDS ENTER [OPTION...]; echo "$window_cpu"
#
# A missing tool ends the benchmark with status 1, naming it (a benchmark is not skipped).

window_bench_name=$1
shift
for tool in Xvfb xdotool "$@"; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "$window_bench_name: $tool is not installed (tools/setup.sh installs it)" >&2
    exit 1
  }
done

source "$(dirname "${BASH_SOURCE[0]}")/../tools/xvfb.sh"
xvfb_start
# SDL_RENDER_DRIVER may be set to try another renderer; the software one is what a machine
# without a GPU has.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software}

# Clock ticks of the process and all its threads (utime + stime of /proc/<pid>/stat), not of
# its children.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
now() { date +%s.%N; }

# Watches the process for SECONDS and prints the CPU it used as a share of one core.
cpu_for() {
  local pid=$1 seconds=$2 ticks0 ticks1 t0 t1
  ticks0=$(cpu_ticks "$pid")
  t0=$(now)
  sleep "$seconds"
  ticks1=$(cpu_ticks "$pid")
  t1=$(now)
  awk -v d="$((ticks1 - ticks0))" -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" 'BEGIN {
    cpu = d / hz; wall = t1 - t0
    printf "%.2f%% of one core (%.2f s CPU in %.1f s)\n", 100 * cpu / wall, cpu, wall
  }'
}

# Starts zavo with the options in a fresh copy of SAMPLES, waits for its window and the desktop,
# calls ENTER WINDOW to lead it into the loop to measure, and leaves in window_cpu what cpu_for
# says of the SECONDS after; zavo is ended then.
measure_in_window() {
  local samples=$1 seconds=$2 enter=$3
  shift 3
  rm -rf "$work/folder"
  cp -r "$samples" "$work/folder"
  (cd "$work/folder" && exec "$zavo" --scale 1 "$@" >/dev/null 2>"$work/stderr.txt") &
  zavo_pid=$!
  local window
  window=$(timeout 20 xdotool search --sync --name '^ZAVO$' | head -n 1)
  sleep 5 # the splash picture (3 s), then the desktop is drawn and the main loop runs
  "$enter" "$window"
  sleep 1
  kill -0 "$zavo_pid" 2>/dev/null || {
    echo "$window_bench_name: zavo ended early: $(cat "$work/stderr.txt")" >&2
    exit 1
  }
  window_cpu=$(cpu_for "$zavo_pid" "$seconds")
  kill -TERM "$zavo_pid"
  wait "$zavo_pid" || true
  zavo_pid=""
}
