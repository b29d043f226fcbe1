#!/usr/bin/env bash
# Builds ZAVO and starts the desktop in run/, a copy of samples/ (made on the first run; pass
# --fresh to start again from the samples). Other options go to zavo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target zavo
# --fresh may stand anywhere among the options; the rest go to zavo in their order.
fresh=0
options=()
for arg in "$@"; do
  if [ "$arg" = "--fresh" ]; then fresh=1; else options+=("$arg"); fi
done
if [ "$fresh" -eq 1 ]; then rm -rf run; fi
[ -d run ] || cp -r samples run
exec build/release/zavo --dir run "${options[@]}"
