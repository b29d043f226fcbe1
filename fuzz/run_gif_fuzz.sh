#!/usr/bin/env bash
# Fuzzes the picture display for a bounded time: builds the fuzz preset (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer), writes a seed corpus of good and damaged
# pictures with the project's GIF writer, adds fuzz/corpus/ if it holds any, and runs.
#
#   fuzz/run_gif_fuzz.sh [SECONDS [BUILD_DIR]]     SECONDS defaults to 120
source "$(dirname "$0")/fuzz_run.sh"
fuzz_build gif_fuzz gif_fuzz_seeds
"$build/fuzz/gif_fuzz_seeds" "$work/seeds"
fuzz_run gif_fuzz "the picture display" fuzz/gif.dict
