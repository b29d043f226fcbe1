# Sourced by the fuzz scripts: the fuzz preset built with clang, and a bounded libFuzzer run.
#
#   source fuzz/fuzz_run.sh        # sets root, seconds, build and work from "$@" (SECONDS, BUILD_DIR)
#   fuzz_build TARGET...           # configures the fuzz preset and builds the targets
#   fuzz_run TARGET WHAT DICT [OPTION...]   # fuzzes $work/corpus and $work/seeds for $seconds
#
# FUZZ_WORKERS (default: one a core) fuzzing processes share the corpus, so that a run finds in
# its bounded time what one process would find in many times that. A run fails when the fuzzer
# finds a crash, a sanitizer report, a leak, a hang or runaway memory; the input that did it is
# kept in BUILD_DIR/fuzz/artifacts/ (to be added to the script's seeds and to a test).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-120}
workers=${FUZZ_WORKERS:-$(nproc)}
build=${2:-$root/build/fuzz}
script=$(basename "$0" .sh)
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus" "$build/fuzz/artifacts"

# The preset names clang 16 (tools/setup.sh installs it); a newer one is taken when installed.
# The sources need std::source_location, which Debian's default clang 14 cannot compile.
fuzz_build() {
  local compilers=() version
  for version in 19 18 17 16 15; do
    if command -v "clang++-$version" >/dev/null; then
      compilers=(-DCMAKE_C_COMPILER="clang-$version" -DCMAKE_CXX_COMPILER="clang++-$version")
      break
    fi
  done
  if [ ${#compilers[@]} -eq 0 ]; then
    echo "$script: needs clang 15 or newer (tools/setup.sh installs clang-16)" >&2
    exit 1
  fi
  cmake --preset fuzz -B "$build" "${compilers[@]}" >/dev/null
  cmake --build "$build" --target "$@"
}

fuzz_run() {
  local target=$1 what=$2 dict=$3
  shift 3
  if compgen -G "fuzz/corpus/*" >/dev/null; then cp fuzz/corpus/* "$work/seeds/"; fi
  echo "fuzzing $what for $seconds s with $workers workers"
  if ! "$build/fuzz/$target" -fork="$workers" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -dict="$dict" -artifact_prefix="$build/fuzz/artifacts/" "$@" \
    "$work/corpus" "$work/seeds" 2>"$work/log"; then
    tail -n 60 "$work/log"
    echo "$script: the fuzzer found a fault; the input is in $build/fuzz/artifacts/" >&2
    exit 1
  fi
  # The last report of the workers: inputs run, coverage, faults, seconds.
  grep -E '^#[0-9]+: cov:' "$work/log" | tail -n 1 || true
  grep -E '^INFO: exiting' "$work/log" || true
}
