#!/usr/bin/env bash
# Fuzzes the terminal of host programs for a bounded time: builds the fuzz preset (clang,
# libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), seeds it with the sequences that
# once crashed or hung libvterm in each screen mode (C1 controls printed as characters among them), adds fuzz/corpus/ if it holds any, and runs.
#
#   fuzz/run_terminal_fuzz.sh [SECONDS [BUILD_DIR]]     SECONDS defaults to 120
source "$(dirname "$0")/fuzz_run.sh"
fuzz_build terminal_fuzz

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
add_seed '\033[4h\302\200S'
add_seed '\033[4h\302\033[m\200S'
add_seed '\033[4hab\302\a\237\r\302\033]0;t\007\212S'
add_seed '[\000\000a\320\0009\274\200\302\033[\r\n2'
# What the guard rewrites: modes together, DECCOLM, margins, saved character sets, reports in
# origin mode, scrolls of columns, lines inserted.
add_seed '\033[?1006;1000;6;5;3h\033[?69h\033[2;70s\033[3;20r\033[6n\033[?6n\033[?3l'
add_seed '\033(0\033)0\016q_\0337\033(B\017\0338\033[s\033[u\033[?1049h\033[?1049l\033c\0338'
add_seed '\033[?69h\033[5;9s\033[3;6r\033[?6h\033[65535 @\033[65535 A\033[L\033[9M\033[0;1r'
fuzz_run terminal_fuzz "the terminal" fuzz/terminal.dict
