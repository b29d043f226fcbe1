#!/usr/bin/env bash
# Fuzzes the terminal of host programs for a bounded time: builds the fuzz preset (clang,
# libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), seeds it with the sequences that
# once crashed or hung libvterm in each screen mode, adds fuzz/corpus/ if it holds any, and runs.
# Fails when the fuzzer finds a crash, a sanitizer report, a leak, a hang or runaway memory;
# the input that did it is kept in BUILD_DIR/fuzz/artifacts/.
#
#   fuzz/run_terminal_fuzz.sh [SECONDS [BUILD_DIR]]     SECONDS defaults to 120
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
build=${2:-$root/build/fuzz}
cd "$root"

# As run_gif_fuzz.sh: clang 15 or newer, the newest installed.
compilers=()
for version in 19 18 17 16 15; do
  if command -v "clang++-$version" >/dev/null; then
    compilers=(-DCMAKE_C_COMPILER="clang-$version" -DCMAKE_CXX_COMPILER="clang++-$version")
    break
  fi
done
if [ ${#compilers[@]} -eq 0 ]; then
  echo "run_terminal_fuzz: needs clang 15 or newer (tools/setup.sh installs clang-16)" >&2
  exit 1
fi
cmake --preset fuzz -B "$build" "${compilers[@]}" >/dev/null
cmake --build "$build" --target terminal_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus" "$build/fuzz/artifacts"
# A seed is a mode byte (0: mode 12, 1: mode 0, 2: mode 13), a split byte, then the output.
seed=0
add_seed() {
  for mode in '\000' '\001' '\002'; do
    printf "$mode\\007$1" >"$work/seeds/$seed"
    seed=$((seed + 1))
  done
}
ones=$(printf '1;%.0s' $(seq 16))
add_seed "\\033[${ones}1m"
add_seed '\033[;;;;;;;;;;;;;;;;H'
add_seed "\\033[38:2::255:$(printf '1:%.0s' $(seq 14))1m"
add_seed '\033[b'
add_seed '\314\201\033[9b'
add_seed 'ab\033[3b\342\224\200\033[5b'
add_seed '\033[2147483647;2147483647H\033[4294967295@\033[99999999999S'
add_seed '\033]0;title\007\033]2;title\033\\\033P$qm\033\\\033_apc\033\\'
add_seed '\033[?1049h\033[2J\033[5;10r\033[31;1mtext\r\n\033[?1049l'
add_seed '\033[1\r\n2m\033[1\030m\033]0;t\033cX'
if compgen -G "fuzz/corpus/*" >/dev/null; then cp fuzz/corpus/* "$work/seeds/"; fi

echo "fuzzing the terminal for $seconds s"
if ! "$build/fuzz/terminal_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/terminal.dict -artifact_prefix="$build/fuzz/artifacts/" -print_final_stats=1 \
  "$work/corpus" "$work/seeds" 2>"$work/log"; then
  tail -n 60 "$work/log"
  echo "run_terminal_fuzz: the fuzzer found a fault; the input is in $build/fuzz/artifacts/" >&2
  exit 1
fi
grep -E '^(Done|stat::)' "$work/log" || true
