#!/usr/bin/env bash
# Fuzzes the layout of floods of plain and coloured text against libvterm reading every byte,
# for a bounded time: builds the fuzz preset (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer),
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
# Lines with coloured words, as grep and ls print them, a line in three as wide as the screen.
coloured() {
  local n
  for n in $(seq "$1"); do
    printf 'line \033[1;3%dm%d\033[0m of a \033[7mflood\033[27m in \033[38;5;%dmcolour\033[m' \
      $((n % 8)) "$n" $((n * 7 % 256))
    if [ $((n % 3)) -eq 0 ]; then printf '\033[44m%37s' x; fi
    printf '\r\n'
  done
}
seed=0
add_seed() {
  local mode flood
  for mode in '\000' '\001' '\002' '\035'; do
    for flood in lines coloured; do
      { printf "$mode$1"; "$flood" 120; printf "$2"; "$flood" 90; } >"$work/seeds/$seed"
      seed=$((seed + 1))
    done
  done
}
add_seed '' ''
add_seed '\033[30;1H\033#6' ''
add_seed '\033#6\000' '\033#5'
add_seed 'text\342\224' '\000\360\237\230'
add_seed '\033[31;4mwide \344\270\200\000' '\033[?7l\000\033[?7h'
add_seed '\033[3;20r' '\033[r\033[4h\000\033[4l'
add_seed '\033(0' '\033(B\t\t\033H\033c'
add_seed '\033[?5h\033c' '\033[?5l\033[38;2;1m'
add_seed '\033[38;5;7m\033[1;2;3;4m' '\033[38m\000\033[48;5m'
fuzz_run flood_fuzz "floods of plain and coloured text" fuzz/flood.dict -max_len=16384
