#!/usr/bin/env bash
# Fuzzes the picture display for a bounded time: builds the fuzz preset (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer), writes a seed corpus of good and damaged
# pictures with the project's GIF writer, adds fuzz/corpus/ if it holds any, and runs.
# Fails when the fuzzer finds a crash, a sanitizer report, a leak, a hang or runaway memory;
# the input that did it is kept in BUILD_DIR/fuzz/artifacts/.
#
#   fuzz/run_gif_fuzz.sh [SECONDS [BUILD_DIR]]     SECONDS defaults to 120
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
build=${2:-$root/build/fuzz}
cd "$root"

# The preset names clang 16 (tools/setup.sh installs it); a newer one is taken when installed.
# The sources need std::source_location, which Debian's default clang 14 cannot compile.
compilers=()
for version in 19 18 17 16 15; do
  if command -v "clang++-$version" >/dev/null; then
    compilers=(-DCMAKE_C_COMPILER="clang-$version" -DCMAKE_CXX_COMPILER="clang++-$version")
    break
  fi
done
if [ ${#compilers[@]} -eq 0 ]; then
  echo "run_gif_fuzz: needs clang 15 or newer (tools/setup.sh installs clang-16)" >&2
  exit 1
fi
cmake --preset fuzz -B "$build" "${compilers[@]}" >/dev/null
cmake --build "$build" --target gif_fuzz gif_fuzz_seeds

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/fuzz/gif_fuzz_seeds" "$work/seeds"
if compgen -G "fuzz/corpus/*" >/dev/null; then cp fuzz/corpus/* "$work/seeds/"; fi
mkdir -p "$work/corpus" "$build/fuzz/artifacts"

echo "fuzzing the picture display for $seconds s"
if ! "$build/fuzz/gif_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict=fuzz/gif.dict -artifact_prefix="$build/fuzz/artifacts/" -print_final_stats=1 \
  "$work/corpus" "$work/seeds" 2>"$work/log"; then
  tail -n 60 "$work/log"
  echo "run_gif_fuzz: the fuzzer found a fault; the input is in $build/fuzz/artifacts/" >&2
  exit 1
fi
grep -E '^(Done|stat::)' "$work/log" || true
