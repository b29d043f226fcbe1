#!/usr/bin/env bash
# Fuzzes the layout of floods of plain text against libvterm reading every byte, for a bounded
# time: builds the fuzz preset (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer),
# seeds it with floods after the sequences and characters where the two once differed, adds
# fuzz/corpus/ if it holds any, and runs. Inputs are long: a flood scrolls several screens.
#
#   fuzz/run_flood_fuzz.sh [SECONDS [BUILD_DIR]]     SECONDS defaults to 120
source "$(dirname "$0")/fuzz_run.sh"
fuzz_build flood_fuzz

# A seed is a byte for the mode and the starting row, then the output, split into reads at NUL.
lines() {
  local n
  for n in $(seq "$1"); do printf 'line %d of a flood, past the margin of forty\r\n' "$n"; done
}
seed=0
add_seed() {
  local mode
  for mode in '\000' '\001' '\002' '\035'; do
    { printf "$mode$1"; lines 120; printf "$2"; lines 90; } >"$work/seeds/$seed"
    seed=$((seed + 1))
  done
}
add_seed '' ''
add_seed '\033[30;1H\033#6' ''
add_seed '\033#6\000' '\033#5'
add_seed 'text\342\224' '\000\360\237\230'
add_seed '\033[31;4mwide \344\270\200\000' '\033[?7l\000\033[?7h'
add_seed '\033[3;20r' '\033[r\033[4h\000\033[4l'
add_seed '\033(0' '\033(B\t\t\033H\033c'
fuzz_run flood_fuzz "floods of plain text" fuzz/flood.dict -max_len=16384
